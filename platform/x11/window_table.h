#pragma once
// The top-level windows with their class, title and close protocol, kept in
// memory so that a sweep of 1001 rules costs no round trip per rule. Events
// keep it current: a structural change (a window created, destroyed, mapped,
// reparented, the window manager's client list) marks it for a rescan; a
// property change of one window marks only that window for a re-read.
#include <xcb/xcb.h>

#include <chrono>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/common/names.h"

namespace platform::x11 {

struct Atoms;

struct WindowInfo {
  xcb_window_t window = XCB_NONE;
  bool managed = false;
  bool takesDeleteWindow = false;  // WM_PROTOCOLS lists WM_DELETE_WINDOW
  bool stale = false;              // a text property changed since it was read
  bool ours = false;               // a window of this process: never a close target
  std::string className;           // res_class, UTF-8
  std::string title;               // UTF-8
};

class WindowTable {
 public:
  void HandleEvent(const xcb_generic_event_t* event, xcb_window_t root, const Atoms& atoms);

  // Rescans or re-reads what events marked, at most once per `minInterval`
  // for a full rescan, so that a stream of events during one sweep cannot
  // turn every lookup into a rescan.
  void Refresh(xcb_connection_t* connection, xcb_window_t root, const Atoms& atoms,
               std::chrono::milliseconds minInterval);

  // The first window in lookup order whose folded class and/or title equal
  // the given folded texts; nullptr is a wildcard. XCB_NONE when none. The
  // windows of this process are passed over: a rule that matches Quillfen
  // and another window closes the other one.
  xcb_window_t Find(const std::string* foldedClass, const std::string* foldedTitle) const;

  const WindowInfo* Lookup(xcb_window_t window) const;
  // Grows whenever the table may have changed a window's class or title, or
  // the set of windows.
  std::uint64_t generation() const { return generation_; }
  // The folded class and title of every window in the table, ours included.
  void FoldedNamesOfAll(std::vector<FoldedNames>* names) const;
  bool netCloseWindowSupported() const { return netCloseWindowSupported_; }
  std::size_t size() const { return windows_.size(); }

  void Clear();

 private:
  void Rescan(xcb_connection_t* connection, xcb_window_t root, const Atoms& atoms);
  void ReadStale(xcb_connection_t* connection, const Atoms& atoms);
  void Reindex();
  void Remove(xcb_window_t window);

  std::vector<WindowInfo> windows_;  // lookup order; removed windows have window == XCB_NONE
  std::unordered_map<xcb_window_t, std::size_t> indexOf_;
  std::unordered_map<std::string, std::vector<std::size_t>> byClass_;
  std::unordered_map<std::string, std::vector<std::size_t>> byTitle_;
  std::vector<std::string> foldedTitles_;  // parallel to windows_
  std::vector<std::string> foldedClasses_;  // parallel to windows_
  std::uint64_t generation_ = 1;
  // Set when the window manager's stacking list gives the order; otherwise a
  // restack of the root's children changes it.
  bool hasWindowManager_ = false;
  bool netCloseWindowSupported_ = false;
  bool needsRescan_ = true;
  bool anyStale_ = false;
  std::chrono::steady_clock::time_point lastRescan_{};
};

}  // namespace platform::x11
