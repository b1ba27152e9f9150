#pragma once
// The program body of Quorvel: checks and registers the viewer module beside
// the program, creates the main window and runs the event loop.

namespace app {

int RunQuorvel(int argc, char** argv);

}  // namespace app
