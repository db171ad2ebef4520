#pragma once
// A source of native top-level windows beside X11: the windows a Wayland
// compositor lists through its window-list protocol (wayland_source.h), or
// those the GNOME Shell extension reports (gnome_source.h). The Linux composite asks X11 first and each source after
// it, hands each the names of the X windows (XWayland windows appear in a
// source's list too and stay X11's business), routes a handle to the source
// whose range holds it (platform/common/handle_range.h), and watches each
// source's descriptor in one epoll set.
//
// Everything runs on the user-interface thread; no call blocks (a source may
// wait for an answer it needs at most briefly, as X11's picker queries do).
// Texts are UTF-8; lookups take names folded with platform::FoldCase.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/common/names.h"
#include "platform/desktop.h"

namespace platform::composite {

// What a source can tell about the window at a point of the screen.
struct PointAnswer {
  enum class Kind {
    Native,     // `window`, a native window of this source, is on top there
    NotNative,  // an X window, Quillfen's own or nothing: X11 has the answer
    Unknown,    // the source cannot tell (no geometry): see ActivationMark
  };
  Kind kind = Kind::Unknown;
  WindowHandle window = 0;
};

class NativeSource {
 public:
  virtual ~NativeSource() = default;

  // Readable when the source has news to read; -1 when it has none to watch.
  virtual int fd() const = 0;
  // Reads and handles what arrived and sends what is queued; never blocks.
  virtual void Dispatch() = 0;
  // False once the connection is lost for good; the composite then drops it.
  virtual bool Alive() const = 0;
  // True when, since the last call, a window was listed or changed its class
  // or title: a rule may match something new.
  virtual bool TakeNews() = 0;

  // Whether the handle lies in this source's range (it may name no window).
  virtual bool Owns(WindowHandle handle) const = 0;
  // The folded names of every X top-level, Quillfen's own included, given
  // anew whenever they may have changed. A window with the same class (app
  // id) and title is the XWayland mirror of one of them: never found, never
  // closed, never picked through this source.
  virtual void SetXNames(const std::vector<FoldedNames>& names) = 0;

  // The window a rule names (nullptr is a wildcard, never both), in the
  // source's order of preference; never Quillfen's own nor an X mirror. 0
  // when none matches.
  virtual WindowHandle Find(const std::string* foldedClass, const std::string* foldedTitle) const = 0;
  // The class (app id) and title of a listed window; false when the handle
  // names none.
  virtual bool Describe(WindowHandle handle, std::string* className, std::string* title) const = 0;
  // Asks the window to close; false when it names none, or Quillfen's own,
  // or an X mirror.
  virtual bool RequestClose(WindowHandle handle) = 0;

  // The picker: where the pointer is, for a source that knows it better than
  // XWayland does (which hears of the pointer only while it is over an X
  // window or grabbed by one); false leaves the answer to X11. A source may
  // ask its server and wait for the answer briefly.
  virtual bool PointerAt(Point* point) {
    (void)point;
    return false;
  }
  // The picker: the window at `point`, where the pointer is. A source that
  // learns only what lies under the pointer itself answers for the pointer's
  // place, which the caller has just read.
  virtual PointAnswer WindowAt(Point point) = 0;
  // Where WindowAt answers Unknown the picker takes the window the user
  // activates next: the mark is a count that grows with every activation,
  // and ActivatedSince names the window activated last once the count has
  // passed `mark` (never Quillfen's own nor an X mirror; 0 otherwise).
  virtual std::uint64_t ActivationMark() const = 0;
  virtual WindowHandle ActivatedSince(std::uint64_t mark) const = 0;
};

// Opens each native source the session offers, in the order the composite
// asks them; an empty list when there is none (an X11 session, a compositor
// that offers no window list). When none opens although the session is a
// Wayland one, each kind of source says why on stderr, in one line.
std::vector<std::unique_ptr<NativeSource>> OpenNativeSources();

// What opens one kind of source: the source, or nullptr with `*whyNot` set
// to a line for the user (left empty where the session offers this kind
// nothing to say about: not a Wayland session, not GNOME).
using SourceOpener = std::unique_ptr<NativeSource> (*)(std::string* whyNot);

}  // namespace platform::composite
