#pragma once
// The absolute path of the module file this code was loaded from.

#include <QString>

namespace reading {

// Empty when the system cannot tell.
QString OwnModulePath();

}  // namespace reading
