/*
 * Passes the arguments to RunQuorvel and returns its exit code.
 */
#include "app/startup.h"

int main(int argc, char** argv) { return app::RunQuorvel(argc, argv); }
