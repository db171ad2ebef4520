#include "platform/common/names.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/common/copy_text.h"
#include "platform/common/handle_range.h"
#include "settings/code_page.h"

namespace platform {
namespace {

TEST(FoldCase, FoldsAsciiOnlyAndKeepsOtherBytes) {
  EXPECT_EQ(FoldCase("XClock"), "xclock");
  EXPECT_EQ(FoldCase("ÄÖ Title"), "ÄÖ title");
  EXPECT_EQ(FoldCase("关闭"), "关闭");
  EXPECT_NE(FoldCase("Title"), FoldCase("Title "));
}

// Folding works on eight bytes at once: every byte value, at every place of
// a word and in the tail, must come out as the byte-by-byte rule says.
TEST(FoldCase, EveryByteAtEveryPlace) {
  for (int value = 0; value < 256; ++value) {
    const char byte = static_cast<char>(value);
    const char expected = value >= 'A' && value <= 'Z' ? static_cast<char>(value + 32) : byte;
    for (std::size_t at = 0; at < 19; ++at) {
      std::string text(19, 'Q');
      text[at] = byte;
      std::string want(19, 'q');
      want[at] = expected;
      ASSERT_EQ(FoldCase(text), want) << "byte " << value << " at " << at;
    }
  }
}

// The ranges are what lets a handle's value alone pick its source.
TEST(HandleRanges, XIdsAndEachNativeSourceNeverShareAHandle) {
  EXPECT_TRUE(IsXHandle(1));
  EXPECT_TRUE(IsXHandle(kXHandleLimit - 1));
  EXPECT_FALSE(IsXHandle(0));
  EXPECT_FALSE(IsXHandle(-5));
  EXPECT_FALSE(IsXHandle(kWaylandHandles.first));
  EXPECT_GT(kWaylandHandles.first, kXHandleLimit);
  EXPECT_GT(kGnomeHandles.first, kWaylandHandles.last);
  EXPECT_FALSE(kWaylandHandles.Contains(kGnomeHandles.first));
  EXPECT_FALSE(kGnomeHandles.Contains(kWaylandHandles.last));
}

// Every source's texts reach the caller's buffer alike: in the ANSI code
// page, cut to the buffer, never inside a character.
struct CopyCase {
  std::uint32_t codePage;
  const char* utf8;
  std::int32_t size;
  const char* expected;  // bytes in the code page
};

class CopyTextOutTest : public ::testing::TestWithParam<CopyCase> {
 protected:
  void TearDown() override { settings::OverrideAnsiCodePage(0); }
};

TEST_P(CopyTextOutTest, CutsToTheBufferWithoutSplittingACharacter) {
  const CopyCase& c = GetParam();
  settings::OverrideAnsiCodePage(c.codePage);
  char buffer[16] = "untouched";
  const std::int32_t copied = CopyTextOut(c.utf8, buffer, c.size);
  EXPECT_EQ(copied, static_cast<std::int32_t>(std::strlen(c.expected)));
  if (c.size > 0) {
    EXPECT_STREQ(buffer, c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sources, CopyTextOutTest,
    ::testing::Values(CopyCase{settings::kCodePageUtf8, "foot", 16, "foot"},
                      CopyCase{settings::kCodePageUtf8, "记事本窗口", 8, "记事"},
                      CopyCase{settings::kCodePageGbk, "记事本", 16, "\xBC\xC7\xCA\xC2\xB1\xBE"},
                      CopyCase{settings::kCodePageGbk, "记事本", 6, "\xBC\xC7\xCA\xC2"},
                      CopyCase{settings::kCodePageUtf8, "x", 0, ""}));

TEST(CopyTextOut, NoBufferCopiesNothing) { EXPECT_EQ(CopyTextOut("x", nullptr, 8), 0); }

}  // namespace
}  // namespace platform
