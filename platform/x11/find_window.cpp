#include <string>

#include "platform/desktop.h"
#include "platform/x11/connection.h"
#include "platform/x11/text.h"
#include "settings/code_page.h"

namespace platform {

WindowHandle FindWindowA(const char* className, const char* windowName) {
  // Both wildcards would name "any window": never a close target.
  if (className == nullptr && windowName == nullptr) return 0;
  xcb_connection_t* connection = x11::Connected();
  if (connection == nullptr) return 0;
  x11::RefreshTable(connection);
  if (xcb_connection_has_error(connection)) return 0;
  // The arguments are ANSI bytes; X speaks UTF-8.
  std::string foldedClass;
  std::string foldedTitle;
  if (className != nullptr) foldedClass = x11::FoldCase(settings::FromAnsi(className));
  if (windowName != nullptr) foldedTitle = x11::FoldCase(settings::FromAnsi(windowName));
  const xcb_window_t found = x11::TheBackend().table.Find(className ? &foldedClass : nullptr,
                                                          windowName ? &foldedTitle : nullptr);
  return static_cast<WindowHandle>(found);
}

}  // namespace platform
