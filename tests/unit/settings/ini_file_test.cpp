// cInifile: the accessor's fields, its conversions at the file's border and
// CLngDefault.
#include <string>
#include <vector>

#include "settings/ini_file.h"
#include "settings_test_support.h"

namespace settings_test {
namespace {

using namespace std::string_literals;

// Each test starts with an accessor aimed at a not-yet-created file in the scratch folder, with
// section Quillfen. Tests set Key, then call Value either to read or to write.
class IniFile : public ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    ini_.Path(File());
    ini_.Section("Quillfen");
  }
  // Writes value under key and returns the text as Value left it. Value cleans the caller's string
  // in place, as NulsRemovedAndCallerKeepsCleanedText shows.
  std::string Store(const std::string& key, std::string value) {
    ini_.Key(key);
    ini_.Value(value);
    EXPECT_TRUE(ini_.Success());
    return value;
  }
  settings::cInifile ini_;
};

// A default-constructed accessor reports return code 0, so Success stays false until some call
// succeeds.
TEST_F(IniFile, FieldsStartEmptyAndSuccessFalse) {
  const settings::cInifile fresh;
  EXPECT_EQ(fresh.LastReturnCode(), 0);
  EXPECT_FALSE(fresh.Success());
  EXPECT_EQ(fresh.Path(), "");
  EXPECT_EQ(fresh.Section(), "");
  EXPECT_EQ(fresh.Key(), "");
  EXPECT_EQ(fresh.Default(), "");
}

// NULs are dropped before the write, and the caller's own string is updated to what was actually
// stored.
TEST_F(IniFile, NulsRemovedAndCallerKeepsCleanedText) {
  std::string value = "a\0b\0\0c"s;
  ini_.Key("0");
  ini_.Value(value);
  EXPECT_TRUE(ini_.Success());
  EXPECT_EQ(value, "abc");
  EXPECT_EQ(ini_.Value(), "abc");
}

TEST_F(IniFile, NeverWrittenKeyReadsEmptyOrDefault) {
  ini_.Key("7");
  EXPECT_EQ(ini_.Value(), "");
  ini_.Default("fallback");
  EXPECT_EQ(ini_.Value(), "fallback");
}

// Reads stop at 254 bytes. Three hundred 'x' come back as 254. Under GBK, 200 two-byte characters
// (400 bytes) come back as 127 characters, which is 254 bytes.
TEST_F(IniFile, LongValuesCutAt254Bytes) {
  Store("0", std::string(300, 'x'));
  EXPECT_EQ(ini_.Value(), std::string(254, 'x'));
  settings::OverrideAnsiCodePage(settings::kCodePageGbk);
  std::string wide;
  for (int i = 0; i < 200; ++i) wide += "中";
  Store("1", wide);
  EXPECT_EQ(ReadBytes(File()).find(std::string(400 / 2, '\0')), std::string::npos);
  std::string expected;
  for (int i = 0; i < 127; ++i) expected += "中";
  EXPECT_EQ(ini_.Value(), expected);
}

// Characters GBK lacks become '?' in the section name, the stored value and the caller's string
// alike. The file holds the converted bytes with CRLF line ends.
TEST_F(IniFile, CharactersTheCodePageLacksDoNotSurvive) {
  settings::OverrideAnsiCodePage(settings::kCodePageGbk);
  std::string value = "规则 \xF0\x9F\x98\x80";
  ini_.Section("节\xF0\x9F\x98\x80");
  ini_.Key("0");
  ini_.Value(value);
  EXPECT_TRUE(ini_.Success());
  EXPECT_EQ(value, "规则 ?");
  EXPECT_EQ(ini_.Section(), "节?");
  EXPECT_EQ(ini_.Value(), "规则 ?");
  EXPECT_EQ(ReadBytes(File()), "[\xBD\xDA?]\r\n0=\xB9\xE6\xD4\xF2 ?\r\n");
}

// Without a section and a key nothing is written and no file is created, even once a path is set.
TEST_F(IniFile, UnsetFieldsFailSafely) {
  settings::cInifile blank;
  EXPECT_EQ(blank.Value(), "");
  std::string value = "x";
  blank.Value(value);
  EXPECT_FALSE(blank.Success());
  blank.Path(File());
  blank.Value(value);
  EXPECT_FALSE(blank.Success());
  EXPECT_FALSE(fs::exists(File()));
}

// A value containing a line break is refused: the return code is 0 and no file appears.
TEST_F(IniFile, FailedWriteShowsInSuccess) {
  std::string value = "line\r\nbreak";
  ini_.Key("0");
  ini_.Value(value);
  EXPECT_EQ(ini_.LastReturnCode(), 0);
  EXPECT_FALSE(ini_.Success());
  EXPECT_FALSE(fs::exists(File()));
}

