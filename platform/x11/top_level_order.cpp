/*
 * Decides, without talking to the server, which windows count as top-level and in which order to
 * visit them. OrderTopLevels picks a path by the kind of client list. With a list, OrderFromList
 * takes the listed clients top first, as ListedTopFirst arranges them, and then appends root
 * children that frame no listed client. Without one, OrderFromRootChildren walks the root's
 * children top first and swaps each for the client found inside it. Both paths drop ineligible
 * windows and keep only the first occurrence of each window id.
 */
#include "platform/x11/top_level_order.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace platform::x11 {

namespace {

bool Eligible(const WindowFacts& facts) {
  // Window 0 is excluded as well, because it stands for no window in the facts.
  return facts.alive && !facts.inputOnly && !facts.overrideRedirect && facts.window != 0;
}

// The listed clients, topmost first.
std::vector<std::size_t> ListedTopFirst(const DesktopFacts& facts) {
  std::vector<std::size_t> order(facts.clients.size());
  // Both list kinds put the bottom or oldest client first, so the indices are reversed. For
  // example, three clients give 2, 1, 0.
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = order.size() - 1 - i;
  if (facts.list != ClientList::Mapping) return order;
  // A mapping list says nothing about stacking; the frames do. Newest first
  // among clients whose frame is unknown, and below the others.
  std::unordered_map<WindowId, std::size_t> height;
  for (std::size_t i = 0; i < facts.rootChildren.size(); ++i) {
    // Heights start at 1, so 0 can mean "frame not found". rootChildren is bottom first, so a
    // higher index means higher in the stack.
    height[facts.rootChildren[i].window] = i + 1;
  }
  auto heightOf = [&](std::size_t client) -> std::size_t {
    // A client past the end of frameOf counts as unknown, just like a frame of 0.
    if (client >= facts.frameOf.size()) return 0;
    const auto found = height.find(facts.frameOf[client]);
    return found == height.end() ? 0 : found->second;
  };
  // stable_sort keeps newest-first among equal heights. For example, clients A, B, C (oldest
  // first) with frame heights 2, 0 and 1 start as C, B, A and sort to A, C, B.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return heightOf(a) > heightOf(b); });
  return order;
}

std::vector<TopLevel> OrderFromList(const DesktopFacts& facts) {
  std::vector<TopLevel> order;
  std::unordered_set<WindowId> seen;
  for (std::size_t i : ListedTopFirst(facts)) {
    const WindowFacts& client = facts.clients[i];
    // A window listed twice is taken once. It is marked as managed because the manager lists it.
    if (Eligible(client) && seen.insert(client.window).second) order.push_back({client.window, true});
  }
  const std::unordered_set<WindowId> frames(facts.frameOf.begin(), facts.frameOf.end());
  // Walks from the top of the stack. Frames of listed clients are skipped because their clients
  // are already in the order.
  for (auto it = facts.rootChildren.rbegin(); it != facts.rootChildren.rend(); ++it) {
    if (!Eligible(*it) || frames.contains(it->window)) continue;
    if (seen.insert(it->window).second) order.push_back({it->window, false});
  }
  return order;
}

std::vector<TopLevel> OrderFromRootChildren(const DesktopFacts& facts) {
  std::vector<TopLevel> order;
  std::unordered_set<WindowId> seen;
  for (std::size_t i = facts.rootChildren.size(); i-- > 0;) {
    const WindowFacts& child = facts.rootChildren[i];
    if (!Eligible(child)) continue;
    WindowId window = child.window;
    // The client inside replaces the child only when the child has no WM_STATE of its own and a
    // client was actually found. A clientInside shorter than rootChildren leaves the remaining
    // children as they are.
    if (!child.hasWmState && i < facts.clientInside.size() && facts.clientInside[i] != 0) {
      window = facts.clientInside[i];
    }
    // Two root children can lead to the same client; only the first, higher one is kept.
    if (seen.insert(window).second) order.push_back({window, false});
  }
  return order;
}

}  // namespace

std::vector<TopLevel> OrderTopLevels(const DesktopFacts& facts) {
  return facts.list == ClientList::None ? OrderFromRootChildren(facts) : OrderFromList(facts);
}

}  // namespace platform::x11
