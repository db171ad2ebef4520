#include <windows.h>

#include "platform/desktop.h"
#include "platform/win32/handle.h"

namespace platform {

bool GetCursorPos(Point* point) {
  POINT position{};
  if (!::GetCursorPos(&position)) return false;
  point->x = position.x;
  point->y = position.y;
  return true;
}

WindowHandle WindowFromPoint(Point point) {
  return win32::FromHwnd(::WindowFromPoint(POINT{point.x, point.y}));
}

// Both readers leave an empty string behind on failure, so a caller that
// ignores the count still reads no stale bytes. Handle 0 is answered here:
// Wine's GetWindowTextA(NULL) returns two bytes of garbage instead of failing,
// and the picker asks for it whenever nothing is under the cursor. For another
// process's window GetWindowTextA reads the stored caption without sending a
// message, so a hung window cannot stall the picker.
std::int32_t GetClassNameA(WindowHandle hWnd, char* buffer, std::int32_t size) {
  if (buffer == nullptr || size <= 0) return 0;
  buffer[0] = '\0';
  if (hWnd == 0) return 0;
  const int copied = ::GetClassNameA(win32::ToHwnd(hWnd), buffer, size);
  if (copied <= 0) buffer[0] = '\0';
  return copied > 0 ? copied : 0;
}

std::int32_t GetWindowTextA(WindowHandle hWnd, char* buffer, std::int32_t size) {
  if (buffer == nullptr || size <= 0) return 0;
  buffer[0] = '\0';
  if (hWnd == 0) return 0;
  const int copied = ::GetWindowTextA(win32::ToHwnd(hWnd), buffer, size);
  if (copied <= 0) buffer[0] = '\0';
  return copied > 0 ? copied : 0;
}

// Windows names the window under the cursor wherever it is: a pick never
// waits for an activation.
bool PickByActivationNeeded(std::uint64_t*) { return false; }

WindowHandle ActivatedWindowSince(std::uint64_t) { return 0; }

}  // namespace platform
