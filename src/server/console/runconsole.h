#pragma once

namespace zn::server {

struct ServerCommandLine;

// Whether a window can be shown: a display in the environment, or a platform plugin named
// that is not one of the windowless ones.
bool DisplayAvailable();

// Serves the data folder of options with the console window until the administrator quits.
// Needs a QApplication. Returns the program's exit status.
int RunConsole(const ServerCommandLine& options);

}  // namespace zn::server
