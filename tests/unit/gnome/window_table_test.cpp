/*
 * Tests WindowTable, which turns GNOME window ids into handles from their own range, keeps windows
 * in a lookup order driven by Replace, Opened, Focused and Closed, and finds them by whole folded
 * class and title. Windows of the table's own pid are listed but never found or closable, and
 * NativeOnly leaves out windows with an X11 id. The fixture wraps Find so a missing optional
 * becomes a null pointer, meaning any value for that side.
 */
#include "platform/gnome/window_table.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace platform::gnome {
namespace {

constexpr std::uint32_t kOwnPid = 4242;

// Defaults give pid 100, another program's, and x11Window 0, a native window.
WindowFacts Facts(std::uint64_t id, std::string wmClass, std::string title, std::uint32_t pid = 100,
                  std::uint32_t x11Window = 0) {
  return {id, std::move(wmClass), std::move(title), pid, x11Window};
}

class WindowTableTest : public ::testing::Test {
 protected:
  Handle Find(std::optional<std::string> wmClass, std::optional<std::string> title,
              Reach reach = Reach::All) const {
    // A null pointer leaves that side unchecked; an empty string still has to match an empty text.
    return table_.Find(wmClass ? &*wmClass : nullptr, title ? &*title : nullptr, reach);
  }
  // Returns the handle the table gave the id, or 0 if it gave none.
  Handle Opened(const WindowFacts& facts) {
    table_.Opened(facts);
    return table_.HandleOf(facts.id);
  }

  WindowTable table_{kOwnPid};
};

// Queries come folded (the callers fold), facts as GNOME sent them.
TEST_F(WindowTableTest, FindMatchesWholeFoldedTextsOnEitherOrBothSides) {
  const Handle editor = Opened(Facts(1, "org.gnome.TextEditor", "Notes - Text Editor"));
  const Handle xterm = Opened(Facts(2, "XTerm", "~/src", 100, 0x1a00004));
  const Handle chinese = Opened(Facts(3, "zh.app", "记事本 - 无标题"));
  const Handle untitled = Opened(Facts(4, "", ""));
  struct Case {
    std::optional<std::string> wmClass;
    std::optional<std::string> title;
    Handle expected;
  };
  // A match needs one window to equal both given sides whole: "xterm" with the editor's title is 0
  // because no single window has both. Case 10 shows Find folds nothing itself.
  const Case cases[] = {
      {"org.gnome.texteditor", std::nullopt, editor},
      {std::nullopt, "notes - text editor", editor},
      {"org.gnome.texteditor", "notes - text editor", editor},
      {"xterm", "~/src", xterm},
      {"xterm", "notes - text editor", 0},  // both sides must match one window
      {"org.gnome", std::nullopt, 0},       // whole string only
      {std::nullopt, "~/sr", 0},
      {std::nullopt, "记事本 - 无标题", chinese},
      {"zh.app", "记事本", 0},
      {"XTERM", std::nullopt, 0},  // an unfolded query is no match
      {"", std::nullopt, untitled},
      {std::nullopt, std::nullopt, 0},  // two wildcards find nothing
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Find(c.wmClass, c.title), c.expected)
        << "class " << c.wmClass.value_or("*") << ", title " << c.title.value_or("*");
  }
}

TEST_F(WindowTableTest, LookupOrderIsStackingThenOpenedOrFocused) {
  // The list comes topmost first.
  table_.Replace({Facts(10, "term", "a"), Facts(11, "term", "b"), Facts(12, "term", "c")});
  const std::string term = "term";
  EXPECT_EQ(table_.Find(&term, nullptr), table_.HandleOf(10));
  table_.Focused(12);
  // Focus moves 12 to the front: order 12, 10, 11.
  EXPECT_EQ(table_.Find(&term, nullptr), table_.HandleOf(12));
  table_.Opened(Facts(13, "term", "d"));
  EXPECT_EQ(table_.Find(&term, nullptr), table_.HandleOf(13));
  table_.Closed(13);
  EXPECT_EQ(table_.Find(&term, nullptr), table_.HandleOf(12));
  std::vector<std::uint64_t> order;
  for (const Window* window : table_.InOrder()) order.push_back(window->facts.id);
  EXPECT_EQ(order, (std::vector<std::uint64_t>{12, 10, 11}));
}

