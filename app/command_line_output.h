#pragma once
// What a command-line mode prints: its own lines only. Qt's messages and the
// web engine's log stay out unless "--debug" or QT_LOGGING_RULES asks for them.

namespace app {

// Call before the application object is made.
void KeepToOwnLines(bool debug);

}  // namespace app