// Deleting the key and then the whole section leaves a file that reads back empty.
TEST_F(IniFile, DeleteKeyAndSection) {
  Store("0", "a,b");
  Store("1", "c,d");
  ini_.Key("0");
  ini_.DeleteKey();
  EXPECT_TRUE(ini_.Success());
  EXPECT_EQ(ini_.Value(), "");
  ini_.DeleteSection();
  EXPECT_TRUE(ini_.Success());
  ini_.Key("1");
  EXPECT_EQ(ini_.Value(), "");
  EXPECT_EQ(ReadBytes(File()), "");
}

// Passing a string to INISection deletes the current section whatever the text holds, so
// Sections() then lists nothing.
TEST_F(IniFile, InisectionWriteRemovesTheSection) {
  Store("0", "a,b");
  std::string text = "ignored";
  ini_.INISection(text);
  EXPECT_TRUE(ini_.Success());
  EXPECT_EQ(ini_.Sections(), "");
}

// Names are replaced, not appended to. The nameless [] is skipped, and a section without keys
// still counts, giving a count of 2. Sections() keeps the raw NUL-separated list.
TEST_F(IniFile, EnumerateAllSections) {
  WriteBytes(File(), "[A]\nk=1\n[B]\n[]\n");
  std::vector<std::string> names{"stale"};
  std::int32_t count = -1;
  ini_.EnumerateAllSections(names, count);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(ini_.Sections(), "A\0B\0"s);
}

// With no file, the list and count are cleared, and the default text does not show up as a
// section.
TEST_F(IniFile, EnumerateAllSectionsOfMissingFile) {
  std::vector<std::string> names{"stale"};
  std::int32_t count = -1;
  ini_.Default("ignored");
  ini_.EnumerateAllSections(names, count);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(names.empty());
}

// A line with nothing before '=' still yields a key, the empty name, kept in file order.
TEST_F(IniFile, EnumerateCurrentSectionKeepsEmptyNames) {
  WriteBytes(File(), "[Quillfen]\n0=a\n=nameless\n1=b\n");
  std::vector<std::string> keys;
  std::int32_t count = 0;
  ini_.EnumerateCurrentSection(keys, count);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(keys, (std::vector<std::string>{"0", "", "1"}));
}

