// Writes: which lines change, where new ones go, what is refused.
#include <optional>
#include <string>

#include "settings_test_support.h"

namespace settings_test {
namespace {

using namespace std::string_literals;

// One table row: `before` is the file's bytes ahead of the write, `result` is what `Put` must
// return, and `after` is the exact bytes the file must hold afterwards.
struct WriteCase {
  const char* name;
  std::optional<std::string> before;  // nullopt: no file
  const char* app;
  const char* key;
  // A null text deletes the key. With a null key as well, the whole section goes and the text is
  // ignored, as SectionDeleteIgnoresText shows.
  const char* text;
  int result;
  std::optional<std::string> after;  // nullopt: still no file
};

// gtest calls this to print a parameter, so a failing row is reported by its name instead of its
// raw fields.
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

// New lines are written with CRLF while untouched lines keep their own breaks. For example,
// "c=3\r\n" lands after ";note" and before the blank lines. Lookups ignore case, so "s" finds [S]
// and "K" replaces "k". A leading UTF-8 BOM stops the first header from matching, so a second [S]
// is appended.
const WriteCase kWriteCases[] = {
    {"CreatesMissingFile", std::nullopt, "S", "k", "v", 1, "[S]\r\nk=v\r\n"},
    {"ReplacesValueKeepingSpellingAndOtherLines", "; top\n[S]\n  KEY = old ; c\n\n[T]\nx=1\n", "s", "key", "new", 1,
     "; top\n[S]\nKEY=new\n\n[T]\nx=1\n"},
    {"NewKeyAfterLastNonBlankLineOfSection", "[S]\na=1\n;note\n\n\n[T]\nb=2\n", "S", "c", "3", 1,
     "[S]\na=1\n;note\nc=3\r\n\n\n[T]\nb=2\n"},
    {"NewKeyInLastSectionWithoutFinalNewline", "[S]\na=1", "S", "c", "3", 1, "[S]\na=1\r\nc=3\r\n"},
    {"NewKeyUnderHeaderOnly", "[S]\n[T]\n", "S", "c", "3", 1, "[S]\nc=3\r\n[T]\n"},
    {"NewSectionAppended", "[S]\na=1\n", "T", "b", "2", 1, "[S]\na=1\n[T]\r\nb=2\r\n"},
    {"NewSectionAfterFileWithoutFinalNewline", "[S]\na=1", "T", "b", "2", 1, "[S]\na=1\r\n[T]\r\nb=2\r\n"},
    {"FirstDuplicateSectionGetsTheKey", "[S]\na=1\n[S]\nb=2\n", "S", "b", "3", 1, "[S]\na=1\nb=3\r\n[S]\nb=2\n"},
    {"FirstDuplicateKeyIsReplaced", "[S]\nk=1\nk=2\n", "S", "K", "3", 1, "[S]\nk=3\nk=2\n"},
    {"SameValueChangesNothing", "[S]\n k = v \n", "S", "k", "v", 1, "[S]\n k = v \n"},
    {"KeyLineWithoutEqualsFilledInPlace", "[S]\nk\na=1\n", "S", "k", "v", 1, "[S]\nk=v\na=1\n"},
    {"LeadingWhitespaceOfValueDropped", "[S]\n", "S", "k", " \t v", 1, "[S]\nk=v\r\n"},
    {"WriteNamesTrimmed", "[S]\nk=1\n", " S ", " k ", "2", 1, "[S]\nk=2\n"},
    {"Utf8BomHidesFirstHeader", "\xEF\xBB\xBF[S]\na=1\n", "S", "a", "2", 1, "\xEF\xBB\xBF[S]\na=1\n[S]\r\na=2\r\n"},
    {"DeleteKey", "[S]\r\na=1\r\nb=2\r\n", "S", "a", nullptr, 1, "[S]\r\nb=2\r\n"},
    {"DeleteKeyFoundInLaterDuplicateSection", "[S]\na=1\n[S]\nb=2\n", "S", "b", nullptr, 1, "[S]\na=1\n[S]\n"},
    {"DeleteMissingKeySucceeds", "[S]\na=1\n", "S", "x", nullptr, 1, "[S]\na=1\n"},
    {"DeleteKeyNamesNotTrimmed", "[S]\na=1\n", "S", " a ", nullptr, 1, "[S]\na=1\n"},
    {"DeleteSectionWithComments", "[S]\n;c\na=1\n\n[T]\nb=2\n", "S", nullptr, nullptr, 1, "[T]\nb=2\n"},
    {"DeleteFirstDuplicateSectionOnly", "[S]\na=1\n[T]\nb=2\n[s]\nc=3\n", "S", nullptr, nullptr, 1,
     "[T]\nb=2\n[s]\nc=3\n"},
    {"DeleteLastSection", "[T]\nb=2\n[S]\na=1", "S", nullptr, nullptr, 1, "[T]\nb=2\n"},
    {"DeleteMissingSectionSucceeds", "[S]\na=1\n", "T", nullptr, nullptr, 1, "[S]\na=1\n"},
    {"SectionDeleteIgnoresText", "[S]\na=1\n", "S", nullptr, "ignored", 1, ""},
    {"DeleteInMissingFileCreatesNothing", std::nullopt, "S", "k", nullptr, 1, std::nullopt},
    // kernel32 would write these raw and inject lines or a whole section.
    {"LineBreakInValueRefused", "[S]\na=1\n", "S", "a", "v\r\n[Evil]\r\nx=1", 0, "[S]\na=1\n"},
    {"CarriageReturnInValueRefused", "[S]\na=1\n", "S", "a", "v\rx=1", 0, "[S]\na=1\n"},
    {"LineBreakInKeyRefused", "[S]\na=1\n", "S", "k\nx", "v", 0, "[S]\na=1\n"},
    {"LineBreakInSectionRefused", "[S]\na=1\n", "S]\n[T", "k", "v", 0, "[S]\na=1\n"},
    {"LineBreakInDeletedKeyRefused", "[S]\na=1\n", "S", "a\n", nullptr, 0, "[S]\na=1\n"},
    {"KeyWithEqualsRefused", "[S]\na=1\n", "S", "b=c", "v", 0, "[S]\na=1\n"},
    {"KeyShapedLikeHeaderRefused", "[S]\na=1\n", "S", "[T]", "v", 0, "[S]\na=1\n"},
    {"KeyAndValueShapedLikeHeaderRefused", "[S]\n[x=1\n", "S", "[x", "a]", 0, "[S]\n[x=1\n"},
    {"KeyWithBracketAllowed", "[S]\n", "S", "a[1]", "v", 1, "[S]\na[1]=v\r\n"},
    {"SectionWithBracketsReadable", "", "x]y", "k", "v", 1, "[x]y]\r\nk=v\r\n"},
    {"NullSectionRefused", "[S]\na=1\n", nullptr, "a", "v", 0, "[S]\na=1\n"},
    {"FlushCallReturnsZero", "[S]\na=1\n", nullptr, nullptr, nullptr, 0, "[S]\na=1\n"},
    // Names that cannot be read back are never written.
    {"EmptySectionRefused", "[S]\na=1\n", " ", "a", "v", 0, "[S]\na=1\n"},
    {"EmptyKeyRefused", "[S]\na=1\n", "S", "", "v", 0, "[S]\na=1\n"},
};

class PrivateProfileWrite : public ScratchFolder, public ::testing::WithParamInterface<WriteCase> {};

// Each row runs in a fresh scratch folder, so `before` alone decides whether the file exists.
TEST_P(PrivateProfileWrite, Case) {
  const WriteCase& c = GetParam();
  if (c.before) WriteBytes(File(), *c.before);
  EXPECT_EQ(Put(c.app, c.key, c.text, File()), c.result);
  // ASSERT so that a missing file is not read as an empty string and compared.
  ASSERT_EQ(fs::exists(File()), c.after.has_value());
  if (c.after) {
    EXPECT_EQ(ReadBytes(File()), *c.after);
  }
  // Exactly one entry may remain when the file exists, and none otherwise. Anything more is a
  // leftover from the write.
  EXPECT_EQ(FolderEntries().size(), c.after ? 1u : 0u) << "a temporary file was left behind";
}

// gtest requires test names of letters, digits and underscores only, which every row's name keeps
// to.
INSTANTIATE_TEST_SUITE_P(Settings, PrivateProfileWrite, ::testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

using PrivateProfileWriteEdges = ScratchFolder;

// Whitespace at either end of the value does not survive a write and read-back. "  a=b;c\"" comes
// back without its two leading spaces, and "x  " comes back as "x", while '=', ';' and '"' inside
// stay.
TEST_F(PrivateProfileWriteEdges, WrittenValueReadsBack) {
  ASSERT_EQ(Put("S", "k", "  a=b;c\"", File()), 1);
  EXPECT_EQ(Get("S", "k", "", 255, File()).text, "a=b;c\"");
  ASSERT_EQ(Put("S", "k", "x  ", File()), 1);
  EXPECT_EQ(Get("S", "k", "", 255, File()).text, "x");
}

// The hour of age means any rewrite would surely move the modification time. An equal time shows
// the file was not written at all.
TEST_F(PrivateProfileWriteEdges, SameValueLeavesTheFileItself) {
  WriteBytes(File(), "[S]\nk=v\n");
  SetAge(File(), std::chrono::hours(1));
  const auto before = fs::last_write_time(File());
  ASSERT_EQ(Put("S", "k", "v", File()), 1);
  EXPECT_EQ(fs::last_write_time(File()), before);
}

// Forty keys appended one call at a time must list in call order, each after the one before, with
// none slipping past the blank line into [Other].
TEST_F(PrivateProfileWriteEdges, AppendedKeysKeepTheirOrder) {
  WriteBytes(File(), "[Quillfen]\n\n[Other]\nx=1\n");
  for (int i = 0; i < 40; ++i) ASSERT_EQ(Put("Quillfen", std::to_string(i).c_str(), "Cls,Title", File()), 1);
  std::string expected;
  for (int i = 0; i < 40; ++i) expected += std::to_string(i) + '\0';
  // A null key lists key names, each ended by a NUL. Forty names of one or two digits take 110
  // bytes, well under 8192.
  EXPECT_EQ(Get("Quillfen", nullptr, "", 8192, File()).text, expected);
  // The explicit length keeps the trailing NUL that a plain literal would drop.
  EXPECT_EQ(Get("Other", nullptr, "", 8192, File()).text, std::string("x\0", 2));
}

}  // namespace
}  // namespace settings_test
