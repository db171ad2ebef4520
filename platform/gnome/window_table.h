#pragma once
// GNOME Shell's windows as the window bridge extension last described them,
// kept in memory so that a sweep of 1001 rules costs no round trip. Pure: the
// bus client feeds it, unit tests and benchmarks feed it without a shell.
//
// Handles are run-local numbers from the start of the GNOME range up
// (0x50000000..0x5FFFFFFF, platform/common/handle_range.h), never reused while
// the run lasts, so they never collide with X window ids nor with the Wayland
// protocol backend's toplevels, and a stale handle never names a newer window.
//
// Lookup order: the window focused or opened most recently comes first; the
// initial list comes in GNOME's stacking order, topmost first. The table
// lists XWayland windows too (x11Window != 0); a caller that leaves those to
// the X11 backend looks up with Reach::NativeOnly.
//
// A window of Quillfen's own process (its pid) is listed but never returned
// by Find, nor closable.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/common/handle_range.h"

namespace platform::gnome {

using Handle = std::int32_t;
inline constexpr Handle kFirstHandle = kGnomeHandles.first;

// One window as the extension describes it; texts are UTF-8 as sent.
struct WindowFacts {
  std::uint64_t id = 0;  // the extension's id, unique while GNOME Shell runs
  std::string wmClass;   // WM_CLASS class (XWayland) or app_id (native)
  std::string title;
  std::uint32_t pid = 0;        // 0: GNOME could not tell
  std::uint32_t x11Window = 0;  // the X window of an XWayland window, else 0
  friend bool operator==(const WindowFacts&, const WindowFacts&) = default;
};

struct Window {
  Handle handle = 0;
  WindowFacts facts;
  bool ownProcess = false;
};

// The window that took the keyboard focus last, and a serial that grows with
// every focus change, so a caller can tell "focused after this moment".
struct Focus {
  Handle handle = 0;
  std::uint64_t serial = 0;
};

enum class Reach {
  All,         // native and XWayland windows
  NativeOnly,  // native Wayland windows only
};

class WindowTable {
 public:
  explicit WindowTable(std::uint32_t ownPid, HandleRange range = kGnomeHandles)
      : ownPid_(ownPid), range_(range), nextHandle_(range.first) {}

  // The extension's whole list, topmost first, in place of what the table
  // held. A window already listed keeps its handle; one no longer in the list
  // is gone.
  void Replace(const std::vector<WindowFacts>& topmostFirst);
  // A new window, on top. An id already listed only updates its texts.
  void Opened(const WindowFacts& facts);
  void Changed(std::uint64_t id, std::string_view wmClass, std::string_view title);
  void Focused(std::uint64_t id);
  // The window is gone; its handle stays unused for the rest of the run.
  void Closed(std::uint64_t id);
  void Clear();

  // The first window in lookup order whose folded class and/or title equal
  // the given folded texts (platform::FoldCase); nullptr is a wildcard,
  // and two wildcards find nothing. Windows of Quillfen's own process are
  // skipped. 0 when none matches.
  Handle Find(const std::string* foldedClass, const std::string* foldedTitle, Reach reach = Reach::All) const;

  // A listed window, nullptr when the handle names none (any more).
  const Window* Lookup(Handle handle) const;
  // The handle of the window with this extension id, 0 when none is listed.
  Handle HandleOf(std::uint64_t id) const;
  // Whether a close request may go to this window: listed, not Quillfen's own.
  bool Closable(Handle handle) const;

  // True when, since the last call, a window was listed or changed its class
  // or title: a rule may match something new.
  bool TakeNews();

  Focus LastFocus() const { return lastFocus_; }
  // The window focused last, when that came after `serial` and it is a
  // native window that may be asked to close (not XWayland's, not Quillfen's
  // own); 0 otherwise.
  Handle NativeFocusedSince(std::uint64_t serial) const;

  std::size_t size() const { return entries_.size(); }
  // Every listed window in lookup order (for inspection and tests).
  std::vector<const Window*> InOrder() const;

 private:
  struct Entry {
    Window window;
    std::uint64_t rank = 0;  // larger comes first
    std::string foldedClass;
    std::string foldedTitle;
  };
  using Index = std::unordered_map<std::string, std::vector<Handle>>;

  Entry* EntryOf(std::uint64_t id);
  // Lists a window not listed yet, with the next handle; false when every
  // handle of the run is used up.
  bool Insert(const WindowFacts& facts, std::uint64_t rank);
  void SetTexts(Entry& entry, std::string_view wmClass, std::string_view title);
  void Unindex(const Entry& entry);
  void Erase(Handle handle);

  std::uint32_t ownPid_;
  HandleRange range_;
  Handle nextHandle_;
  std::uint64_t clock_ = 0;
  bool news_ = false;
  Focus lastFocus_;
  std::unordered_map<Handle, Entry> entries_;
  std::unordered_map<std::uint64_t, Handle> byId_;
  Index byClass_;
  Index byTitle_;
};

}  // namespace platform::gnome
