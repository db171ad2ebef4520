/*
 * Serves top-level lookups from the backend's window table. Finding by folded class and title
 * refreshes the table first, and listing names hands them out only when the table's generation has
 * moved on.
 */
#include <string>

#include "platform/x11/connection.h"
#include "platform/x11/x11_desktop.h"

namespace platform::x11 {

WindowHandle FindFolded(const std::string* foldedClass, const std::string* foldedTitle) {
  // Both wildcards would name "any window": never a close target.
  if (foldedClass == nullptr && foldedTitle == nullptr) return 0;
  xcb_connection_t* connection = Connected();
  if (connection == nullptr) return 0;
  RefreshTable(connection);
  if (xcb_connection_has_error(connection)) return 0;
  return static_cast<WindowHandle>(TheBackend().table.Find(foldedClass, foldedTitle));
}

void RefreshTopLevels() {
  if (xcb_connection_t* connection = Connected()) RefreshTable(connection);
}

bool TopLevelNames(std::uint64_t* generation, std::vector<FoldedNames>* names) {
  const WindowTable& table = TheBackend().table;
  // An unchanged generation leaves the names untouched and returns false, so a caller polling with
  // its last value copies nothing.
  if (*generation == table.generation()) return false;
  *generation = table.generation();
  table.FoldedNamesOfAll(names);
  return true;
}

}  // namespace platform::x11
