// Picking a native window where no source can tell which one lies under the
// pointer: the window the user activates after the drag ended.
#include "platform/linux/composite.h"
#include "platform/x11/x11_desktop.h"

namespace platform {

using composite::Composite;

bool PickByActivationNeeded(std::uint64_t* mark) {
  Composite& composite = composite::Opened();
  composite.awaited = nullptr;
  if (composite.sources.empty() || mark == nullptr) return false;
  Point pointer;
  if (!GetCursorPos(&pointer)) return false;
  // Over an X window (Quillfen's own included) XWayland has named it.
  if (x11::WindowFromPoint(pointer) != 0) return false;
  composite::ShareXNames(composite, true);
  for (const auto& source : composite.sources) {
    const composite::PointAnswer answer = source->WindowAt(pointer);
    // A source that knows this place has answered through WindowFromPoint
    // already; the next one may still be blind there.
    if (answer.kind != composite::PointAnswer::Kind::Unknown) continue;
    composite.awaited = source.get();
    *mark = source->ActivationMark();
    return true;
  }
  return false;
}

WindowHandle ActivatedWindowSince(std::uint64_t mark) {
  Composite& composite = composite::TheComposite();
  if (composite.awaited == nullptr) return 0;
  composite::ShareXNames(composite, true);
  return composite.awaited->ActivatedSince(mark);
}

}  // namespace platform