TEST_F(WindowTableTest, OwnProcessIsListedButNeverFoundNorClosable) {
  const Handle own = Opened(Facts(1, "Quillfen", "Quillfen V1.00", kOwnPid, 0x400000));
  const Handle other = Opened(Facts(2, "Quillfen", "Quillfen V1.00", kOwnPid + 1, 0x600000));
  // Own window is first in order, yet Find skips it and returns the other process's window with
  // the same texts.
  table_.Focused(1);  // ours on top: still the other one is found
  EXPECT_EQ(Find("quillfen", std::nullopt), other);
  EXPECT_EQ(Find(std::nullopt, "quillfen v1.00"), other);
  table_.Closed(2);
  EXPECT_EQ(Find("quillfen", "quillfen v1.00"), 0);
  ASSERT_NE(table_.Lookup(own), nullptr);  // the picker still shows it
  EXPECT_TRUE(table_.Lookup(own)->ownProcess);
  EXPECT_FALSE(table_.Closable(own));
  // A pid GNOME could not tell is nobody's in particular.
  const Handle unknown = Opened(Facts(3, "Quillfen", "x", 0));
  EXPECT_TRUE(table_.Closable(unknown));
  EXPECT_FALSE(table_.Closable(0));
}

TEST_F(WindowTableTest, NativeOnlyLeavesXWaylandWindowsOut) {
  const Handle xwayland = Opened(Facts(1, "Gimp", "GIMP", 100, 0x800002));
  const Handle native = Opened(Facts(2, "Gimp", "GIMP", 101, 0));
  // The XWayland window is on top, so Reach::All finds it first, while NativeOnly skips it for the
  // window with x11Window 0.
  table_.Focused(1);
  EXPECT_EQ(Find("gimp", std::nullopt), xwayland);
  EXPECT_EQ(Find("gimp", std::nullopt, Reach::NativeOnly), native);
  table_.Closed(2);
  // Only the XWayland window is left, and NativeOnly does not find it.
  EXPECT_EQ(Find("gimp", "gimp", Reach::NativeOnly), 0);
}

TEST_F(WindowTableTest, HandlesStartInTheirOwnRangeAndAreNeverReused) {
  const Handle first = Opened(Facts(1, "a", "a"));
  // The first handle is the start of the GNOME range, outside the Wayland range and not an X
  // handle.
  EXPECT_EQ(first, kGnomeHandles.first);
  EXPECT_FALSE(kWaylandHandles.Contains(first));
  EXPECT_FALSE(IsXHandle(first));
  table_.Closed(1);
  EXPECT_EQ(table_.Lookup(first), nullptr);
  EXPECT_EQ(Find("a", std::nullopt), 0);
  // The same id again (a shell that reuses ids after a restart): a new handle.
  const Handle again = Opened(Facts(1, "a", "a"));
  // Handles only grow; the closed number stays dead.
  EXPECT_GT(again, first);
  EXPECT_EQ(table_.Lookup(first), nullptr);
}

TEST(WindowTableRangeTest, ARangeUsedUpListsNoMoreWindows) {
  // A range of exactly two handles: windows 1 and 2 take them, window 3 gets 0 and is not listed.
  WindowTable table(kOwnPid, {kGnomeHandles.last - 1, kGnomeHandles.last});
  table.Replace({Facts(1, "a", "one"), Facts(2, "a", "two"), Facts(3, "a", "three")});
  EXPECT_EQ(table.HandleOf(1), kGnomeHandles.last - 1);
  EXPECT_EQ(table.HandleOf(2), kGnomeHandles.last);
  EXPECT_EQ(table.HandleOf(3), 0);
  table.Closed(1);
  table.Opened(Facts(4, "a", "four"));
  // Closing window 1 does not return its number; window 4 finds the range used up, and only window
  // 2 remains listed.
  EXPECT_EQ(table.HandleOf(4), 0);  // never a number handed out before
  EXPECT_EQ(table.size(), 1u);
}

