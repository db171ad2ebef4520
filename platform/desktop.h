#pragma once
// Desktop window services. The operations carry the names of the Win32
// functions they stand for; texts are bytes in the ANSI code page. Each binary
// links exactly one backend: platform/win32, platform/linux (X11 with the
// native windows of Wayland beside it) or the fake desktop of the tests.
#include <cstdint>

namespace platform {

// A window of the window system; 0 is no window. Win32 handles are 32-bit
// significant; X window ids fit as well, and Linux numbers native windows in
// ranges of their own (platform/common/handle_range.h).
using WindowHandle = std::int32_t;

struct Point {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

inline constexpr std::uint32_t kWmClose = 0x0010;
inline constexpr std::int32_t kVkShift = 0x10;
inline constexpr std::int32_t kVkMenu = 0x12;  // Alt
inline constexpr std::int32_t kVkZ = 0x5A;
inline constexpr std::uint32_t kDwmwaExtendedFrameBounds = 9;

// --- Connection to the window system -------------------------------------
// Win32 needs none of this; on X11 the backend keeps a connection of its own.
// OpenDesktop is idempotent and returns false when there is no display.
bool OpenDesktop();
// A descriptor that becomes readable when the window system has news for the
// backend, -1 when there is none to watch (Win32).
int DesktopEventFd();
// Handles whatever the window system sent; call when DesktopEventFd is
// readable, and once per turn of the event loop (X11: any desktop call may
// read the window system's news, which then no longer wakes the descriptor).
// Never blocks.
void PumpDesktopEvents();
// False once the connection is lost (X server gone).
bool DesktopAlive();
void CloseDesktop();

// --- Lookup and close requests (sweep, Add) ------------------------------
// A top-level window whose class and/or title match, whole string and not
// case-sensitive; nullptr is a wildcard, never both. 0 when none matches.
// Windows of this process are passed over: the next match is returned.
WindowHandle FindWindowA(const char* className, const char* windowName);
// Queues a message and returns at once. Handle 0, the desktop itself and the
// windows of this process are never sent anything: Quillfen never asks itself
// to close. Non-zero when queued.
std::int32_t PostMessageA(WindowHandle hWnd, std::uint32_t msg, std::uintptr_t wParam,
                          std::intptr_t lParam);

// --- Top-level changes (the extra sweep on appearance) -------------------
using TopLevelChangeHandler = void (*)(void* context);
// From now on `handler(context)` runs when a top-level window appeared (was
// created, shown or mapped) or changed its class or title; several changes
// close together may come as one call, one appearance comes as one. nullptr
// stops the watch. Call on the user-interface thread after OpenDesktop; the
// handler runs on that thread and never inside another desktop call, so it
// may look windows up and post close requests.
// - X11: at the end of PumpDesktopEvents, for what any desktop call read since
//   the last one: a root child mapped (a frame, or a top-level without a
//   window manager; not override-redirect), WM_NAME, _NET_WM_NAME or WM_CLASS
//   of a known top-level changed, and the window manager's client list when
//   the rescan after a map did not find the window yet. The first lookup
//   after the call reads the server afresh, however recent its last scan.
// - Win32: from the thread's message loop, through out-of-context WinEvent
//   hooks for creation, showing and title changes of other processes' windows
//   (input-method windows aside). Wine 8.0 reports creation only.
// False when the window system offers no such news (then only the periodic
// sweep runs).
bool WatchTopLevelChanges(TopLevelChangeHandler handler, void* context);

// --- Inspection (picker) -------------------------------------------------
bool GetCursorPos(Point* point);
WindowHandle WindowFromPoint(Point point);
// Copy at most size-1 bytes and a NUL; return the bytes copied, 0 on failure.
std::int32_t GetClassNameA(WindowHandle hWnd, char* buffer, std::int32_t size);
std::int32_t GetWindowTextA(WindowHandle hWnd, char* buffer, std::int32_t size);

// --- Picking by activation (picker) --------------------------------------
// Over a native Wayland window the pointer tells which window it is only
// where the compositor says where its windows lie (KDE Plasma) or which one
// is under the pointer (GNOME, through Quillfen's Shell extension). Where it
// does not (wlroots' protocol: sway and kin), the picker takes the window the
// user activates next instead: they click it, or bring it forward by the
// keyboard.
//
// Asked when the drag ends. True when the pointer is over no window that
// WindowFromPoint can name and the desktop reports activations: *mark then
// holds the present moment for ActivatedWindowSince. False, with nothing to
// wait for, on Win32, on X11 alone and wherever WindowFromPoint answers.
bool PickByActivationNeeded(std::uint64_t* mark);
// The window the user activated last, once that happened after `mark`; never
// a window of this process nor one WindowFromPoint names itself (an X
// window). 0 while there is none.
WindowHandle ActivatedWindowSince(std::uint64_t mark);

// --- Keyboard (recall hotkey) --------------------------------------------
// Bit 0x8000 set while the key is down; virtual-key codes as on Windows.
std::int16_t GetAsyncKeyState(std::int32_t virtualKey);

// --- Frame drawing (picker highlight) ------------------------------------
// 0 with the visible frame bounds in *rect when attribute 9 is asked for and
// known; any other result means "fall back to GetWindowRect".
std::int32_t DwmGetWindowAttribute(WindowHandle hWnd, std::uint32_t attribute, void* value,
                                   std::uint32_t size);
// The window rectangle in screen pixels; *rect untouched and false on failure.
bool GetWindowRect(WindowHandle hWnd, Rect* rect);
// Inverts a band `width` pixels wide along the inside of `rect`, the bounds
// of window hWnd, on the screen (Win32: GetDC(0), R2_NOT, a PS_INSIDEFRAME
// pen, the hollow brush). Drawing the same band twice restores the screen.
// An empty rectangle draws nothing. Where inverting the screen would not be
// seen (X11 under a compositor) the frame is drawn another way and the next
// call for the same window takes it away, whatever rectangle it passes.
void InvertScreenFrame(WindowHandle hWnd, const Rect& rect, std::int32_t width);

}  // namespace platform
