/*
 * Stands in for the window system. One process-wide Desktop holds the windows, cursor, pressed
 * keys and activation state that tests set up, and the platform functions answer from it. Calls
 * that change nothing on a real desktop are recorded instead: find calls, posted messages and
 * inverted frames. Windows are kept newest first. A top-level change reaches the handler given to
 * WatchTopLevelChanges only through PumpDesktopEvents, which runs it once per heard change.
 */
#include "tests/fake/fake_desktop.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace fake {

Desktop& Desktop::Instance() {
  static Desktop desktop;
  return desktop;
}

// Assigning a default Desktop returns every member to its default, including the handle counter,
// the recorded calls and the registered handler.
void Desktop::Reset() { *this = Desktop(); }

// Handles come from an ever-increasing counter, so none is reused until Reset. Inserting at the
// front keeps the list newest first.
platform::WindowHandle Desktop::AddWindow(std::string className, std::string title,
                                          platform::Rect rect, bool topLevel) {
  Window window;
  window.handle = next_++;
  window.className = std::move(className);
  window.title = std::move(title);
  window.rect = rect;
  window.topLevel = topLevel;
  windows.insert(windows.begin(), window);
  return window.handle;
}

platform::WindowHandle Desktop::AddOwnWindow(std::string className, std::string title) {
  const platform::WindowHandle handle = AddWindow(std::move(className), std::move(title));
  // front() is the window AddWindow has just inserted.
  windows.front().ownProcess = true;
  return handle;
}

void Desktop::AnnounceTopLevelChange() {
  HearTopLevelChange();
  platform::PumpDesktopEvents();
}

void Desktop::RemoveWindow(platform::WindowHandle handle) {
  std::erase_if(windows, [handle](const Window& w) { return w.handle == handle; });
}

Window* Desktop::Find(platform::WindowHandle handle) {
  // Handle 0 means no window, the same value FindWindowA returns when nothing matches.
  if (handle == 0) return nullptr;
  auto it = std::find_if(windows.begin(), windows.end(),
                         [handle](const Window& w) { return w.handle == handle; });
  return it == windows.end() ? nullptr : &*it;
}

namespace {

// At most size-1 bytes are copied, a NUL always follows when size is positive, and the return
// counts the bytes without the NUL. For example, "Notepad" with size 4 gives "Not" and 3; a size
// of 0 or less writes nothing.
std::int32_t CopyOut(const std::string& text, char* buffer, std::int32_t size) {
  if (size <= 0) return 0;
  const auto n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<std::int32_t>(n);
}

// The rectangle is half-open: points on the right or bottom edge are outside.
bool Contains(const platform::Rect& r, platform::Point p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

}  // namespace
}  // namespace fake

