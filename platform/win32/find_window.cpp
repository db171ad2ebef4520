#include <windows.h>

#include "platform/desktop.h"
#include "platform/win32/handle.h"

namespace platform {

WindowHandle FindWindowA(const char* className, const char* windowName) {
  // user32 answers (NULL, NULL) with the topmost window: a rule that names
  // nothing would then close whatever happens to be in front.
  if (className == nullptr && windowName == nullptr) return 0;
  return win32::FromHwnd(::FindWindowA(className, windowName));
}

}  // namespace platform
