// Reads against small files: how lines are parsed and what a read returns.
#include <cstring>
#include <string>

#include "settings_test_support.h"

namespace settings_test {
namespace {

using namespace std::string_literals;

// One read per case. A null app and key ask for the section list, and a null key alone asks for
// the key list. size is the buffer length passed in, and count is the expected return value.
struct ReadCase {
  const char* name;
  std::string file;
  const char* app;
  const char* key;
  const char* def;
  std::uint32_t size;
  std::string expected;  // for lists: the buffer's first count + 1 bytes
  std::uint32_t count;
};

// Size traces: ValueCutAtSizeMinusOne keeps 3 of 4 bytes to leave room for the NUL, and
// Utf8SequenceNotSplit has room for 2, so it stops after 'a'. A list that fills the buffer returns
// size - 2: size 9 still returns 7 for the full key list while size 10 returns 8, and
// SectionListTruncated cuts "Beta" to "B". Only the first of duplicate sections is searched, so
// b=3 is never found.
const ReadCase kReadCases[] = {
    {"HeaderTrimmedAndTextAfterBracketIgnored", "  [ Rules ]  junk\r\nk=v", "Rules", "k", "d", 255, "v", 1},
    {"HeaderNameRunsToLastBracket", "[a]b]\nk=v", "a]b", "k", "d", 255, "v", 1},
    {"BracketWithoutCloseIsAnOrdinaryLine", "[S]\n[x\nk=v", "S", "k", "d", 255, "v", 1},
    {"SplitAtFirstEquals", "[S]\nk==v", "S", "k", "d", 255, "=v", 2},
    {"KeyAndValueTrimmed", "[S]\n \t k \t =  v  \t", "S", "k", "d", 255, "v", 1},
    {"LineWithoutEqualsGivesDefault", "[S]\nk\n", "S", "k", "d", 255, "d", 1},
    {"SemicolonKeyReadExactly", "[S]\n;k=v", "S", ";k", "d", 255, "v", 1},
    {"HashIsNoComment", "[S]\n#k=v", "S", "#k", "d", 255, "v", 1},
    {"SemicolonAfterValueBelongsToIt", "[S]\nk=v ;c", "S", "k", "d", 255, "v ;c", 4},
    {"NamesCompareCaseInsensitively", "[SeC]\nKeY=v", "sEc", "kEy", "d", 255, "v", 1},
    {"FirstDuplicateSectionWins", "[S]\na=1\n[s]\na=2\nb=3", "S", "a", "d", 255, "1", 1},
    {"SecondDuplicateSectionNotSearched", "[S]\na=1\n[s]\na=2\nb=3", "S", "b", "d", 255, "d", 1},
    {"FirstDuplicateKeyWins", "[S]\nk=1\nK=2", "S", "k", "d", 255, "1", 1},
    {"NulEndsValue", "[S]\nk=ab\0cd"s, "S", "k", "d", 255, "ab", 2},
    {"NulEndsName", "[S]\nk\0x=v"s, "S", "k", "d", 255, "v", 1},
    {"CarriageReturnAloneEndsLine", "[S]\rk=v\ra=b", "S", "a", "d", 255, "b", 1},
    {"OddTrimCharacters", "\x1A[S]\x1A\n\v\fk=v\f\x1A", "S", "k", "d", 255, "v", 1},
    {"IdeographicSpaceIsNotTrimmed", "[S]\nk=\xE3\x80\x80v", "S", "k", "d", 255, "\xE3\x80\x80v", 4},
    {"DoubleQuotesStripped", "[S]\nk=\"a\"b\"", "S", "k", "d", 255, "a\"b", 3},
    {"SingleQuotesStripped", "[S]\nk='x'", "S", "k", "d", 255, "x", 1},
    {"QuotesKeepSpaces", "[S]\nk=\"  a  \"", "S", "k", "d", 255, "  a  ", 5},
    {"EmptyQuotesReadEmpty", "[S]\nk=\"\"", "S", "k", "d", 255, "", 0},
    {"MismatchedQuotesKept", "[S]\nk=\"x'", "S", "k", "d", 255, "\"x'", 3},
    {"EmptyValueIsNotTheDefault", "[S]\nk=", "S", "k", "d", 255, "", 0},
    {"RequestedNamesTrimmed", "[S]\nk=v", " S\t", " k ", "d", 255, "v", 1},
    {"MissingSection", "[S]\nk=v", "T", "k", "d", 255, "d", 1},
    {"MissingKey", "[S]\nk=v", "S", "x", "d", 255, "d", 1},
    {"NullDefaultIsEmpty", "[S]\n", "S", "x", nullptr, 255, "", 0},
    {"DefaultLosesTrailingSpacesNotTabs", "", "S", "x", "d \t  ", 255, "d \t", 3},
    {"ValueCutAtSizeMinusOne", "[S]\nk=abcdef", "S", "k", "d", 4, "abc", 3},
    {"SizeOneGivesEmpty", "[S]\nk=abcdef", "S", "k", "d", 1, "", 0},
    {"Utf8SequenceNotSplit", "[S]\nk=a\xC3\xA9", "S", "k", "d", 3, "a", 1},
    {"Utf8BomSticksToFirstLine", "\xEF\xBB\xBF[S]\nk=v", "S", "k", "d", 255, "d", 1},
    {"LinesBeforeFirstSectionBelongToNone", "k=v\n[S]\n", "S", "k", "d", 255, "d", 1},
    {"EmptySectionNameNeverFound", "k=v\n[]\nk=w", "", "k", "d", 255, "d", 1},
    {"LongLine", "[S]\nk=" + std::string(100000, 'x'), "S", "k", "d", 255, std::string(254, 'x'), 254},
    {"KeyListSkipsCommentsAndBareKeys", "[S]\na=1\n;c=2\nb\nd=\n", "S", nullptr, "x", 255, "a\0d\0\0"s, 4},
    {"KeyListOfMissingSectionIsDefault", "[S]\na=1", "T", nullptr, "dflt", 255, "dflt\0"s, 4},
    {"KeyListWithOnlyCommentsIsDefault", "[S]\n;a=1", "S", nullptr, "dflt", 255, "dflt\0"s, 4},
    {"KeyListTruncated", "[S]\nabc=1\ndef=2", "S", nullptr, "", 6, "abc\0\0\0"s, 4},
    {"KeyListExactFitCountsAsTruncated", "[S]\nabc=1\ndef=2", "S", nullptr, "", 9, "abc\0def\0\0"s, 7},
    {"KeyListWithRoomForBothNuls", "[S]\nabc=1\ndef=2", "S", nullptr, "", 10, "abc\0def\0\0"s, 8},
    {"KeyListAtSizeTwo", "[S]\nabc=1", "S", nullptr, "", 2, "\0\0"s, 0},
    {"SectionList", "[A]\nx=1\n[B]\n", nullptr, nullptr, "d", 255, "A\0B\0\0"s, 4},
    {"SectionListSkipsNamelessSection", "[]\n[A]\n", nullptr, nullptr, "d", 255, "A\0\0"s, 2},
    {"SectionListOfEmptyFileIgnoresDefault", "", nullptr, nullptr, "d", 255, "\0"s, 0},
    {"SectionListTruncated", "[Alpha]\n[Beta]\n", nullptr, nullptr, "", 9, "Alpha\0B\0\0"s, 7},
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class PrivateProfileRead : public ScratchFolder, public ::testing::WithParamInterface<ReadCase> {};

// Lists contain embedded NULs, so they are checked as a raw prefix of the buffer, and bytes past
// it are ignored. Single values must also end with a NUL exactly at count.
TEST_P(PrivateProfileRead, Case) {
  const ReadCase& c = GetParam();
  WriteBytes(File(), c.file);
  const ReadResult r = Get(c.app, c.key, c.def, c.size, File());
  EXPECT_EQ(r.count, c.count);
  if (c.key == nullptr) {
    EXPECT_EQ(r.buffer.substr(0, c.expected.size()), c.expected);
  } else {
    EXPECT_EQ(r.text, c.expected);
    EXPECT_EQ(r.buffer[r.count], '\0');
  }
}

INSTANTIATE_TEST_SUITE_P(Settings, PrivateProfileRead, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

using PrivateProfileReadEdges = ScratchFolder;

// With size 0 the call returns 0 and leaves the buffer untouched, not even writing a terminator.
TEST_F(PrivateProfileReadEdges, SizeZeroWritesNothing) {
  WriteBytes(File(), "[S]\nk=v");
  char buffer[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(settings::GetPrivateProfileStringA("S", "k", "d", buffer, 0, File().c_str()), 0u);
  EXPECT_EQ(std::string(buffer, 4), "xxxx");
}

// A missing file gives the default for a single value and for a key list, but the section list
// stays empty with count 0.
TEST_F(PrivateProfileReadEdges, MissingFileGivesDefaultAndEmptySectionList) {
  EXPECT_EQ(Get("S", "k", "d", 255, File("none.ini")).text, "d");
  EXPECT_EQ(Get("S", nullptr, "d", 255, File("none.ini")).text, "d");
  EXPECT_EQ(Get(nullptr, nullptr, "d", 255, File("none.ini")).count, 0u);
}

// A default made only of spaces is trimmed down to a single space, not to nothing.
TEST_F(PrivateProfileReadEdges, AllSpaceDefaultKeepsOneSpace) {
  EXPECT_EQ(Get("S", "k", "   ", 255, File()).text, " ");
}

}  // namespace
}  // namespace settings_test
