// The picker's questions: where the pointer is and which window lies there,
// and the class and title of a handle from whichever source it came.
#include <string>

#include "platform/common/copy_text.h"
#include "platform/linux/composite.h"
#include "platform/x11/x11_desktop.h"

namespace platform {

using composite::Composite;

namespace {

// Class or title of a native window; -1 when the handle is X11's.
std::int32_t NativeText(WindowHandle hWnd, bool title, char* buffer, std::int32_t size) {
  if (IsXHandle(hWnd)) return -1;
  composite::NativeSource* source = composite::SourceOwning(composite::Opened(), hWnd);
  std::string className;
  std::string windowTitle;
  if (source == nullptr || !source->Describe(hWnd, &className, &windowTitle)) return 0;
  return CopyTextOut(title ? windowTitle : className, buffer, size);
}

}  // namespace

// Where a source knows the pointer itself (GNOME's extension), its answer;
// else the pointer as XWayland sees it: during the picker's drag, which
// starts on Quillfen's own X window, the compositor keeps sending it the
// pointer in global coordinates, over native windows too.
bool GetCursorPos(Point* point) {
  Composite& composite = composite::Opened();
  for (const auto& source : composite.sources) {
    if (source->PointerAt(point)) return true;
  }
  return x11::GetCursorPos(point);
}

WindowHandle WindowFromPoint(Point point) {
  Composite& composite = composite::Opened();
  if (!composite.sources.empty()) {
    // A source that knows where windows lie answers for its native windows;
    // XWayland does not know them and might name an X window beneath one.
    composite::ShareXNames(composite, true);
    for (const auto& source : composite.sources) {
      const composite::PointAnswer answer = source->WindowAt(point);
      if (answer.kind == composite::PointAnswer::Kind::Native) return answer.window;
    }
  }
  return x11::WindowFromPoint(point);
}

std::int32_t GetClassNameA(WindowHandle hWnd, char* buffer, std::int32_t size) {
  const std::int32_t copied = NativeText(hWnd, false, buffer, size);
  return copied >= 0 ? copied : x11::GetClassNameA(hWnd, buffer, size);
}

std::int32_t GetWindowTextA(WindowHandle hWnd, char* buffer, std::int32_t size) {
  const std::int32_t copied = NativeText(hWnd, true, buffer, size);
  return copied >= 0 ? copied : x11::GetWindowTextA(hWnd, buffer, size);
}

std::int16_t GetAsyncKeyState(std::int32_t virtualKey) { return x11::GetAsyncKeyState(virtualKey); }

}  // namespace platform
