#pragma once
// The compositor's toplevels as the window-list protocol last described them,
// kept in memory so that a sweep of 1001 rules costs no round trip. Pure: the
// protocol code feeds it, unit tests feed it without a compositor.
//
// Handles are run-local numbers from the start of the table's range up
// (0x40000000 for the Wayland source, see platform/common/handle_range.h),
// never reused while the run lasts, so they never collide with X window ids
// (below 2^29) and a stale handle never names a newer window.
//
// Lookup order: the toplevel activated or listed most recently comes first.
// Neither protocol tells the stacking order, so the user's own focus history
// stands in for it; a new window counts as the most recent because it
// normally takes the focus when it appears.
//
// Two kinds of toplevel are listed but never returned by Find nor closed:
// - one of Quillfen's own process (the compositor gave its pid: Plasma);
// - the mirror of an X window. XWayland windows appear in the window list
//   too, with the X class as app_id and WM_NAME as title, and the wlroots
//   protocol tells no pid. The caller hands in the class and title of every X
//   top-level it knows (Quillfen's own window included); a toplevel whose
//   app_id and title both equal one of them is left to the X11 backend, which
//   closes it with WM_DELETE_WINDOW. So Quillfen's own window is never asked
//   to close through this table, and no XWayland window is asked twice in a
//   tick through both tables.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/common/handle_range.h"
#include "platform/common/names.h"

namespace platform::wayland {

using Handle = std::int32_t;
inline constexpr Handle kFirstHandle = kWaylandHandles.first;

// What the compositor told about one toplevel; texts are UTF-8 as sent.
struct ToplevelFacts {
  std::string appId;
  std::string title;
  std::uint32_t pid = 0;  // 0: the protocol gives none (wlroots)
  bool activated = false;
  bool minimized = false;
  // Where it lies on the screen, in the compositor's global coordinates
  // (Plasma tells; wlroots' protocol does not).
  bool hasGeometry = false;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  friend bool operator==(const ToplevelFacts&, const ToplevelFacts&) = default;
};

// An X top-level's class and title, folded (platform::FoldCase).
using XIdentity = FoldedNames;

struct Toplevel {
  Handle handle = 0;
  ToplevelFacts facts;
  bool ownProcess = false;  // pid is Quillfen's own
  bool mirrorsX = false;    // app_id and title equal an X top-level's
};

// The toplevel that most recently became activated, and a serial that grows
// with every activation, so a caller can tell "activated after this moment".
struct Activation {
  Handle handle = 0;
  std::uint64_t serial = 0;
};

class ToplevelTable {
 public:
  explicit ToplevelTable(std::uint32_t ownPid, HandleRange range = kWaylandHandles)
      : ownPid_(ownPid), range_(range), nextHandle_(range.first) {}

  // A toplevel the compositor announced; it is listed from its first Publish
  // on (its facts come in a batch after the announcement). 0 only when every
  // handle of the range is used up.
  Handle Add();
  // The complete facts after a batch of changes.
  void Publish(Handle handle, const ToplevelFacts& facts);
  // The toplevel is gone; its handle stays unused for the rest of the run.
  void Remove(Handle handle);
  void Clear();

  // The first listed toplevel in lookup order whose folded app_id and/or
  // title equal the given folded texts; nullptr is a wildcard, and both
  // wildcards find nothing. Toplevels of Quillfen's own process and mirrors
  // of X windows are skipped. 0 when none matches.
  Handle Find(const std::string* foldedAppId, const std::string* foldedTitle) const;

  // A listed toplevel, nullptr when the handle names none (any more).
  const Toplevel* Lookup(Handle handle) const;
  // Whether a close request may go to this toplevel: listed, not Quillfen's
  // own, not an X window's mirror.
  bool Closable(Handle handle) const;

  // Replaces the set of X top-levels whose mirrors this table leaves alone.
  void SetXIdentities(const std::vector<XIdentity>& identities);

  // True when, since the last call, a toplevel was listed or changed its
  // app_id or title: a rule may match something new.
  bool TakeNews();

  Activation LastActivation() const { return lastActivation_; }
  // The toplevel activated most recently, when that came after `serial` and
  // it may be asked to close (not Quillfen's own, not an X window's mirror);
  // 0 otherwise.
  Handle ActivatedSince(std::uint64_t serial) const;

  // The compositor's stacking order, bottom first; toplevels it does not
  // name count as below all it names.
  void SetStackingOrder(const std::vector<Handle>& bottomToTop);
  // The topmost listed toplevel that is not minimized and whose geometry
  // holds the point, Quillfen's own and mirrors of X windows included (the
  // caller asks X11 about those); nullptr when none is known to be there.
  const Toplevel* TopmostAt(std::int32_t x, std::int32_t y) const;
  std::size_t size() const { return listedCount_; }

  // Every listed toplevel in lookup order (for inspection and tests).
  std::vector<const Toplevel*> InOrder() const;

 private:
  struct Entry {
    Toplevel toplevel;
    bool listed = false;
    std::uint64_t rank = 0;  // larger comes first
    std::int64_t stackIndex = -1;  // larger is higher; -1 unknown
    std::string foldedAppId;
    std::string foldedTitle;
  };
  using Index = std::unordered_map<std::string, std::vector<Handle>>;

  void Unindex(const Entry& entry);
  void IndexEntry(const Entry& entry);
  bool Eligible(const Entry& entry) const;
  bool IsMirror(const Entry& entry) const;
  static void Drop(Index& index, const std::string& key, Handle handle);

  std::uint32_t ownPid_;
  HandleRange range_;
  Handle nextHandle_;
  std::uint64_t clock_ = 0;
  std::size_t listedCount_ = 0;
  bool news_ = false;
  Activation lastActivation_;
  std::unordered_map<Handle, Entry> entries_;
  Index byAppId_;
  Index byTitle_;
  std::unordered_set<std::string> xIdentities_;  // class '\0' title
};

}  // namespace platform::wayland
