// cInifile under code page 936: UTF-8 in the program, GBK in the file that
// kernel32 reads and writes.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "settings/ini_file.h"
#include "text_files.h"

namespace differential {
namespace {

// Each test gets a fresh folder whose config.ini holds nothing yet, and a cInifile pointed at that
// file with section Quillfen chosen before the test body runs.
class IniFileUnderGbk : public testing::Test {
 protected:
  void SetUp() override {
    // The expected bytes come from AnsiOf, which converts to the ANSI code page, so they are GBK
    // only when that page is 936; the assertion stops the test otherwise.
    ASSERT_EQ(GetACP(), 936u) << "run under LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8";
    Settings.Path(file);
    Settings.Section("Quillfen");
  }
  // Reads through kernel32 itself with an empty default and a 255-byte buffer, so the result is
  // the ANSI bytes kernel32 finds in the file.
  std::string Kernel32Value(const std::string& key) {
    char buf[255];
    ::GetPrivateProfileStringA("Quillfen", key.c_str(), "", buf, sizeof buf, file.c_str());
    return buf;
  }

  // folder is declared before file, so it is constructed first and file's initializer can already
  // call folder.File.
  CaseFolder folder{"IniFileUnderGbk"};
  std::string file = folder.File("config.ini");
  settings::cInifile Settings;
};

TEST_F(IniFileUnderGbk, ReadsWhatKernel32Wrote) {
  ASSERT_NE(::WritePrivateProfileStringA("Quillfen", "0", AnsiOf("Notepad,无标题 - 记事本").c_str(),
                                         file.c_str()),
            0);
  Settings.Key("0");
  EXPECT_EQ(Settings.Value(), "Notepad,无标题 - 记事本");
}

TEST_F(IniFileUnderGbk, WritesWhatKernel32Reads) {
  std::string value = "广告,弹窗";
  Settings.Key("1");
  Settings.Value(value);
  EXPECT_TRUE(Settings.Success());
  EXPECT_EQ(value, "广告,弹窗");
  // Printable turns the GBK bytes into \xNN text, so a mismatch shows which bytes differ.
  EXPECT_EQ(Printable(Kernel32Value("1")), Printable(AnsiOf("广告,弹窗")));
}

// 200 characters are 400 GBK bytes; the read is expected to stop at 254 bytes, which is 127 whole
// characters. With a leading 'a', the 127th character would straddle byte 254, so only 126 follow
// it (253 bytes).
TEST_F(IniFileUnderGbk, LongChineseValueReadsBackCutAtWholeCharacter) {
  std::string value = Repeat("汉", 200);
  Settings.Key("2");
  Settings.Value(value);
  EXPECT_EQ(Settings.Value(), Repeat("汉", 127));
  std::string odd = "a" + Repeat("汉", 200);
  Settings.Value(odd);
  EXPECT_EQ(Settings.Value(), "a" + Repeat("汉", 126));
}

// Hangul has no GBK mapping, so it is stored as '?'. The test expects Value to rewrite the
// caller's string to the text actually stored.
TEST_F(IniFileUnderGbk, CharacterOutsideCodePageDoesNotSurvive) {
  std::string value = "한,x";
  Settings.Key("3");
  Settings.Value(value);
  EXPECT_TRUE(Settings.Success());
  EXPECT_EQ(value, "?,x");
  EXPECT_EQ(Kernel32Value("3"), "?,x");
}

TEST_F(IniFileUnderGbk, ChineseSectionsEnumerated) {
  ::WritePrivateProfileStringA(AnsiOf("甲").c_str(), "k", "v", file.c_str());
  ::WritePrivateProfileStringA(AnsiOf("乙").c_str(), "k", "v", file.c_str());
  std::vector<std::string> sections;
  // Starting at -1 proves that EnumerateAllSections set the count.
  std::int32_t count = -1;
  Settings.EnumerateAllSections(sections, count);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(sections, (std::vector<std::string>{"甲", "乙"}));
}

}  // namespace
}  // namespace differential
