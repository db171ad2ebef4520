// Lookups and close requests: X11 first, then each native source; a handle
// goes back to the source whose range holds it.
#include <string>

#include "platform/linux/composite.h"
#include "platform/x11/x11_desktop.h"
#include "settings/code_page.h"

namespace platform {

using composite::Composite;

WindowHandle FindWindowA(const char* className, const char* windowName) {
  // Both wildcards would name "any window": never a close target.
  if (className == nullptr && windowName == nullptr) return 0;
  Composite& composite = composite::Opened();
  // The arguments are ANSI bytes; every source speaks UTF-8. Converted and
  // folded once for all of them, in buffers kept from call to call: a sweep
  // looks up to 1001 rules twice a second.
  static std::string utf8;
  static std::string foldedClass;
  static std::string foldedTitle;
  if (className != nullptr) {
    settings::FromAnsi(className, utf8);
    FoldCase(utf8, foldedClass);
  }
  if (windowName != nullptr) {
    settings::FromAnsi(windowName, utf8);
    FoldCase(utf8, foldedTitle);
  }
  const std::string* wantedClass = className != nullptr ? &foldedClass : nullptr;
  const std::string* wantedTitle = windowName != nullptr ? &foldedTitle : nullptr;
  // X11 first: it closes XWayland windows the way X clients expect
  // (WM_DELETE_WINDOW), where a compositor might end the client.
  const WindowHandle found = x11::FindFolded(wantedClass, wantedTitle);
  if (found != 0 || composite.sources.empty()) return found;
  composite::ShareXNames(composite, false);
  for (const auto& source : composite.sources) {
    if (const WindowHandle native = source->Find(wantedClass, wantedTitle)) return native;
  }
  return 0;
}

std::int32_t PostMessageA(WindowHandle hWnd, std::uint32_t msg, std::uintptr_t wParam,
                          std::intptr_t lParam) {
  if (IsXHandle(hWnd)) return x11::PostMessageA(hWnd, msg, wParam, lParam);
  // Handle 0 (what a lookup that found nothing returns) and handles of no
  // source reach nobody.
  if (hWnd <= 0 || msg != kWmClose) return 0;
  Composite& composite = composite::Opened();
  composite::NativeSource* source = composite::SourceOwning(composite, hWnd);
  if (source == nullptr) return 0;
  // The window may have turned out to be an X window's mirror meanwhile.
  composite::ShareXNames(composite, true);
  return source->RequestClose(hWnd) ? 1 : 0;
}

}  // namespace platform
