#include "platform/x11/top_level_order.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace platform::x11 {
namespace {

using testing::ElementsAre;

WindowFacts Plain(WindowId window) { return {window}; }
WindowFacts WithState(WindowId window) { return {window, true, false, false, true}; }
WindowFacts InputOnly(WindowId window) { return {window, true, true, false, false}; }
WindowFacts Popup(WindowId window) { return {window, true, false, true, false}; }
WindowFacts Dead(WindowId window) { return {window, false, false, false, false}; }

std::vector<WindowId> Windows(const std::vector<TopLevel>& order) {
  std::vector<WindowId> windows;
  for (const TopLevel& top : order) windows.push_back(top.window);
  return windows;
}

TEST(OrderWithManager, ClientsTopFirstThenHiddenTopLevels) {
  // Stacking property: bottom first. Root children: two frames, a never
  // mapped window, a menu, an input-only leader, a withdrawn window that
  // still has WM_STATE, and a window that died mid-scan.
  const std::vector<WindowFacts> stacking{WithState(10), WithState(11), WithState(12)};
  const std::vector<WindowFacts> rootChildren{Plain(100), Plain(101), Plain(50),   Popup(51),
                                              InputOnly(52), WithState(53), Dead(54), Plain(55)};
  const auto order = OrderWithManager(stacking, rootChildren, {100, 101});
  EXPECT_THAT(Windows(order), ElementsAre(12, 11, 10, 55, 50));
  EXPECT_TRUE(order[0].managed);
  EXPECT_FALSE(order[3].managed);
}

TEST(OrderWithManager, SkipsClientsThatCannotBeTargets) {
  const std::vector<WindowFacts> stacking{WithState(10), Dead(11), InputOnly(12), Popup(13),
                                          WithState(10)};
  EXPECT_THAT(Windows(OrderWithManager(stacking, {}, {})), ElementsAre(10));
}

TEST(OrderWithManager, AClientThatIsItsOwnRootChildIsListedOnce) {
  // A non-reparenting manager: clients are root children themselves.
  const std::vector<WindowFacts> stacking{WithState(20)};
  const std::vector<WindowFacts> rootChildren{Plain(20), Plain(21)};
  EXPECT_THAT(Windows(OrderWithManager(stacking, rootChildren, {})), ElementsAre(20, 21));
}

TEST(OrderWithoutManager, RootChildrenTopFirstReplacedByTheirClients) {
  const std::vector<WindowFacts> rootChildren{Plain(1), WithState(2), Plain(3), Popup(4),
                                              InputOnly(5), Plain(6)};
  // Child 3 holds client 30; child 2 has WM_STATE itself, so what was found
  // inside it does not count.
  const std::vector<WindowId> clientOf{0, 99, 30, 0, 0, 0};
  EXPECT_THAT(Windows(OrderWithoutManager(rootChildren, clientOf)), ElementsAre(6, 30, 2, 1));
}

}  // namespace
}  // namespace platform::x11
