#pragma once
// `quorvel --check-services`: checks every translation service without
// showing a window and prints one line per translator and direction.

namespace app {

// 0 when every service works, 1 otherwise.
int RunCheckServices();

}  // namespace app
