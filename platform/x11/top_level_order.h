#pragma once
// Which windows count as top-level, and in which order a lookup visits them.
// Pure: the scan fetches the facts, this decides.
#include <cstdint>
#include <vector>

namespace platform::x11 {

using WindowId = std::uint32_t;

struct WindowFacts {
  WindowId window = 0;
  bool alive = true;  // false when the server answered with an error
  bool inputOnly = false;
  bool overrideRedirect = false;
  bool hasWmState = false;
};

struct TopLevel {
  WindowId window = 0;
  bool managed = false;  // listed by the window manager
};

// The window manager's list that a lookup may trust.
enum class ClientList {
  Stacking,  // _NET_CLIENT_LIST_STACKING: bottom first
  Mapping,   // _NET_CLIENT_LIST only (dwm): oldest first
  None,      // no EWMH manager, or one whose check window is gone (twm, none)
};

struct DesktopFacts {
  ClientList list = ClientList::None;
  std::vector<WindowFacts> clients;        // as the property lists them
  std::vector<WindowId> frameOf;           // per client: the root child holding it, 0 unknown
  std::vector<WindowFacts> rootChildren;   // bottom first, as the server answers
  std::vector<WindowId> clientInside;      // per root child: the client found inside, 0 none
};

// With a list: its clients top to bottom (a mapping list is put in the
// stacking order of the frames that hold the clients), then every other
// root child that frames no listed client, top to bottom: never mapped and
// withdrawn windows, whether or not WM_STATE is left on them (i3 and dwm
// leave it saying Withdrawn; ICCCM allows either). Without one: the root's children top to bottom, each
// replaced by the client found inside it unless it has WM_STATE itself.
// InputOnly, override-redirect and dead windows never count.
std::vector<TopLevel> OrderTopLevels(const DesktopFacts& facts);

}  // namespace platform::x11
