#include "platform/x11/top_level_order.h"

namespace platform::x11 {

namespace {

bool Eligible(const WindowFacts& facts) {
  return facts.alive && !facts.inputOnly && !facts.overrideRedirect && facts.window != 0;
}

}  // namespace

std::vector<TopLevel> OrderWithManager(const std::vector<WindowFacts>& stackingBottomFirst,
                                       const std::vector<WindowFacts>& rootChildrenBottomFirst,
                                       const std::unordered_set<WindowId>& frames) {
  std::vector<TopLevel> order;
  std::unordered_set<WindowId> seen;
  for (auto it = stackingBottomFirst.rbegin(); it != stackingBottomFirst.rend(); ++it) {
    if (Eligible(*it) && seen.insert(it->window).second) order.push_back({it->window, true});
  }
  for (auto it = rootChildrenBottomFirst.rbegin(); it != rootChildrenBottomFirst.rend(); ++it) {
    if (!Eligible(*it) || it->hasWmState || frames.contains(it->window)) continue;
    if (seen.insert(it->window).second) order.push_back({it->window, false});
  }
  return order;
}

std::vector<TopLevel> OrderWithoutManager(const std::vector<WindowFacts>& rootChildrenBottomFirst,
                                          const std::vector<WindowId>& clientOf) {
  std::vector<TopLevel> order;
  std::unordered_set<WindowId> seen;
  for (std::size_t i = rootChildrenBottomFirst.size(); i-- > 0;) {
    const WindowFacts& child = rootChildrenBottomFirst[i];
    if (!Eligible(child)) continue;
    WindowId window = child.window;
    if (!child.hasWmState && i < clientOf.size() && clientOf[i] != 0) window = clientOf[i];
    if (seen.insert(window).second) order.push_back({window, false});
  }
  return order;
}

}  // namespace platform::x11