namespace platform {

using fake::Desktop;

bool OpenDesktop() { return true; }
// There is no descriptor to wait on; events arrive only through PumpDesktopEvents.
int DesktopEventFd() { return -1; }
void PumpDesktopEvents() {
  Desktop& d = Desktop::Instance();
  if (!d.changeHeard || d.changeHandler == nullptr) return;
  // The flag is cleared before the call, so a change announced from inside the handler is kept for
  // the next pump rather than lost.
  d.changeHeard = false;
  d.changeHandler(d.changeContext);
}
bool DesktopAlive() { return true; }
void CloseDesktop() {}

bool WatchTopLevelChanges(TopLevelChangeHandler handler, void* context) {
  Desktop& d = Desktop::Instance();
  d.changeHandler = handler;
  d.changeContext = context;
  // Registering discards any change heard before it.
  d.changeHeard = false;
  return true;
}

// This counts the call and calls onFind even when both names are null, which returns 0 without
// searching. Child windows and the program's own windows are skipped. Names compare without regard
// to case, and the newest match wins.
WindowHandle FindWindowA(const char* className, const char* windowName) {
  Desktop& d = Desktop::Instance();
  ++d.findCalls;
  WindowHandle found = 0;
  if (className != nullptr || windowName != nullptr) {
    for (const auto& w : d.windows) {
      if (!w.topLevel || w.ownProcess) continue;
      if (className != nullptr && strcasecmp(className, w.className.c_str()) != 0) continue;
      if (windowName != nullptr && strcasecmp(windowName, w.title.c_str()) != 0) continue;
      found = w.handle;
      break;
    }
  }
  if (d.onFind != nullptr) d.onFind(found);
  return found;
}

std::int32_t PostMessageA(WindowHandle hWnd, std::uint32_t msg, std::uintptr_t, std::intptr_t) {
  Desktop& d = Desktop::Instance();
  const fake::Window* target = d.Find(hWnd);
  // Every post is recorded, but only one to a known window of another process counts as delivered.
  const bool delivered = target != nullptr && !target->ownProcess;
  d.posted.push_back({hWnd, msg, delivered});
  return delivered ? 1 : 0;
}

bool GetCursorPos(Point* point) {
  *point = Desktop::Instance().cursor;
  return true;
}

WindowHandle WindowFromPoint(Point point) {
  // Children are listed before their parents, so the first hit is the deepest.
  for (const auto& w : Desktop::Instance().windows) {
    if (fake::Contains(w.rect, point)) return w.handle;
  }
  return 0;
}

std::int32_t GetClassNameA(WindowHandle hWnd, char* buffer, std::int32_t size) {
  const auto* w = Desktop::Instance().Find(hWnd);
  // An unknown handle still leaves an empty string in the buffer.
  if (w == nullptr) {
    fake::CopyOut({}, buffer, size);
    return 0;
  }
  return fake::CopyOut(w->className, buffer, size);
}

std::int32_t GetWindowTextA(WindowHandle hWnd, char* buffer, std::int32_t size) {
  const auto* w = Desktop::Instance().Find(hWnd);
  if (w == nullptr) {
    fake::CopyOut({}, buffer, size);
    return 0;
  }
  return fake::CopyOut(w->title, buffer, size);
}

// The pick goes by activation only when the blind mode is set and no window lies under the cursor.
// The current activation serial becomes the caller's mark.
bool PickByActivationNeeded(std::uint64_t* mark) {
  Desktop& d = Desktop::Instance();
  if (!d.blindWhereNothingIsFound || WindowFromPoint(d.cursor) != 0) return false;
  *mark = d.activationSerial;
  return true;
}

WindowHandle ActivatedWindowSince(std::uint64_t mark) {
  Desktop& d = Desktop::Instance();
  const fake::Window* window = d.Find(d.activated);
  // Only an activation newer than the mark, of a known window of another process, is reported.
  if (d.activationSerial <= mark || window == nullptr || window->ownProcess) return 0;
  return d.activated;
}

std::int16_t GetAsyncKeyState(std::int32_t virtualKey) {
  const auto& keys = Desktop::Instance().keysDown;
  const bool down = std::find(keys.begin(), keys.end(), virtualKey) != keys.end();
  // The high bit 0x8000 marks a key that is down.
  return down ? static_cast<std::int16_t>(0x8000) : 0;
}

std::int32_t DwmGetWindowAttribute(WindowHandle hWnd, std::uint32_t attribute, void* value,
                                   std::uint32_t size) {
  const auto* w = Desktop::Instance().Find(hWnd);
  // This answers only the extended-frame-bounds attribute, for a window that has them, into a
  // buffer exactly the size of a Rect.
  if (w == nullptr || !w->hasFrameBounds || attribute != kDwmwaExtendedFrameBounds ||
      size != sizeof(Rect)) {
    return static_cast<std::int32_t>(0x80070057);  // E_INVALIDARG
  }
  std::memcpy(value, &w->frameBounds, sizeof(Rect));
  return 0;
}

bool GetWindowRect(WindowHandle hWnd, Rect* rect) {
  const auto* w = Desktop::Instance().Find(hWnd);
  if (w == nullptr) return false;
  *rect = w->rect;
  return true;
}

void InvertScreenFrame(WindowHandle hWnd, const Rect& rect, std::int32_t width) {
  // Empty or inverted rectangles are dropped and never recorded.
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  Desktop::Instance().frames.push_back({rect, width, hWnd});
}

}  // namespace platform
