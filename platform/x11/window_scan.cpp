/*
 * Fetches from the X server the facts that OrderTopLevels decides on, and then the texts and
 * ownership of the windows it orders. ScanTopLevels runs four stages in sequence. ReadManager
 * reads the root's properties and tree and trusts them only if the check window vouches for them.
 * ReadDesktop reads the attributes and WM_STATE of clients and root children, plus either each
 * client's frame or the client inside each root child. OrderTopLevels then orders the windows, and
 * ReadTexts reads their texts and ownership. Every batch sends all its requests before awaiting
 * any reply. The tree walks move one level per round trip for all windows at once, bounded by
 * kMaxDepth and kMaxNodesPerLevel. Event masks are set on the check window and on every ordered
 * window.
 */
#include "platform/x11/window_scan.h"

#include "platform/x11/ownership.h"
#include "platform/x11/reply.h"

namespace platform::x11 {

namespace {

// Deep enough for toolkit widget trees and nested frames; a hostile tree
// cannot keep a lookup busy for long.
constexpr int kMaxDepth = 8;
// Caps how many windows FindClientsInside carries into its next level. Children beyond the cap are
// not searched.
constexpr std::size_t kMaxNodesPerLevel = 20000;

std::vector<xcb_window_t> Children(const xcb_query_tree_reply_t* tree) {
  // A failed tree query, such as for a window that has died, yields no children.
  if (tree == nullptr) return {};
  auto* mutableTree = const_cast<xcb_query_tree_reply_t*>(tree);
  const xcb_window_t* children = xcb_query_tree_children(mutableTree);
  return {children, children + xcb_query_tree_children_length(mutableTree)};
}

struct FactCookies {
  xcb_get_window_attributes_cookie_t attributes;
  xcb_get_property_cookie_t wmState;
};

FactCookies RequestFacts(xcb_connection_t* connection, const Atoms& atoms, xcb_window_t window) {
  // Length 0: only whether WM_STATE exists matters.
  return {xcb_get_window_attributes(connection, window),
          xcb_get_property(connection, 0, window, atoms.wmState, XCB_GET_PROPERTY_TYPE_ANY, 0, 0)};
}

// Both replies are awaited even when the window is gone, so neither stays queued. If the
// attributes request fails, alive is false, the other flags stay false and viewable is not
// written, so callers must set it beforehand.
WindowFacts ReceiveFacts(xcb_connection_t* connection, xcb_window_t window,
                         const FactCookies& cookies, bool* viewable = nullptr) {
  WindowFacts facts;
  facts.window = window;
  const auto attributes = Await(connection, cookies.attributes, xcb_get_window_attributes_reply);
  const auto wmState = Await(connection, cookies.wmState, xcb_get_property_reply);
  facts.alive = attributes != nullptr;
  if (attributes) {
    facts.inputOnly = attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY;
    facts.overrideRedirect = attributes->override_redirect != 0;
    if (viewable) *viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
  }
  // For a dead window the WM_STATE request fails too, so hasWmState is false.
  facts.hasWmState = HasProperty(wmState.get());
  return facts;
}

// facts[i] describes windows[i], and both have the same length. ReadDesktop and OrderTopLevels
// rely on that index match.
std::vector<WindowFacts> ReadFacts(xcb_connection_t* connection, const Atoms& atoms,
                                   const std::vector<xcb_window_t>& windows) {
  std::vector<FactCookies> cookies;
  cookies.reserve(windows.size());
  for (xcb_window_t window : windows) cookies.push_back(RequestFacts(connection, atoms, window));
  std::vector<WindowFacts> facts;
  facts.reserve(windows.size());
  for (std::size_t i = 0; i < windows.size(); ++i) {
    facts.push_back(ReceiveFacts(connection, windows[i], cookies[i]));
  }
  return facts;
}

// What the window manager says, and whether it is there to say it.
struct ManagerFacts {
  ClientList list = ClientList::None;
  std::vector<xcb_window_t> clients;
  std::vector<xcb_window_t> rootChildren;
  bool netCloseWindowSupported = false;
};

// A manager's lists outlive it when it crashes, and its check window's id
// may by then belong to somebody else: only a live check window that names
// itself, as EWMH asks, vouches for the root's properties.
bool ManagerAlive(xcb_connection_t* connection, const Atoms& atoms, xcb_window_t checkWindow) {
  // No check window means no manager whose lists can be trusted.
  if (checkWindow == XCB_NONE) return false;
  // Its DestroyNotify tells the table that the window manager left.
  const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  // The mask is set before the property is read, so a destroy that happens after the check passes
  // still produces an event.
  xcb_change_window_attributes(connection, checkWindow, XCB_CW_EVENT_MASK, &mask);
  const auto own = Await(connection,
                         xcb_get_property(connection, 0, checkWindow, atoms.netSupportingWmCheck,
                                          XCB_ATOM_WINDOW, 0, 1),
                         xcb_get_property_reply);
  // Asked as type WINDOW for one long, a missing property or one of another type yields no items,
  // and the check fails.
  const std::vector<std::uint32_t> named = Items32(own.get());
  return !named.empty() && named.front() == checkWindow;
}

// All five requests are in flight before the first reply is awaited.
ManagerFacts ReadManager(xcb_connection_t* connection, xcb_window_t root, const Atoms& atoms) {
  auto rootProperty = [&](xcb_atom_t property, xcb_atom_t type, std::uint32_t longs) {
    return xcb_get_property(connection, 0, root, property, type, 0, longs);
  };
  const auto checkCookie = rootProperty(atoms.netSupportingWmCheck, XCB_ATOM_WINDOW, 1);
  // Up to 1 << 16 window ids per list and 1 << 12 supported atoms.
  const auto stackingCookie = rootProperty(atoms.netClientListStacking, XCB_ATOM_WINDOW, 1 << 16);
  const auto mappingCookie = rootProperty(atoms.netClientList, XCB_ATOM_WINDOW, 1 << 16);
  const auto supportedCookie = rootProperty(atoms.netSupported, XCB_ATOM_ATOM, 1 << 12);
  const auto treeCookie = xcb_query_tree(connection, root);
  const auto check = Await(connection, checkCookie, xcb_get_property_reply);
  const auto stacking = Await(connection, stackingCookie, xcb_get_property_reply);
  const auto mapping = Await(connection, mappingCookie, xcb_get_property_reply);
  const auto supported = Await(connection, supportedCookie, xcb_get_property_reply);
  const auto tree = Await(connection, treeCookie, xcb_query_tree_reply);

  ManagerFacts manager;
  // The root children are filled in before the manager check, so the path without a list still has
  // them.
  manager.rootChildren = Children(tree.get());
  const std::vector<std::uint32_t> checkItems = Items32(check.get());
  if (!ManagerAlive(connection, atoms, checkItems.empty() ? XCB_NONE : checkItems.front())) {
    return manager;
  }
  // _NET_SUPPORTED is consulted only once the manager has proven alive.
  manager.netCloseWindowSupported = ListsAtom(supported.get(), atoms.netCloseWindow);
  // dwm keeps only the mapping list; twm keeps neither.
  if (HasProperty(stacking.get())) {
    manager.list = ClientList::Stacking;
    manager.clients = Items32(stacking.get());
  } else if (HasProperty(mapping.get())) {
    manager.list = ClientList::Mapping;
    manager.clients = Items32(mapping.get());
  }
  return manager;
}

// With a list, frameOf holds the root child that contains each client. Without one, only eligible
// children that lack WM_STATE are searched for a client inside. The other entries stay None, which
// FindClientsInside skips, so clientInside still lines up with rootChildren.
DesktopFacts ReadDesktop(xcb_connection_t* connection, xcb_window_t root, const Atoms& atoms,
                         const ManagerFacts& manager) {
  DesktopFacts desktop;
  desktop.list = manager.list;
  desktop.clients = ReadFacts(connection, atoms, manager.clients);
  desktop.rootChildren = ReadFacts(connection, atoms, manager.rootChildren);
  if (desktop.list != ClientList::None) {
    desktop.frameOf = RootChildrenHolding(connection, root, manager.clients);
    return desktop;
  }
  std::vector<xcb_window_t> searchInside(manager.rootChildren.size(), XCB_NONE);
  for (std::size_t i = 0; i < manager.rootChildren.size(); ++i) {
    const WindowFacts& facts = desktop.rootChildren[i];
    if (facts.alive && !facts.inputOnly && !facts.overrideRedirect && !facts.hasWmState) {
      searchInside[i] = manager.rootChildren[i];
    }
  }
  // Descend::All also searches unmapped windows and their children.
  desktop.clientInside = FindClientsInside(connection, atoms, searchInside, Descend::All);
  return desktop;
}

// Texts and ownership of every window in the order, in one round trip.
void ReadTexts(xcb_connection_t* connection, const Atoms& atoms, Scan& scan) {
  std::vector<TextCookies> textCookies;
  std::vector<OwnerCookies> ownerCookies;
  textCookies.reserve(scan.order.size());
  ownerCookies.reserve(scan.order.size());
  for (const TopLevel& top : scan.order) {
    FollowWindow(connection, top.window);
    textCookies.push_back(RequestTexts(connection, atoms, top.window));
    ownerCookies.push_back(RequestOwner(connection, atoms, top.window));
  }
  scan.texts.clear();
  scan.ours.clear();
  for (std::size_t i = 0; i < scan.order.size(); ++i) {
    scan.texts.push_back(ReceiveTexts(connection, atoms, textCookies[i]));
    scan.ours.push_back(ReceiveOwnedByUs(connection, ownerCookies[i]));
  }
}

}  // namespace

// The mask applies to this connection only. Property changes and destroys on the window will reach
// its event queue.
void FollowWindow(xcb_connection_t* connection, xcb_window_t window) {
  const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
}

// For each window, finds the ancestor whose parent is the root. For example, client C in frame F
// gives: C's parent is F, so climb to F; F's parent is the root, so the result is F. A client that
// is itself a root child gives itself. The result is None for None, for the root itself, for a
// window that died, and for one nested deeper than the loop climbs.
std::vector<xcb_window_t> RootChildrenHolding(xcb_connection_t* connection, xcb_window_t root,
                                              const std::vector<xcb_window_t>& windows) {
  // Climbs one level per round trip for all windows at once.
  std::vector<xcb_window_t> holding(windows.size(), XCB_NONE);
  struct Climb {
    std::size_t origin;
    xcb_window_t window;
  };
  std::vector<Climb> climbing;
  for (std::size_t i = 0; i < windows.size(); ++i) {
    if (windows[i] != XCB_NONE && windows[i] != root) climbing.push_back({i, windows[i]});
  }
  // At most kMaxDepth + 1 (nine) rounds of queries.
  for (int depth = 0; depth <= kMaxDepth && !climbing.empty(); ++depth) {
    std::vector<xcb_query_tree_cookie_t> cookies;
    cookies.reserve(climbing.size());
    for (const Climb& climb : climbing) cookies.push_back(xcb_query_tree(connection, climb.window));
    std::vector<Climb> next;
    for (std::size_t k = 0; k < climbing.size(); ++k) {
      const auto tree = Await(connection, cookies[k], xcb_query_tree_reply);
      // A failed query ends the climb for that window. The parent is None only for a root.
      if (!tree || tree->parent == XCB_NONE) continue;
      if (tree->parent == root) {
        holding[climbing[k].origin] = climbing[k].window;
      } else {
        next.push_back({climbing[k].origin, tree->parent});
      }
    }
    climbing = std::move(next);
  }
  return holding;
}

// Searches breadth first below each window for one with WM_STATE, topmost children first, so the
// topmost client at the shallowest depth wins. With any Descend other than All, below the starting
// window only viewable windows count and only viewable windows are opened. clientOf[i] belongs to
// windows[i] and is None where nothing was found.
std::vector<xcb_window_t> FindClientsInside(xcb_connection_t* connection, const Atoms& atoms,
                                            const std::vector<xcb_window_t>& windows,
                                            Descend descend) {
  std::vector<xcb_window_t> clientOf(windows.size(), XCB_NONE);
  struct Node {
    std::size_t origin;
    xcb_window_t window;
  };
  std::vector<Node> level;
  for (std::size_t i = 0; i < windows.size(); ++i) {
    if (windows[i] != XCB_NONE) level.push_back({i, windows[i]});
  }
  for (int depth = 0; depth <= kMaxDepth && !level.empty(); ++depth) {
    std::vector<FactCookies> factCookies;
    std::vector<xcb_query_tree_cookie_t> treeCookies;
    factCookies.reserve(level.size());
    treeCookies.reserve(level.size());
    for (const Node& node : level) {
      factCookies.push_back(RequestFacts(connection, atoms, node.window));
      treeCookies.push_back(xcb_query_tree(connection, node.window));
    }
    std::vector<std::vector<xcb_window_t>> children(level.size());
    for (std::size_t k = 0; k < level.size(); ++k) {
      bool viewable = false;
      const WindowFacts facts = ReceiveFacts(connection, level[k].window, factCookies[k], &viewable);
      const auto tree = Await(connection, treeCookies[k], xcb_query_tree_reply);
      // Dead and InputOnly windows neither count nor are searched below.
      if (!facts.alive || facts.inputOnly) continue;
      const bool counts = depth == 0 || viewable || descend == Descend::All;
      // Level 0 is the window itself, which counts even when unmapped.
      if (facts.hasWmState && counts && clientOf[level[k].origin] == XCB_NONE) {
        clientOf[level[k].origin] = level[k].window;
      }
      if (viewable || descend == Descend::All) children[k] = Children(tree.get());
    }
    std::vector<Node> next;
    for (std::size_t k = 0; k < level.size(); ++k) {
      // An origin that already has its client stops descending.
      if (clientOf[level[k].origin] != XCB_NONE) continue;
      // The topmost child comes last in the server's answer.
      for (auto it = children[k].rbegin(); it != children[k].rend(); ++it) {
        if (next.size() < kMaxNodesPerLevel) next.push_back({level[k].origin, *it});
      }
    }
    level = std::move(next);
  }
  return clientOf;
}

// Close support is reported only with a live manager that keeps a client list.
Scan ScanTopLevels(xcb_connection_t* connection, xcb_window_t root, const Atoms& atoms) {
  const ManagerFacts manager = ReadManager(connection, root, atoms);
  Scan scan;
  scan.orderFromStackingList = manager.list == ClientList::Stacking;
  scan.netCloseWindowSupported = manager.list != ClientList::None && manager.netCloseWindowSupported;
  scan.order = OrderTopLevels(ReadDesktop(connection, root, atoms, manager));
  ReadTexts(connection, atoms, scan);
  return scan;
}

}  // namespace platform::x11
