// Connects the window system's message boxes to the program's host bridge,
// so boxes of the program and of its plug-ins reach the window thread.
#include "host_bridge.h"
#include "window.h"

namespace plat {

void InstallWindowMessageBoxes() { SetHostMessageBoxHandler(WindowMessageBox); }

}  // namespace plat
