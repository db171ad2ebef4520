/*
 * Reads the class name and title of a given window or the one under the cursor into an Inspection,
 * converted from the ANSI code page to UTF-8. It also highlights a window by inverting a frame
 * along its bounds.
 */
#include "picker/picker.h"

#include "settings/code_page.h"

namespace picker {

namespace {
constexpr std::int32_t kTextBuffer = 300;
constexpr std::int32_t kFrameWidth = 3;
}  // namespace

Inspection InspectWindowUnderCursor() {
  platform::Point cursor;
  platform::GetCursorPos(&cursor);
  return Inspect(platform::WindowFromPoint(cursor));
}

Inspection Inspect(platform::WindowHandle window) {
  Inspection found;
  found.window = window;
  char buffer[kTextBuffer];
  std::int32_t copied = platform::GetClassNameA(found.window, buffer, kTextBuffer);
  // A zero or negative count from a failed read gives an empty view, so the text comes out empty.
  found.className = settings::FromAnsi(std::string_view(buffer, copied > 0 ? copied : 0));
  copied = platform::GetWindowTextA(found.window, buffer, kTextBuffer);
  found.title = settings::FromAnsi(std::string_view(buffer, copied > 0 ? copied : 0));
  return found;
}

void InvertWindowFrame(platform::WindowHandle hWnd) {
  platform::Rect bounds;
  // Any nonzero result means the visible frame bounds are unknown. If GetWindowRect also fails,
  // bounds stays all zero, an empty rectangle, so nothing is drawn.
  if (platform::DwmGetWindowAttribute(hWnd, platform::kDwmwaExtendedFrameBounds, &bounds,
                                      sizeof bounds) != 0) {
    platform::GetWindowRect(hWnd, &bounds);
  }
  platform::InvertScreenFrame(hWnd, bounds, kFrameWidth);
}

}  // namespace picker
