#include <windows.h>

#include "platform/desktop.h"
#include "platform/win32/handle.h"
#include "platform/win32/own_process.h"

namespace platform {

WindowHandle FindWindowA(const char* className, const char* windowName) {
  // user32 answers (NULL, NULL) with the topmost window: a rule that names
  // nothing would then close whatever happens to be in front.
  if (className == nullptr && windowName == nullptr) return 0;
  // FindWindowA is FindWindowExA from the top of the Z order; walking on from
  // each match keeps its order and its matching. A rule that also matches
  // Quillfen's own window (picked by mistake) still finds the next one.
  HWND match = nullptr;
  while ((match = ::FindWindowExA(nullptr, match, className, windowName)) != nullptr) {
    if (!win32::OfThisProcess(match)) return win32::FromHwnd(match);
  }
  return 0;
}

}  // namespace platform
