// user32 needs no connection of ours: the process is always attached to its
// desktop, and messages arrive through the thread's own queue.
#include "platform/desktop.h"

namespace platform {

bool OpenDesktop() { return true; }

int DesktopEventFd() { return -1; }

void PumpDesktopEvents() {}

bool DesktopAlive() { return true; }

void CloseDesktop() {}

}  // namespace platform
