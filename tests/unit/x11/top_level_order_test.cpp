/*
 * Checks OrderTopLevels, which takes DesktopFacts (which client list the manager keeps, the
 * clients, their frames, the root children bottom first and the client found inside each child)
 * and returns the top-level windows top first, each marked managed or not. Clients from a list
 * come first in stacking order and are managed; other visitable root children follow unmanaged.
 * Dead, input-only, override-redirect and repeated windows are skipped.
 */
#include "platform/x11/top_level_order.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace platform::x11 {
namespace {

using testing::ElementsAreArray;

// Positional initializers: the helpers differ only in which flags they set, and the cases use them
// as the kinds of window their names give.
WindowFacts Plain(WindowId window) { return {window}; }
WindowFacts WithState(WindowId window) { return {window, true, false, false, true}; }
WindowFacts InputOnly(WindowId window) { return {window, true, true, false, false}; }
WindowFacts Popup(WindowId window) { return {window, true, false, true, false}; }
WindowFacts Dead(WindowId window) { return {window, false, false, false, false}; }

// One desktop and the top-first order expected from it, with a managed flag for each window in
// that order.
struct OrderCase {
  const char* what;
  DesktopFacts facts;
  std::vector<WindowId> expected;
  std::vector<bool> managed;  // per expected window
};

class TopLevelOrder : public testing::TestWithParam<OrderCase> {};

// Both windows and flags must match in full and in order. For the mapping-list case, root children
// 21, 22, 60, 20 read top first give 20, 60, 22, 21; the clients keep that relative order as 20,
// 22, 21, and the unmanaged 60 follows.
TEST_P(TopLevelOrder, VisitsTheExpectedWindows) {
  const auto order = OrderTopLevels(GetParam().facts);
  std::vector<WindowId> windows;
  std::vector<bool> managed;
  for (const TopLevel& top : order) {
    windows.push_back(top.window);
    managed.push_back(top.managed);
  }
  EXPECT_THAT(windows, ElementsAreArray(GetParam().expected));
  EXPECT_THAT(managed, ElementsAreArray(GetParam().managed));
}

// Root children are listed bottom first, as the server answers; frames
// 100-102 hold clients 10-12.
INSTANTIATE_TEST_SUITE_P(
    Desktops, TopLevelOrder,
    testing::Values(
        OrderCase{"stacking list: clients top first, then the other root children top first: a "
                  "never mapped window, a withdrawn one that kept WM_STATE (i3, dwm)",
                  {ClientList::Stacking,
                   {WithState(10), WithState(11), WithState(12)},
                   {100, 101, 102},
                   {Plain(100), Plain(101), Plain(50), Popup(51), InputOnly(52), WithState(53),
                    Dead(54), Plain(102), Plain(55)},
                   {}},
                  {12, 11, 10, 55, 53, 50},
                  {true, true, true, false, false, false}},
        OrderCase{"stacking list: dead, input-only, override-redirect and repeated clients skipped",
                  {ClientList::Stacking,
                   {WithState(10), Dead(11), InputOnly(12), Popup(13), WithState(10)},
                   {},
                   {},
                   {}},
                  {10},
                  {true}},
        OrderCase{"mapping list only (dwm, not reparenting): ordered by the clients' stacking",
                  {ClientList::Mapping,
                   {WithState(20), WithState(21), WithState(22)},
                   {20, 21, 22},
                   {Plain(21), Plain(22), Plain(60), Plain(20)},
                   {}},
                  {20, 22, 21, 60},
                  {true, true, true, false}},
        OrderCase{"mapping list: a client whose frame is unknown goes below, newest first",
                  {ClientList::Mapping,
                   {WithState(30), WithState(31), WithState(32)},
                   {0, 130, 0},
                   {Plain(130)},
                   {}},
                  {31, 32, 30},
                  {true, true, true}},
        OrderCase{"no list (twm, no manager): root children top first, each replaced by the client "
                  "inside; a child with WM_STATE stands for itself",
                  {ClientList::None,
                   {},
                   {},
                   {Plain(1), WithState(2), Plain(3), Popup(4), InputOnly(5), Plain(6), Dead(7)},
                   {0, 99, 30, 0, 0, 0, 0}},
                  {6, 30, 2, 1},
                  {false, false, false, false}},
        OrderCase{"no list: the same client found twice is listed once",
                  {ClientList::None, {}, {}, {Plain(1), Plain(2)}, {40, 40}},
                  {40},
                  {false}}),
    [](const testing::TestParamInfo<OrderCase>& info) {
      // Cases are named by index, as their long descriptions hold characters that test names do
      // not allow.
      return "Case" + std::to_string(info.index);
    });

}  // namespace
}  // namespace platform::x11
