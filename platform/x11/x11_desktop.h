#pragma once
// The desktop services of platform/desktop.h as X11 gives them, for the Linux
// composite (platform/linux), which asks X11 first and the native sources
// after it. Same contracts as desktop.h, on this backend's own XCB connection.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/common/names.h"
#include "platform/desktop.h"

namespace platform::x11 {

bool OpenDesktop();
int DesktopEventFd();
void PumpDesktopEvents();
bool DesktopAlive();
void CloseDesktop();

std::int32_t PostMessageA(WindowHandle hWnd, std::uint32_t msg, std::uintptr_t wParam,
                          std::intptr_t lParam);
bool WatchTopLevelChanges(TopLevelChangeHandler handler, void* context);

bool GetCursorPos(Point* point);
WindowHandle WindowFromPoint(Point point);
std::int32_t GetClassNameA(WindowHandle hWnd, char* buffer, std::int32_t size);
std::int32_t GetWindowTextA(WindowHandle hWnd, char* buffer, std::int32_t size);
std::int16_t GetAsyncKeyState(std::int32_t virtualKey);

std::int32_t DwmGetWindowAttribute(WindowHandle hWnd, std::uint32_t attribute, void* value,
                                   std::uint32_t size);
bool GetWindowRect(WindowHandle hWnd, Rect* rect);
void InvertScreenFrame(WindowHandle hWnd, const Rect& rect, std::int32_t width);

// --- For the composite ----------------------------------------------------
// The lookup of FindWindowA with names already converted to UTF-8 and folded
// (FoldCase), so that one conversion serves every source of windows.
WindowHandle FindFolded(const std::string* foldedClass, const std::string* foldedTitle);

// The folded class and title of every top-level the window table holds,
// Quillfen's own included, when they may have changed since `*generation`
// (which is then brought up to date); false, and `names` untouched, when not.
// A native source leaves the windows with these names to X11: they are the
// XWayland windows it lists too.
bool TopLevelNames(std::uint64_t* generation, std::vector<FoldedNames>* names);

// Reads what the server sent and brings the window table up to date, as each
// lookup does first.
void RefreshTopLevels();

// Another source of windows heard of a new window or a new title: it may be an
// X window's mirror, whose X side the next lookup must know. That lookup reads
// everything the server has sent and rescans without waiting out the pause
// between rescans.
void ReadServerAfresh();

}  // namespace platform::x11
