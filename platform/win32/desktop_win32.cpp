// Placeholder until the Win32 backend lands.
#include "platform/desktop.h"
namespace platform {
// Each call here reports failure or nothing. OpenDesktop and DesktopAlive answer false,
// DesktopEventFd gives no descriptor to poll, lookups return handle 0, and text readers copy
// nothing. DwmGetWindowAttribute answers -1, a failing HRESULT.
bool OpenDesktop() { return false; }
int DesktopEventFd() { return -1; }
void PumpDesktopEvents() {}
bool DesktopAlive() { return false; }
void CloseDesktop() {}
WindowHandle FindWindowA(const char*, const char*) { return 0; }
std::int32_t PostMessageA(WindowHandle, std::uint32_t, std::uintptr_t, std::intptr_t) { return 0; }
bool GetCursorPos(Point*) { return false; }
WindowHandle WindowFromPoint(Point) { return 0; }
std::int32_t GetClassNameA(WindowHandle, char*, std::int32_t) { return 0; }
std::int32_t GetWindowTextA(WindowHandle, char*, std::int32_t) { return 0; }
std::int16_t GetAsyncKeyState(std::int32_t) { return 0; }
std::int32_t DwmGetWindowAttribute(WindowHandle, std::uint32_t, void*, std::uint32_t) { return -1; }
bool GetWindowRect(WindowHandle, Rect*) { return false; }
void InvertScreenFrame(const Rect&, std::int32_t) {}
}  // namespace platform
