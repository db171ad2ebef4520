#include "rules/rule_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/code_page.h"
#include "settings/executable_folder.h"
#include "tests/unit/support/temp_folder.h"

namespace {

using testing_support::ReadBytes;
using testing_support::TempFolder;
using testing_support::WriteBytes;

std::vector<std::string> Walk(settings::cInifile& Settings) {
  std::vector<std::string> seen;
  rules::WalkRules(Settings, [&](const rules::CloseRule& rule) {
    seen.push_back(rule.className + "|" + rule.windowTitle);
    return true;
  });
  return seen;
}

class RuleStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { rules::OpenRuleStore(Settings, fileName); }
  void TearDown() override { settings::OverrideAnsiCodePage(0); }

  TempFolder folder;
  std::string fileName = folder.File("config.ini");
  settings::cInifile Settings;
};

TEST(RuleFileNameTest, IsConfigIniBesideTheExecutable) {
  const std::string name = rules::RuleFileName();
  const std::string expected =
      settings::ExecutableFolder() + settings::PathSeparator() + "config.ini";
  EXPECT_EQ(name, expected);
}

TEST(SplitRuleTest, Fields) {
  struct Case {
    const char* value;
    const char* className;
    const char* title;
  };
  const Case cases[] = {
      {"Notepad,", "Notepad", ""},
      {",Untitled", "", "Untitled"},
      {"A,B", "A", "B"},
      {",", "", ""},
      // Only the text before the title's own comma counts as the title.
      {"A,Hello, world", "A", "Hello"},
      // A comma inside the class name pushes the entered title out.
      {"Cl,ass,Title", "Cl", "ass"},
      // No comma: a hand edit such as 0=Notepad, or a class name that filled
      // the whole read, is a class-only rule.
      {"Notepad", "Notepad", ""},
  };
  for (const auto& c : cases) {
    const rules::CloseRule rule = rules::SplitRule(c.value);
    EXPECT_EQ(rule.className, c.className) << c.value;
    EXPECT_EQ(rule.windowTitle, c.title) << c.value;
  }
}

TEST_F(RuleStoreTest, OpenSetsPathAndSectionAndReadsNothing) {
  EXPECT_EQ(Settings.Path(), fileName);
  EXPECT_EQ(Settings.Section(), "Quillfen");
  EXPECT_FALSE(std::filesystem::exists(fileName));
  EXPECT_TRUE(Walk(Settings).empty());
}

TEST_F(RuleStoreTest, FirstAppendCreatesFileAndSection) {
  rules::AppendRule(Settings, "Notepad", "");
  EXPECT_TRUE(Settings.Success());
  EXPECT_EQ(ReadBytes(fileName), "[Quillfen]\r\n0=Notepad,\r\n");
}

TEST_F(RuleStoreTest, AppendFillsTheFirstGapAndTheWalkStopsThere) {
  WriteBytes(fileName, "[Quillfen]\r\n0=A,\r\n1=,B\r\n3=C,D\r\n");
  EXPECT_EQ(Walk(Settings), (std::vector<std::string>{"A|", "|B"}));
  rules::AppendRule(Settings, "E", "F");
  EXPECT_EQ(Walk(Settings), (std::vector<std::string>{"A|", "|B", "E|F", "C|D"}));
  EXPECT_EQ(rules::ReadSlot(Settings, 2), "E,F");
}

TEST_F(RuleStoreTest, RuleThatWouldReadBackAsACommaIsNotStored) {
  // Both boxes blank (Enter right after start-up), or a blank class and a
  // title that starts with a comma: either would stop every later rule.
  const rules::CloseRule refused[] = {{"", ""}, {"", ",tail"}};
  for (const auto& rule : refused) {
    rules::AppendRule(Settings, rule.className, rule.windowTitle);
    EXPECT_FALSE(std::filesystem::exists(fileName)) << "\"" << rule.windowTitle << "\"";
  }
  rules::AppendRule(Settings, "A", "");
  EXPECT_EQ(rules::ReadSlot(Settings, 0), "A,");
}

