/*
 * Checks the X11 text helpers: CompoundTextToUtf8 turning compound-text property values into
 * UTF-8, StringToUtf8 choosing between UTF-8 and Latin-1 for plain string properties, and
 * IsValidUtf8 deciding which byte runs are characters. Each conversion case is one input with its
 * expected output, and its description becomes the test name.
 */
#include "platform/x11/text.h"

#include <gtest/gtest.h>

namespace platform::x11 {
namespace {

// One conversion case: a readable label, the raw property bytes and the UTF-8 expected back.
struct Conversion {
  const char* what;
  std::string input;
  std::string expected;
};

class CompoundText : public testing::TestWithParam<Conversion> {};

TEST_P(CompoundText, ConvertsToUtf8) {
  EXPECT_EQ(CompoundTextToUtf8(GetParam().input), GetParam().expected);
}

// As the cases show, a pair from an unknown set or one the set cannot map yields '?', a pair cut
// short yields nothing, and direction hints and controls other than tab are dropped.
INSTANTIATE_TEST_SUITE_P(
    Segments, CompoundText,
    testing::Values(
        Conversion{"ascii", "xmessage", "xmessage"},
        // Latin-1 right half is in GR from the start, no designation needed.
        Conversion{"latin1", "Se\xf1" "al", "Señal"},
        Conversion{"gb2312 in GR", "\x1b$)A\xcf\xfb\xcf\xa2", "消息"},
        Conversion{"gb2312 then ascii", "\x1b$)A\xcf\xfb\x1b-A ok", "消 ok"},
        Conversion{"gb2312 in GL", "\x1b$(A\x4f\x7b\x1b(B!", "消!"},
        Conversion{"jis x 0208", "\x1b$)B\xa4\xa2", "あ"},
        Conversion{"ksc 5601", "\x1b$)C\xc7\xd1", "한"},
        Conversion{"utf-8 segment", "a\x1b%G\xe4\xb8\xad\x1b%@b", "a中b"},
        Conversion{"unknown 94x94 set", "\x1b$)Z\xa1\xa1x", "?x"},
        Conversion{"pair cut short", "\x1b$)A\xcf", ""},
        Conversion{"unmapped gb2312 pair", "\x1b$)A\xaa\xa1\xcf\xfb", "?消"},
        Conversion{"direction hint", "\x9b" "1]abc\x9b]", "abc"},
        Conversion{"controls dropped", "a\x01\tb", "a\tb"}),
    [](const testing::TestParamInfo<Conversion>& info) {
      // Test names allow only letters, digits and underscores, so "gb2312 in GR" becomes
      // "gb2312_in_GR".
      std::string name = info.param.what;
      for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

// Valid UTF-8 is kept as it is; otherwise every byte is read as Latin-1, so the two cut bytes grow
// to four.
TEST(StringProperty, TakesValidUtf8AsSuchAndElseLatin1) {
  EXPECT_EQ(StringToUtf8("Caf\xe9"), "Café");
  EXPECT_EQ(StringToUtf8("Café"), "Café");  // raw UTF-8 as xdotool writes it
  EXPECT_EQ(StringToUtf8("\xe4\xb8"), "\xc3\xa4\xc2\xb8");  // cut UTF-8 is Latin-1
}

TEST(Utf8Validity, RejectsWhatIsNoCharacter) {
  EXPECT_TRUE(IsValidUtf8("关闭 ok \xf0\x9f\x98\x80"));
  EXPECT_FALSE(IsValidUtf8("\xc0\xaf"));          // overlong '/'
  EXPECT_FALSE(IsValidUtf8("\xed\xa0\x80"));      // surrogate
  EXPECT_FALSE(IsValidUtf8("\xf4\x90\x80\x80"));  // beyond U+10FFFF
  EXPECT_FALSE(IsValidUtf8("\xe5\x85"));          // cut short
  EXPECT_FALSE(IsValidUtf8("\x80"));
}

}  // namespace
}  // namespace platform::x11
