#include "platform/x11/window_scan.h"

#include <unordered_map>
#include <unordered_set>

#include "platform/x11/reply.h"

namespace platform::x11 {

namespace {

// Deep enough for toolkit widget trees and nested frames; a hostile tree
// cannot keep a lookup busy for long.
constexpr int kMaxDepth = 8;
constexpr std::size_t kMaxNodesPerLevel = 20000;

std::vector<xcb_window_t> Children(const xcb_query_tree_reply_t* tree) {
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
  facts.hasWmState = HasProperty(wmState.get());
  return facts;
}

// The root children that hold each client: a reparenting window manager's
// frames. Walks up one level per round trip for all clients at once.
std::unordered_set<xcb_window_t> FramesOf(xcb_connection_t* connection, xcb_window_t root,
                                          const std::vector<xcb_window_t>& clients,
                                          const std::vector<xcb_window_t>& parents) {
  std::unordered_set<xcb_window_t> frames;
  std::vector<xcb_window_t> climbing;
  for (std::size_t i = 0; i < clients.size(); ++i) {
    if (parents[i] != XCB_NONE && parents[i] != root) climbing.push_back(parents[i]);
  }
  for (int depth = 0; depth < kMaxDepth && !climbing.empty(); ++depth) {
    std::vector<xcb_query_tree_cookie_t> cookies;
    cookies.reserve(climbing.size());
    for (xcb_window_t window : climbing) cookies.push_back(xcb_query_tree(connection, window));
    std::vector<xcb_window_t> next;
    for (std::size_t i = 0; i < climbing.size(); ++i) {
      const auto tree = Await(connection, cookies[i], xcb_query_tree_reply);
      if (!tree) continue;
      if (tree->parent == root) {
        frames.insert(climbing[i]);
      } else if (tree->parent != XCB_NONE) {
        next.push_back(tree->parent);
      }
    }
    climbing = std::move(next);
  }
  return frames;
}

}  // namespace

void FollowWindow(xcb_connection_t* connection, xcb_window_t window) {
  const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
}

std::vector<xcb_window_t> FindClientsInside(xcb_connection_t* connection, const Atoms& atoms,
                                            const std::vector<xcb_window_t>& windows) {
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
      if (!facts.alive || facts.inputOnly) continue;
      // Level 0 is the window itself, which counts even when unmapped.
      if (facts.hasWmState && (depth == 0 || viewable) && clientOf[level[k].origin] == XCB_NONE) {
        clientOf[level[k].origin] = level[k].window;
      }
      if (viewable) children[k] = Children(tree.get());
    }
    std::vector<Node> next;
    for (std::size_t k = 0; k < level.size(); ++k) {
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

Scan ScanTopLevels(xcb_connection_t* connection, xcb_window_t root, const Atoms& atoms) {
  Scan scan;
  const auto checkCookie = xcb_get_property(connection, 0, root, atoms.netSupportingWmCheck,
                                            XCB_ATOM_WINDOW, 0, 1);
  const auto stackingCookie = xcb_get_property(connection, 0, root, atoms.netClientListStacking,
                                               XCB_ATOM_WINDOW, 0, 1 << 16);
  const auto supportedCookie =
      xcb_get_property(connection, 0, root, atoms.netSupported, XCB_ATOM_ATOM, 0, 1 << 12);
  const auto rootTreeCookie = xcb_query_tree(connection, root);
  const auto check = Await(connection, checkCookie, xcb_get_property_reply);
  const auto stacking = Await(connection, stackingCookie, xcb_get_property_reply);
  const auto supported = Await(connection, supportedCookie, xcb_get_property_reply);
  const auto rootTree = Await(connection, rootTreeCookie, xcb_query_tree_reply);

  const std::vector<std::uint32_t> checkItems = Items32(check.get());
  const xcb_window_t checkWindow = checkItems.empty() ? XCB_NONE : checkItems.front();
  const std::vector<xcb_window_t> clients = Items32(stacking.get());
  const std::vector<xcb_window_t> rootChildren = Children(rootTree.get());

  // Round two, all at once: is the manager's check window alive, the facts
  // of every client and root child, and the texts of every client.
  xcb_get_window_attributes_cookie_t checkAliveCookie{};
  if (checkWindow != XCB_NONE) {
    // Its DestroyNotify tells us the window manager left.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, checkWindow, XCB_CW_EVENT_MASK, &mask);
    checkAliveCookie = xcb_get_window_attributes(connection, checkWindow);
  }
  std::vector<FactCookies> clientFacts;
  std::vector<xcb_query_tree_cookie_t> clientTrees;
  std::vector<TextCookies> clientTexts;
  for (xcb_window_t client : clients) {
    FollowWindow(connection, client);
    clientFacts.push_back(RequestFacts(connection, atoms, client));
    clientTrees.push_back(xcb_query_tree(connection, client));
    clientTexts.push_back(RequestTexts(connection, atoms, client));
  }
  std::vector<FactCookies> childFacts;
  for (xcb_window_t child : rootChildren) childFacts.push_back(RequestFacts(connection, atoms, child));

  if (checkWindow != XCB_NONE) {
    scan.hasWindowManager =
        Await(connection, checkAliveCookie, xcb_get_window_attributes_reply) != nullptr;
  }
  std::vector<WindowFacts> stackingFacts;
  std::vector<xcb_window_t> parents;
  std::vector<WindowTexts> managedTexts;
  for (std::size_t i = 0; i < clients.size(); ++i) {
    stackingFacts.push_back(ReceiveFacts(connection, clients[i], clientFacts[i]));
    const auto tree = Await(connection, clientTrees[i], xcb_query_tree_reply);
    parents.push_back(tree ? tree->parent : XCB_NONE);
    managedTexts.push_back(ReceiveTexts(connection, atoms, clientTexts[i]));
  }
  std::vector<WindowFacts> rootFacts;
  bool viewable = false;
  std::vector<bool> rootViewable;
  for (std::size_t i = 0; i < rootChildren.size(); ++i) {
    rootFacts.push_back(ReceiveFacts(connection, rootChildren[i], childFacts[i], &viewable));
    rootViewable.push_back(viewable);
  }

  if (scan.hasWindowManager) {
    scan.netCloseWindowSupported = ListsAtom(supported.get(), atoms.netCloseWindow);
    scan.order = OrderWithManager(stackingFacts, rootFacts,
                                  FramesOf(connection, root, clients, parents));
  } else {
    std::vector<xcb_window_t> searchInside(rootChildren.size(), XCB_NONE);
    for (std::size_t i = 0; i < rootChildren.size(); ++i) {
      const WindowFacts& facts = rootFacts[i];
      if (facts.alive && !facts.inputOnly && !facts.overrideRedirect && !facts.hasWmState &&
          rootViewable[i]) {
        searchInside[i] = rootChildren[i];
      }
    }
    scan.order = OrderWithoutManager(rootFacts, FindClientsInside(connection, atoms, searchInside));
  }

  // Texts of the windows not read yet: the hidden top-levels, or every window
  // when there is no window manager.
  std::vector<TextCookies> otherTexts(scan.order.size());
  for (std::size_t i = 0; i < scan.order.size(); ++i) {
    if (scan.order[i].managed) continue;
    FollowWindow(connection, scan.order[i].window);
    otherTexts[i] = RequestTexts(connection, atoms, scan.order[i].window);
  }
  std::unordered_map<xcb_window_t, std::size_t> clientIndex;
  for (std::size_t i = 0; i < clients.size(); ++i) clientIndex[clients[i]] = i;
  scan.texts.resize(scan.order.size());
  for (std::size_t i = 0; i < scan.order.size(); ++i) {
    if (scan.order[i].managed) {
      scan.texts[i] = managedTexts[clientIndex.at(scan.order[i].window)];
    } else {
      scan.texts[i] = ReceiveTexts(connection, atoms, otherTexts[i]);
    }
  }
  return scan;
}

}  // namespace platform::x11