// The picker's fallback: the window focused after a moment, when it is a
// native window of another program.
TEST_F(WindowTableTest, NativeFocusedSinceNamesOnlyANativeWindowOfAnotherProgram) {
  const Handle native = Opened(Facts(1, "org.example.App", "App"));
  Opened(Facts(2, "XTerm", "xterm", 100, 0x400001));
  Opened(Facts(3, "Quillfen", "Quillfen V1.00", kOwnPid, 0x600002));
  // The current focus serial; only focus changes after it count.
  const std::uint64_t mark = table_.LastFocus().serial;
  EXPECT_EQ(table_.NativeFocusedSince(mark), 0);  // nothing focused since
  table_.Focused(2);
  // Focusing window 2 still returns 0 because it has an X11 id, and focusing window 3 does too
  // because it has kOwnPid.
  EXPECT_EQ(table_.NativeFocusedSince(mark), 0);  // XWayland: X11 picks it
  table_.Focused(3);
  EXPECT_EQ(table_.NativeFocusedSince(mark), 0);  // Quillfen itself
  table_.Focused(1);
  EXPECT_EQ(table_.NativeFocusedSince(mark), native);
  // Marked at the latest focus, nothing has been focused since.
  EXPECT_EQ(table_.NativeFocusedSince(table_.LastFocus().serial), 0);
  table_.Focused(99);  // an id not listed changes nothing
  EXPECT_EQ(table_.NativeFocusedSince(mark), native);
  // Once the focused native window closes, there is nothing to name.
  table_.Closed(1);
  EXPECT_EQ(table_.NativeFocusedSince(mark), 0);
}

TEST_F(WindowTableTest, ReplaceKeepsHandlesOfWindowsStillThereAndDropsTheRest) {
  table_.Replace({Facts(1, "a", "one"), Facts(2, "b", "two"), Facts(3, "c", "three")});
  const Handle one = table_.HandleOf(1);
  const Handle three = table_.HandleOf(3);
  // Ids 1 and 3 keep their handles, id 2 drops out, and id 4 is added; texts of kept windows take
  // the new values.
  table_.Replace({Facts(3, "c", "three renamed"), Facts(4, "d", "four"), Facts(1, "a", "one")});
  EXPECT_EQ(table_.HandleOf(1), one);
  EXPECT_EQ(table_.HandleOf(3), three);
  EXPECT_EQ(table_.HandleOf(2), 0);
  EXPECT_EQ(table_.size(), 3u);
  EXPECT_EQ(Find(std::nullopt, "three"), 0);
  EXPECT_EQ(Find(std::nullopt, "three renamed"), three);
  EXPECT_EQ(Find("b", std::nullopt), 0);
}

TEST_F(WindowTableTest, ChangedTextsAreFoundByTheirNewValueOnly) {
  const Handle handle = Opened(Facts(1, "org.example.Old", "Before"));
  table_.Changed(1, "org.example.New", "After");
  EXPECT_EQ(Find(std::nullopt, "before"), 0);
  EXPECT_EQ(Find("org.example.old", std::nullopt), 0);
  EXPECT_EQ(Find("org.example.new", "after"), handle);
  // WindowOpened for an id already listed (the list crossed the signal):
  // texts follow, the handle stays.
  table_.Opened(Facts(1, "org.example.New", "Again"));
  EXPECT_EQ(Find(std::nullopt, "again"), handle);
  table_.Changed(99, "ghost", "ghost");  // unknown ids change nothing
  EXPECT_EQ(table_.size(), 1u);
}

// TakeNews reports and clears the flag. Repeating a list, focusing, or a Changed with identical
// texts sets nothing; a window opened sets it even if closed before the take; a close alone does
// not.
TEST_F(WindowTableTest, NewsIsAWindowListedOrItsClassOrTitleChanged) {
  EXPECT_FALSE(table_.TakeNews());
  table_.Replace({Facts(1, "a", "one")});
  EXPECT_TRUE(table_.TakeNews());
  EXPECT_FALSE(table_.TakeNews());
  table_.Replace({Facts(1, "a", "one")});  // the same list again
  table_.Focused(1);
  table_.Changed(1, "a", "one");
  EXPECT_FALSE(table_.TakeNews());
  table_.Changed(1, "a", "one!");
  EXPECT_TRUE(table_.TakeNews());
  table_.Opened(Facts(2, "b", "two"));
  table_.Closed(2);
  EXPECT_TRUE(table_.TakeNews());
  table_.Closed(1);
  EXPECT_FALSE(table_.TakeNews());  // a window gone matches nothing new
}

}  // namespace
}  // namespace platform::gnome
