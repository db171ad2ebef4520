// Conversions between UTF-8 and the ANSI code page, and cutting without
// splitting a character.
#include <string>

#include "settings/code_page.h"
#include "settings_test_support.h"

namespace settings_test {
namespace {

// Tests here may override the code page. TearDown passes 0 so the next test sees the system code
// page again, as OverrideAndRestore checks.
class CodePage : public ::testing::Test {
 protected:
  void TearDown() override { settings::OverrideAnsiCodePage(0); }
};

TEST_F(CodePage, OverrideAndRestore) {
  const std::uint32_t system = settings::AnsiCodePage();
  settings::OverrideAnsiCodePage(settings::kCodePageGbk);
  EXPECT_EQ(settings::AnsiCodePage(), settings::kCodePageGbk);
  settings::OverrideAnsiCodePage(0);
  EXPECT_EQ(settings::AnsiCodePage(), system);
}

TEST_F(CodePage, DoubleByteRoundTrip) {
  settings::OverrideAnsiCodePage(settings::kCodePageGbk);
  EXPECT_EQ(settings::ToAnsi("中文 abc"), "\xD6\xD0\xCE\xC4 abc");
  EXPECT_EQ(settings::FromAnsi("\xD6\xD0\xCE\xC4 abc"), "中文 abc");
  // Input the code page cannot represent becomes one '?' each time: an emoji outside GBK, a lone
  // invalid byte, and a lead byte with nothing after it. An embedded NUL passes through unchanged.
  EXPECT_EQ(settings::ToAnsi("a\xF0\x9F\x98\x80" "b"), "a?b");
  EXPECT_EQ(settings::ToAnsi("a\xFF" "b"), "a?b");
  EXPECT_EQ(settings::FromAnsi(std::string("a\0b", 3)), std::string("a\0b", 3));
  EXPECT_EQ(settings::FromAnsi("\xD6"), "?");
}

TEST_F(CodePage, Utf8CodePageCleansMalformedBytes) {
  settings::OverrideAnsiCodePage(settings::kCodePageUtf8);
  EXPECT_EQ(settings::ToAnsi("中"), "中");
  // Malformed UTF-8 gives one '?' per bad byte: a cut-off sequence gives one, and the rejected
  // three-byte sequence gives three.
  EXPECT_EQ(settings::FromAnsi("a\xC3"), "a?");
  EXPECT_EQ(settings::FromAnsi("\xED\xA0\x80"), "???");
}

// expected is the byte length of the longest prefix of text that fits in maxBytes without
// splitting a character.
struct CutCase {
  std::uint32_t codePage;
  const char* text;
  std::size_t maxBytes;
  std::size_t expected;
};

class CodePageCut : public CodePage, public ::testing::WithParamInterface<CutCase> {};

TEST_P(CodePageCut, Case) {
  settings::OverrideAnsiCodePage(GetParam().codePage);
  EXPECT_EQ(settings::CutWithoutSplitting(GetParam().text, GetParam().maxBytes), GetParam().expected);
}

// Worked cases: under 936, the four bytes of two double-byte characters cut at 3 give 2, and a
// lone lead byte with a limit of 5 gives 1. Under 65001, 'a' followed by a three-byte sequence cut
// at 3 gives 1, while a limit of 4 keeps all 4 bytes.
INSTANTIATE_TEST_SUITE_P(Settings, CodePageCut,
                         ::testing::Values(CutCase{936, "\xD6\xD0\xCE\xC4", 3, 2}, CutCase{936, "a\xD6\xD0", 2, 1},
                                           CutCase{936, "\xD6\xD0\xCE\xC4", 4, 4}, CutCase{936, "ab", 1, 1},
                                           CutCase{936, "\xD6", 5, 1}, CutCase{65001, "a\xE4\xB8\xAD", 3, 1},
                                           CutCase{65001, "a\xE4\xB8\xAD", 4, 4}, CutCase{65001, "\xFF\xFF", 1, 1},
                                           CutCase{1252, "\xE9\xE9", 1, 1}));

}  // namespace
}  // namespace settings_test