TEST_F(RuleStoreTest, CommaWrittenByHandStaysAndRulesGoAfterIt) {
  // It still ends the sweep there: a feature for people who edit the file.
  WriteBytes(fileName, "[Quillfen]\r\n0=,\r\n");
  rules::AppendRule(Settings, "A", "");
  EXPECT_EQ(ReadBytes(fileName), "[Quillfen]\r\n0=,\r\n1=A,\r\n");
  EXPECT_EQ(Walk(Settings), (std::vector<std::string>{"|", "A|"}));
}

TEST_F(RuleStoreTest, TitleWithCommasIsStoredUnchanged) {
  rules::AppendRule(Settings, "Cls", "Hello, world, again");
  EXPECT_EQ(rules::ReadSlot(Settings, 0), "Cls,Hello, world, again");
  EXPECT_EQ(Walk(Settings), (std::vector<std::string>{"Cls|Hello"}));
}

TEST_F(RuleStoreTest, SameRuleTwiceFillsTwoSlots) {
  rules::AppendRule(Settings, "A", "B");
  rules::AppendRule(Settings, "A", "B");
  EXPECT_EQ(Walk(Settings), (std::vector<std::string>{"A|B", "A|B"}));
}

TEST_F(RuleStoreTest, FullListStoresNothing) {
  std::string full = "[Quillfen]\r\n";
  for (int slot = 0; slot < rules::kSlotCount; ++slot) {
    full += std::to_string(slot) + "=C" + std::to_string(slot) + ",\r\n";
  }
  WriteBytes(fileName, full);
  rules::AppendRule(Settings, "New", "Rule");
  EXPECT_EQ(ReadBytes(fileName), full);
  EXPECT_EQ(Walk(Settings).size(), static_cast<std::size_t>(rules::kSlotCount));
}

TEST_F(RuleStoreTest, OtherSectionsAndKeysAreLeftAlone) {
  WriteBytes(fileName, "; my rules\r\n[Other]\r\n0=X,\r\n[quillfen]\r\nname=me\r\n0=A,\r\n");
  EXPECT_EQ(Walk(Settings), (std::vector<std::string>{"A|"}));
  rules::AppendRule(Settings, "B", "");
  EXPECT_EQ(ReadBytes(fileName),
            "; my rules\r\n[Other]\r\n0=X,\r\n[quillfen]\r\nname=me\r\n0=A,\r\n1=B,\r\n");
}

// A read returns at most 254 bytes of the ANSI code page; where the cut falls
// decides what the rule reads back as.
TEST_F(RuleStoreTest, LongRulesReadBackCutAt254Bytes) {
  struct Case {
    std::size_t classBytes;
    std::size_t titleBytes;
    const char* expectClass;  // "c" for the whole class part
    std::size_t expectTitleBytes;
  };
  const Case cases[] = {
      {10, 300, "c", 243},  // cut inside the title
      {253, 20, "c", 0},    // cut right after the comma: class only
      {254, 20, "c", 0},    // no comma read back: class only
      {300, 0, "254", 0},   // the class itself is cut
  };
  for (const auto& c : cases) {
    std::filesystem::remove(fileName);
    const std::string className(c.classBytes, 'c');
    const std::string title(c.titleBytes, 't');
    rules::AppendRule(Settings, className, title);
    // Stored whole.
    EXPECT_NE(ReadBytes(fileName).find(className + "," + title), std::string::npos);
    const auto walked = Walk(Settings);
    ASSERT_EQ(walked.size(), 1u);
    const std::string expectedClass =
        std::string(c.expectClass) == "c" ? className : std::string(254, 'c');
    EXPECT_EQ(walked[0], expectedClass + "|" + std::string(c.expectTitleBytes, 't'))
        << c.classBytes << "+" << c.titleBytes;
  }
}

TEST_F(RuleStoreTest, DoubleByteRuleIsCutWithoutSplittingACharacter) {
  settings::OverrideAnsiCodePage(settings::kCodePageGbk);
  // 10 bytes of class, a comma, then 200 two-byte characters of title:
  // 254 - 11 = 243 bytes are left, so 121 characters come back.
  std::string title;
  for (int i = 0; i < 200; ++i) title += "窗";
  rules::AppendRule(Settings, "ClassName0", title);
  const auto walked = Walk(Settings);
  ASSERT_EQ(walked.size(), 1u);
  std::string expected = "ClassName0|";
  for (int i = 0; i < 121; ++i) expected += "窗";
  EXPECT_EQ(walked[0], expected);
}

}  // namespace