// A missing section enumerates as empty, and INISection() then returns the default text.
TEST_F(IniFile, EnumerateCurrentSectionOfMissingSectionIsEmpty) {
  ini_.Default("dflt");
  std::vector<std::string> keys;
  std::int32_t count = -1;
  ini_.EnumerateCurrentSection(keys, count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(ini_.INISection(), "dflt");
}

// Slots 0 to 1000, 1001 keys in all, must each read back by their own number.
TEST_F(IniFile, ThousandSlotWalk) {
  std::string file = "[Quillfen]\r\n";
  for (int i = 0; i <= 1000; ++i) file += std::to_string(i) + "=Class" + std::to_string(i) + ",Title\r\n";
  WriteBytes(File(), file);
  for (int i = 0; i <= 1000; ++i) {
    ini_.Key(std::to_string(i));
    ASSERT_EQ(ini_.Value(), "Class" + std::to_string(i) + ",Title");
  }
}

// Reads remember the fields of the read before: each read must still follow
// every field that changed since, whichever it is.
TEST_F(IniFile, ReadsFollowEveryFieldThatChanged) {
  // Steps 6 to 9 change only Default. The missing key reads empty, then "fallback", then "回退",
  // then empty again, so a cleared default must not carry over from the read before.
  WriteBytes(File(), "[Quillfen]\r\nk=first\r\n[Other]\r\nk=other\r\n[节]\r\nk=中文节\r\n");
  WriteBytes(File("b.ini"), "[Quillfen]\r\nk=second file\r\n");
  struct Step {
    std::string path, section, defaultText, key, expected;
  };
  const std::vector<Step> steps = {
      {File(), "Quillfen", "", "k", "first"},
      {File("b.ini"), "Quillfen", "", "k", "second file"},
      {File(), "Quillfen", "", "k", "first"},
      {File(), "Other", "", "k", "other"},
      {File(), "节", "", "k", "中文节"},
      {File(), "Other", "", "missing", ""},
      {File(), "Other", "fallback", "missing", "fallback"},
      {File(), "Other", "回退", "missing", "回退"},
      {File(), "Other", "", "missing", ""},
      {File(), "Quillfen", "", "k", "first"},
  };
  for (const Step& step : steps) {
    ini_.Path(step.path);
    ini_.Section(step.section);
    ini_.Default(step.defaultText);
    ini_.Key(step.key);
    EXPECT_EQ(ini_.Value(), step.expected) << step.path << " [" << step.section << "] " << step.key;
  }
}

// stored is written to key 0 under codePage, and readBack is what the following read returns.
struct RuleValueCase {
  const char* name;
  std::uint32_t codePage;
  std::string stored;
  std::string readBack;
};

void PrintTo(const RuleValueCase& c, std::ostream* os) { *os << c.name; }

// Concatenates n copies of s to build the long multibyte values below.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// How stored rules ("class,title") come back through a 255-byte read.
const RuleValueCase kRuleValueCases[] = {
    {"CommasInTitleKept", settings::kCodePageUtf8, "Cls,A, B,C", "Cls,A, B,C"},
    {"BothPartsEmpty", settings::kCodePageUtf8, ",", ","},
    {"CutInsideTitle", settings::kCodePageUtf8, std::string(250, 'c') + ",Title", std::string(250, 'c') + ",Tit"},
    {"CutRightAfterComma", settings::kCodePageUtf8, std::string(253, 'c') + ",Title", std::string(253, 'c') + ","},
    {"CutBeforeComma", settings::kCodePageUtf8, std::string(254, 'c') + ",Title", std::string(254, 'c')},
    {"DoubleByteCharacterNotSplit", settings::kCodePageGbk, "a" + Repeat("中", 127) + ",T", "a" + Repeat("中", 126)},
    {"Utf8CharacterNotSplit", settings::kCodePageUtf8, "a" + Repeat("中", 90), "a" + Repeat("中", 84)},
    {"SurroundingSpacesOfRuleDropped", settings::kCodePageUtf8, "  Cls,Title  ", "Cls,Title"},
    {"QuotedRuleLosesQuotes", settings::kCodePageUtf8, "\"Cls,Title\"", "Cls,Title"},
};

class IniFileRuleValues : public IniFile, public ::testing::WithParamInterface<RuleValueCase> {};

// Traces of the cut: 250 'c' plus ",Title" keeps 250 + ",Tit", 254 bytes. Under GBK, 'a' plus 127
// two-byte characters keeps only 126 of them (253 bytes), since the 127th would end at byte 255.
// In UTF-8, 'a' plus 90 three-byte characters keeps 84, also 253 bytes.
TEST_P(IniFileRuleValues, Case) {
  settings::OverrideAnsiCodePage(GetParam().codePage);
  std::string value = GetParam().stored;
  ini_.Key("0");
  ini_.Value(value);
  ASSERT_TRUE(ini_.Success());
  EXPECT_EQ(ini_.Value(), GetParam().readBack);
}

INSTANTIATE_TEST_SUITE_P(Settings, IniFileRuleValues, ::testing::ValuesIn(kRuleValueCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ClngCase {
  const char* text;
  std::int32_t expected;  // the default is 7
};

const ClngCase kClngCases[] = {
    {"12", 12},
    {" 12 ", 12},
    {"\t-12\t", -12},
    {"+5", 5},
    {"-0", 0},
    {"007", 7},
    {"2147483647", 2147483647},
    {"-2147483648", INT32_MIN},
    {"2147483648", 7},
    {"-2147483649", 7},
    {"99999999999999999999", 7},
    {"1.5", 2},
    {"2.5", 2},
    {"3.5", 4},
    {"-2.5", -2},
    {"2.5000001", 3},
    {"2.4999999", 2},
    {"0.5", 0},
    {".5", 0},
    {".51", 1},
    {"5.", 5},
    {"2147483647.4", 2147483647},
    {"2147483647.5", 7},
    {"-2147483648.5", INT32_MIN},
    {"1e3", 1000},
    {"1.5E+1", 15},
    {"25e-1", 2},
    {"1e10", 7},
    {"1e999999999", 7},
    {"0e999999999", 0},
    {"&H10", 16},
    {"&hff", 255},
    {"&H7FFFFFFF", 2147483647},
    {"&HFFFFFFFF", -1},
    {"&H100000000", 7},
    {"&O17", 15},
    {"&O8", 7},
    {"&H", 7},
    {"", 7},
    {"   ", 7},
    {"abc", 7},
    {"12abc", 7},
    {"1 2", 7},
    {"1,000", 7},
    {"--1", 7},
    {"+", 7},
    {".", 7},
    {"1e", 7},
    {"e5", 7},
    {"1.2.3", 7},
    {"\xEF\xBC\x91", 7},
};

class ClngDefault : public ::testing::TestWithParam<ClngCase> {};

// CLngDefault is called on a default-constructed const accessor, so the result depends on no field
// and no file.
TEST_P(ClngDefault, Case) {
  const settings::cInifile ini;
  EXPECT_EQ(ini.CLngDefault(GetParam().text, 7), GetParam().expected) << '"' << GetParam().text << '"';
}

INSTANTIATE_TEST_SUITE_P(Settings, ClngDefault, ::testing::ValuesIn(kClngCases));

}  // namespace
}  // namespace settings_test
