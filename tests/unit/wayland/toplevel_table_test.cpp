#include "platform/wayland/toplevel_table.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

namespace platform::wayland {
namespace {

constexpr std::uint32_t kOwnPid = 4242;

ToplevelFacts Facts(std::string appId, std::string title, std::uint32_t pid = 0, bool activated = false) {
  ToplevelFacts facts;
  facts.appId = std::move(appId);
  facts.title = std::move(title);
  facts.pid = pid;
  facts.activated = activated;
  return facts;
}

class ToplevelTableTest : public ::testing::Test {
 protected:
  Handle Listed(const ToplevelFacts& facts) {
    const Handle handle = table_.Add();
    table_.Publish(handle, facts);
    return handle;
  }

  Handle Find(std::optional<std::string> appId, std::optional<std::string> title) const {
    return table_.Find(appId ? &*appId : nullptr, title ? &*title : nullptr);
  }

  ToplevelTable table_{kOwnPid};
};

// Queries are folded already (the callers fold), the facts are as the
// compositor sent them.
TEST_F(ToplevelTableTest, FindMatchesWholeFoldedTextsOnEitherOrBothSides) {
  const Handle editor = Listed(Facts("org.gnome.TextEditor", "Notes - Text Editor"));
  const Handle terminal = Listed(Facts("foot", "~/src"));
  const Handle chinese = Listed(Facts("zh.app", "记事本 - 无标题"));
  const Handle empty = Listed(Facts("", ""));
  struct Case {
    std::optional<std::string> appId;
    std::optional<std::string> title;
    Handle expected;
  };
  const Case cases[] = {
      {"org.gnome.texteditor", std::nullopt, editor},
      {std::nullopt, "notes - text editor", editor},
      {"org.gnome.texteditor", "notes - text editor", editor},
      {"foot", "~/src", terminal},
      {"foot", "notes - text editor", 0},  // both sides must match one window
      {"org.gnome", std::nullopt, 0},      // whole string only
      {std::nullopt, "~/sr", 0},
      {std::nullopt, "记事本 - 无标题", chinese},
      {"zh.app", "记事本", 0},
      {"FOOT", std::nullopt, 0},  // queries arrive folded: an unfolded one is no match
      {std::nullopt, std::nullopt, 0},
      {"", std::nullopt, empty},  // an empty app_id is a value, not a wildcard
      {std::nullopt, "", empty},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Find(c.appId, c.title), c.expected)
        << "app_id " << c.appId.value_or("(any)") << ", title " << c.title.value_or("(any)");
  }
}

TEST_F(ToplevelTableTest, HandlesStartAbove2To30AndAreNeverReused) {
  const Handle first = Listed(Facts("a", "one"));
  EXPECT_EQ(first, kFirstHandle);
  table_.Remove(first);
  const Handle second = Listed(Facts("a", "one"));
  EXPECT_EQ(second, kFirstHandle + 1);
  EXPECT_EQ(table_.Lookup(first), nullptr);
  EXPECT_FALSE(table_.Closable(first));
  table_.Clear();
  EXPECT_EQ(table_.Add(), kFirstHandle + 2);
}

TEST_F(ToplevelTableTest, AnnouncedToplevelIsListedOnlyFromItsFirstBatch) {
  const Handle handle = table_.Add();
  EXPECT_EQ(table_.Lookup(handle), nullptr);
  EXPECT_EQ(table_.size(), 0u);
  EXPECT_EQ(Find("a", std::nullopt), 0);
  EXPECT_FALSE(table_.Closable(handle));
  table_.Publish(handle, Facts("a", "t"));
  ASSERT_NE(table_.Lookup(handle), nullptr);
  EXPECT_EQ(table_.size(), 1u);
  EXPECT_EQ(Find("a", std::nullopt), handle);
  table_.Remove(handle);
  EXPECT_EQ(table_.size(), 0u);
  EXPECT_EQ(Find("a", std::nullopt), 0);
}

TEST_F(ToplevelTableTest, LookupOrderIsMostRecentlyActivatedOrListedFirst) {
  const Handle older = Listed(Facts("same", "first"));
  const Handle newer = Listed(Facts("same", "second"));
  EXPECT_EQ(Find("same", std::nullopt), newer);

  table_.Publish(older, Facts("same", "first", 0, /*activated=*/true));
  EXPECT_EQ(Find("same", std::nullopt), older);
  EXPECT_EQ(table_.LastActivation().handle, older);

  // Staying activated through another batch does not move it again.
  const Handle third = Listed(Facts("same", "third"));
  table_.Publish(older, Facts("same", "first (edited)", 0, true));
  EXPECT_EQ(Find("same", std::nullopt), third);

  table_.Publish(older, Facts("same", "first (edited)", 0, false));
  table_.Publish(newer, Facts("same", "second", 0, true));
  std::vector<Handle> order;
  for (const Toplevel* toplevel : table_.InOrder()) order.push_back(toplevel->handle);
  EXPECT_EQ(order, (std::vector<Handle>{newer, third, older}));
}

TEST_F(ToplevelTableTest, ActivationSerialGrowsWithEachActivation) {
  const Handle a = Listed(Facts("a", "a"));
  const Handle b = Listed(Facts("b", "b"));
  EXPECT_EQ(table_.LastActivation().handle, 0);
  table_.Publish(a, Facts("a", "a", 0, true));
  const Activation first = table_.LastActivation();
  table_.Publish(a, Facts("a", "a", 0, false));
  table_.Publish(b, Facts("b", "b", 0, true));
  const Activation second = table_.LastActivation();
  EXPECT_EQ(first.handle, a);
  EXPECT_EQ(second.handle, b);
  EXPECT_GT(second.serial, first.serial);
  // Re-activating the same toplevel is a new activation.
  table_.Publish(b, Facts("b", "b", 0, false));
  table_.Publish(b, Facts("b", "b", 0, true));
  EXPECT_GT(table_.LastActivation().serial, second.serial);
  // A toplevel that is activated when it is first listed counts too.
  const Handle c = Listed(Facts("c", "c", 0, true));
  EXPECT_EQ(table_.LastActivation().handle, c);
}

TEST_F(ToplevelTableTest, TitleAndAppIdChangesMoveTheIndex) {
  const Handle handle = Listed(Facts("old.app", "Old title"));
  table_.Publish(handle, Facts("new.app", "New title"));
  EXPECT_EQ(Find("old.app", std::nullopt), 0);
  EXPECT_EQ(Find(std::nullopt, "old title"), 0);
  EXPECT_EQ(Find("new.app", "new title"), handle);
  EXPECT_EQ(table_.Lookup(handle)->facts.title, "New title");
}

TEST_F(ToplevelTableTest, OwnProcessIsListedButNeverFoundNorClosable) {
  const Handle own = Listed(Facts("quillfen", "Quillfen V1.00", kOwnPid));
  const Handle other = Listed(Facts("quillfen", "Quillfen V1.00", kOwnPid + 1));
  EXPECT_TRUE(table_.Lookup(own)->ownProcess);
  EXPECT_FALSE(table_.Closable(own));
  EXPECT_TRUE(table_.Closable(other));
  table_.Remove(other);
  EXPECT_EQ(Find("quillfen", std::nullopt), 0);
  // The pid may come after the window was listed (Plasma sends it apart).
  const Handle late = Listed(Facts("x", "y"));
  table_.Publish(late, Facts("x", "y", kOwnPid));
  EXPECT_EQ(Find("x", std::nullopt), 0);
}

TEST_F(ToplevelTableTest, MirrorsOfXWindowsAreLeftToTheX11Backend) {
  const Handle mirror = Listed(Facts("XTerm", "Shell"));
  const Handle native = Listed(Facts("org.example.Native", "Shell"));
  table_.SetXIdentities({{"xterm", "shell"}, {"quillfen", "quillfen v1.00"}});
  EXPECT_TRUE(table_.Lookup(mirror)->mirrorsX);
  EXPECT_FALSE(table_.Closable(mirror));
  EXPECT_EQ(Find("xterm", std::nullopt), 0);
  EXPECT_EQ(Find(std::nullopt, "shell"), native);

  // Quillfen's own XWayland window, listed after the identities were given.
  const Handle own = Listed(Facts("Quillfen", "Quillfen V1.00"));
  EXPECT_FALSE(table_.Closable(own));

  // A title change out of the X identity makes it a native match again, and
  // back into it hides it once more.
  table_.Publish(mirror, Facts("XTerm", "Other"));
  EXPECT_EQ(Find("xterm", std::nullopt), mirror);
  table_.Publish(mirror, Facts("XTerm", "Shell"));
  EXPECT_EQ(Find("xterm", std::nullopt), 0);

  // The X window gone: its twin is a native window like any other.
  table_.SetXIdentities({});
  EXPECT_EQ(Find("xterm", "shell"), mirror);
  EXPECT_TRUE(table_.Closable(own));
}

TEST_F(ToplevelTableTest, NewsIsAnAppearanceOrATextChangeOnly) {
  const Handle handle = table_.Add();
  EXPECT_FALSE(table_.TakeNews());  // announced, not yet listed
  table_.Publish(handle, Facts("a", "t"));
  EXPECT_TRUE(table_.TakeNews());
  EXPECT_FALSE(table_.TakeNews());
  table_.Publish(handle, Facts("a", "t", 0, true));  // state only
  EXPECT_FALSE(table_.TakeNews());
  table_.Publish(handle, Facts("a", "t2", 0, true));
  EXPECT_TRUE(table_.TakeNews());
  table_.Publish(handle, Facts("a2", "t2", 0, true));
  EXPECT_TRUE(table_.TakeNews());
  table_.Remove(handle);
  EXPECT_FALSE(table_.TakeNews());
}

// The picker's wait after a release over a native window on wlroots: the
// next activation, when it is one that may be closed.
TEST_F(ToplevelTableTest, ActivatedSinceTakesOnlyLaterActivationsOfClosableToplevels) {
  const Handle target = Listed(Facts("org.example.Target", "Target"));
  const Handle own = Listed(Facts("org.example.Own", "Own", kOwnPid));
  const Handle mirror = Listed(Facts("XTerm", "Shell"));
  table_.SetXIdentities({{"xterm", "shell"}});
  table_.Publish(target, Facts("org.example.Target", "Target", 0, true));
  const std::uint64_t mark = table_.LastActivation().serial;
  EXPECT_EQ(table_.ActivatedSince(mark), 0);  // activated before the mark
  table_.Publish(own, Facts("org.example.Own", "Own", kOwnPid, true));
  EXPECT_EQ(table_.ActivatedSince(mark), 0);
  table_.Publish(mirror, Facts("XTerm", "Shell", 0, true));
  EXPECT_EQ(table_.ActivatedSince(mark), 0);
  table_.Publish(target, Facts("org.example.Target", "Target", 0, false));
  table_.Publish(target, Facts("org.example.Target", "Target", 0, true));
  EXPECT_EQ(table_.ActivatedSince(mark), target);
  table_.Remove(target);  // gone before the picker looked
  EXPECT_EQ(table_.ActivatedSince(mark), 0);
}

ToplevelFacts Placed(std::string appId, int x, int y, int width, int height, bool minimized = false) {
  ToplevelFacts facts = Facts(std::move(appId), "t");
  facts.hasGeometry = true;
  facts.x = x;
  facts.y = y;
  facts.width = width;
  facts.height = height;
  facts.minimized = minimized;
  return facts;
}

struct PointCase {
  const char* what;
  int x;
  int y;
  const char* expected;  // app_id of the toplevel found, "" for none
};

class TopmostAtTest : public ToplevelTableTest, public ::testing::WithParamInterface<PointCase> {};

// Three windows: `low` under `high` where they overlap, `hidden` minimized
// over both, `nowhere` without geometry; the stacking order names `low`
// above `late`, which was listed later.
TEST_P(TopmostAtTest, TheTopmostVisibleToplevelWhoseGeometryHoldsThePoint) {
  const Handle low = Listed(Placed("low", 0, 0, 100, 100));
  const Handle high = Listed(Placed("high", 50, 50, 100, 100));
  const Handle hidden = Listed(Placed("hidden", 0, 0, 400, 400, /*minimized=*/true));
  Listed(Facts("nowhere", "t"));
  const Handle late = Listed(Placed("late", 200, 200, 50, 50));
  const Handle under = Listed(Placed("under", 200, 200, 50, 50));
  table_.SetStackingOrder({under, low, hidden, high, late});
  const Toplevel* found = table_.TopmostAt(GetParam().x, GetParam().y);
  EXPECT_EQ(found != nullptr ? found->facts.appId : "", GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Points, TopmostAtTest,
    ::testing::Values(PointCase{"only the lower one", 10, 10, "low"}, PointCase{"overlap", 60, 60, "high"},
                      PointCase{"right and bottom edges are outside", 150, 150, ""},
                      PointCase{"left and top edges are inside", 50, 50, "high"},
                      PointCase{"a minimized window is not there", 300, 300, ""},
                      PointCase{"stacking beats listing order", 210, 210, "late"},
                      PointCase{"negative coordinates", -1, 10, ""}),
    [](const auto& info) {
      std::string name = info.param.what;
      for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

TEST_F(ToplevelTableTest, WithoutStackingOrderTheMostRecentlyActivatedIsOnTop) {
  const Handle first = Listed(Placed("first", 0, 0, 100, 100));
  const Handle second = Listed(Placed("second", 0, 0, 100, 100));
  EXPECT_EQ(table_.TopmostAt(5, 5)->handle, second);
  ToplevelFacts activated = Placed("first", 0, 0, 100, 100);
  activated.activated = true;
  table_.Publish(first, activated);
  EXPECT_EQ(table_.TopmostAt(5, 5)->handle, first);
  // Own and mirror windows are there too: the caller asks X11 about them.
  table_.SetXIdentities({{"first", "t"}});
  ASSERT_NE(table_.TopmostAt(5, 5), nullptr);
  EXPECT_TRUE(table_.TopmostAt(5, 5)->mirrorsX);
}

// A source runs out of numbers at the end of its range, never into the next
// source's.
TEST(ToplevelTableRange, HandlesStayWithinTheRange) {
  ToplevelTable table(1, HandleRange{kGnomeHandles.first - 2, kGnomeHandles.first - 1});
  EXPECT_EQ(table.Add(), kGnomeHandles.first - 2);
  EXPECT_EQ(table.Add(), kGnomeHandles.first - 1);
  EXPECT_EQ(table.Add(), 0);
  EXPECT_EQ(table.Add(), 0);
}

TEST_F(ToplevelTableTest, EventsForUnknownHandlesChangeNothing) {
  table_.Publish(kFirstHandle + 77, Facts("ghost", "ghost"));
  table_.Remove(kFirstHandle + 78);
  EXPECT_EQ(table_.size(), 0u);
  EXPECT_EQ(Find("ghost", std::nullopt), 0);
  EXPECT_FALSE(table_.TakeNews());
}

}  // namespace
}  // namespace platform::wayland
