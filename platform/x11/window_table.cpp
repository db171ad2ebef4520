#include "platform/x11/window_table.h"

#include "platform/x11/connection.h"
#include "platform/x11/properties.h"
#include "platform/x11/window_scan.h"

namespace platform::x11 {

namespace {

bool IsTextProperty(xcb_atom_t atom, const Atoms& atoms) {
  return atom == XCB_ATOM_WM_NAME || atom == XCB_ATOM_WM_CLASS || atom == atoms.netWmName ||
         atom == atoms.wmProtocols;
}

// With a window manager these say all about order and membership.
bool IsClientListProperty(xcb_atom_t atom, const Atoms& atoms) {
  return atom == atoms.netClientListStacking || atom == atoms.netClientList ||
         atom == atoms.netSupportingWmCheck || atom == atoms.netSupported;
}

}  // namespace

void WindowTable::HandleEvent(const xcb_generic_event_t* event, xcb_window_t root,
                              const Atoms& atoms) {
  switch (event->response_type & 0x7F) {
    case XCB_DESTROY_NOTIFY: {
      // Ids are reused: a dead window leaves the table at once, so that no
      // lookup can return its id for somebody else's new window.
      const auto* destroyed = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
      Remove(destroyed->window);
      needsRescan_ = true;
      break;
    }
    case XCB_CREATE_NOTIFY:
    case XCB_MAP_NOTIFY:
    case XCB_UNMAP_NOTIFY:
    case XCB_REPARENT_NOTIFY:
      needsRescan_ = true;
      break;
    case XCB_CONFIGURE_NOTIFY: {
      // Without a window manager the root's children are the lookup order,
      // and a restack changes it; with one, the stacking property does.
      const auto* configured = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
      if (!hasWindowManager_ && configured->event == root) needsRescan_ = true;
      break;
    }
    case XCB_PROPERTY_NOTIFY: {
      const auto* changed = reinterpret_cast<const xcb_property_notify_event_t*>(event);
      if (changed->window == root) {
        if (IsClientListProperty(changed->atom, atoms)) needsRescan_ = true;
      } else if (changed->atom == atoms.wmState) {
        needsRescan_ = true;
      } else if (IsTextProperty(changed->atom, atoms)) {
        const auto found = indexOf_.find(changed->window);
        if (found != indexOf_.end()) {
          windows_[found->second].stale = true;
          anyStale_ = true;
        }
      }
      break;
    }
    default:
      break;
  }
}

void WindowTable::Refresh(xcb_connection_t* connection, xcb_window_t root, const Atoms& atoms,
                          std::chrono::milliseconds minInterval) {
  if (needsRescan_) {
    // Every lookup passes here: the clock is read only when it matters.
    const auto now = std::chrono::steady_clock::now();
    if (now - lastRescan_ >= minInterval) {
      lastRescan_ = now;
      Rescan(connection, root, atoms);
    }
  }
  if (anyStale_) ReadStale(connection, atoms);
}

void WindowTable::Rescan(xcb_connection_t* connection, xcb_window_t root, const Atoms& atoms) {
  // Events that arrive during the scan may describe changes it already saw;
  // they only cause one more scan.
  needsRescan_ = false;
  anyStale_ = false;
  Scan scan = ScanTopLevels(connection, root, atoms);
  windows_.clear();
  for (std::size_t i = 0; i < scan.order.size(); ++i) {
    WindowTexts& texts = scan.texts[i];
    if (!texts.alive) continue;
    WindowInfo info;
    info.window = scan.order[i].window;
    info.managed = scan.order[i].managed;
    info.ours = scan.ours[i];
    info.takesDeleteWindow = texts.takesDeleteWindow;
    info.className = std::move(texts.className);
    info.title = std::move(texts.title);
    windows_.push_back(std::move(info));
  }
  hasWindowManager_ = scan.orderFromStackingList;
  netCloseWindowSupported_ = scan.netCloseWindowSupported;
  Reindex();
}

void WindowTable::ReadStale(xcb_connection_t* connection, const Atoms& atoms) {
  anyStale_ = false;
  std::vector<std::size_t> stale;
  std::vector<TextCookies> cookies;
  for (std::size_t i = 0; i < windows_.size(); ++i) {
    if (!windows_[i].stale || windows_[i].window == XCB_NONE) continue;
    stale.push_back(i);
    cookies.push_back(RequestTexts(connection, atoms, windows_[i].window));
  }
  for (std::size_t k = 0; k < stale.size(); ++k) {
    WindowInfo& info = windows_[stale[k]];
    WindowTexts texts = ReceiveTexts(connection, atoms, cookies[k]);
    info.stale = false;
    if (!texts.alive) {
      // Its DestroyNotify is on the way; until then it matches nothing.
      info.className.clear();
      info.title.clear();
      info.window = XCB_NONE;
      needsRescan_ = true;
      continue;
    }
    info.takesDeleteWindow = texts.takesDeleteWindow;
    info.className = std::move(texts.className);
    info.title = std::move(texts.title);
  }
  Reindex();
}

void WindowTable::Reindex() {
  indexOf_.clear();
  byClass_.clear();
  byTitle_.clear();
  foldedTitles_.assign(windows_.size(), std::string());
  foldedClasses_.assign(windows_.size(), std::string());
  for (std::size_t i = 0; i < windows_.size(); ++i) {
    const WindowInfo& info = windows_[i];
    if (info.window == XCB_NONE) continue;
    indexOf_.emplace(info.window, i);
    foldedClasses_[i] = FoldCase(info.className);
    byClass_[foldedClasses_[i]].push_back(i);
    foldedTitles_[i] = FoldCase(info.title);
    byTitle_[foldedTitles_[i]].push_back(i);
  }
  ++generation_;
}

void WindowTable::FoldedNamesOfAll(std::vector<FoldedNames>* names) const {
  names->clear();
  for (std::size_t i = 0; i < windows_.size(); ++i) {
    if (windows_[i].window != XCB_NONE) names->push_back({foldedClasses_[i], foldedTitles_[i]});
  }
}

void WindowTable::Remove(xcb_window_t window) {
  const auto found = indexOf_.find(window);
  if (found == indexOf_.end()) return;
  // The index lists keep the slot; an empty slot matches nothing.
  windows_[found->second].window = XCB_NONE;
  indexOf_.erase(found);
}

xcb_window_t WindowTable::Find(const std::string* foldedClass,
                               const std::string* foldedTitle) const {
  if (foldedClass == nullptr && foldedTitle == nullptr) return XCB_NONE;
  const auto& index = foldedClass ? byClass_ : byTitle_;
  const auto candidates = index.find(foldedClass ? *foldedClass : *foldedTitle);
  if (candidates == index.end()) return XCB_NONE;
  for (std::size_t i : candidates->second) {
    const WindowInfo& info = windows_[i];
    if (info.window == XCB_NONE || info.ours) continue;
    if (foldedClass && foldedTitle && foldedTitles_[i] != *foldedTitle) continue;
    return info.window;
  }
  return XCB_NONE;
}

const WindowInfo* WindowTable::Lookup(xcb_window_t window) const {
  const auto found = indexOf_.find(window);
  return found == indexOf_.end() ? nullptr : &windows_[found->second];
}

void WindowTable::Clear() {
  // A new table must never look like the one a caller last read names from.
  const std::uint64_t generation = generation_;
  *this = WindowTable();
  generation_ = generation + 1;
}

}  // namespace platform::x11
