// Files that are not what they should be: refused writes leave everything as
// it was, hostile contents neither crash nor hang.
#include <string>

#include "settings/file_access.h"
#include "settings/unicode_text.h"
#include "settings_test_support.h"

namespace settings_test {
namespace {

using namespace std::string_literals;
using ProfileFailure = ScratchFolder;

// Each kind of write must fail on a read-only file: replace, add, delete key and delete section.
// The bytes, the readable value and the folder's single entry must stay as they were.
TEST_F(ProfileFailure, ReadOnlyFileRefusesEveryWrite) {
  const std::string original = "[S]\r\na=1\r\n";
  WriteBytes(File(), original);
  // TearDown adds the owner's rights back so the folder can still be removed.
  fs::permissions(File(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  EXPECT_EQ(Put("S", "a", "2", File()), 0);
  EXPECT_EQ(Put("S", "b", "2", File()), 0);
  EXPECT_EQ(Put("S", "a", nullptr, File()), 0);
  EXPECT_EQ(Put("S", nullptr, nullptr, File()), 0);
  EXPECT_EQ(ReadBytes(File()), original);
  EXPECT_EQ(Get("S", "a", "d", 255, File()).text, "1");
  EXPECT_EQ(FolderEntries().size(), 1u);
}

// A folder at the file's path makes the write fail, leaves the folder standing, and makes every
// read fall back to the default.
TEST_F(ProfileFailure, FolderInPlaceOfFile) {
  fs::create_directory(File());
  EXPECT_EQ(Put("S", "a", "1", File()), 0);
  EXPECT_TRUE(fs::is_directory(File()));
  EXPECT_EQ(Get("S", "a", "d", 255, File()).text, "d");
  // A null section lists section names; a folder yields none, so the count is 0.
  EXPECT_EQ(Get(nullptr, nullptr, "d", 255, File()).count, 0u);
  EXPECT_EQ(FolderEntries().size(), 1u);
}

// The write must not create the missing parent folder on its way to failing.
TEST_F(ProfileFailure, MissingFolder) {
  const std::string file = (folder_ / "gone" / "config.ini").string();
  EXPECT_EQ(Put("S", "a", "1", file), 0);
  EXPECT_FALSE(fs::exists(folder_ / "gone"));
  EXPECT_EQ(Get("S", "a", "d", 255, file).text, "d");
  EXPECT_TRUE(FolderEntries().empty());
}

// A read without a file name still copies the default and returns its length of 1, while the write
// returns 0.
TEST_F(ProfileFailure, NullFileName) {
  char buffer[8];
  EXPECT_EQ(settings::GetPrivateProfileStringA("S", "k", "d", buffer, 8, nullptr), 1u);
  EXPECT_STREQ(buffer, "d");
  EXPECT_EQ(settings::WritePrivateProfileStringA("S", "k", "v", nullptr), 0);
}

// Garbage with NULs, stray brackets and every kind of line break.
std::string Garbage(std::size_t size, unsigned seed) {
  // A fixed seed per round makes each failing round reproducible from the seed printed with it.
  std::mt19937 rng(seed);
  // The explicit length of 15 keeps the leading NUL and the bytes after it, which a C-string
  // constructor would stop at.
  const std::string alphabet = std::string("\0\r\n[]=;\"' \t\x1A\xFF\xFE\x81", 15) + "abcS";
  std::string bytes;
  for (std::size_t i = 0; i < size; ++i)
    bytes += (rng() % 4 == 0) ? alphabet[rng() % alphabet.size()] : static_cast<char>(rng());
  return bytes;
}

// The reads only have to return without crashing or hanging, so their results are not checked. The
// write must then add only its own section at the end.
TEST_F(ProfileFailure, BinaryGarbageIsReadAndKeptByteForByte) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    std::string garbage = Garbage(4096, seed);
    // A trailing break, so the appended section is all that changes.
    garbage += "\r\n";
    WriteBytes(File(), garbage);
    Get(nullptr, nullptr, "", 8192, File());
    Get("S", nullptr, "", 8192, File());
    Get("S", "a", "", 255, File());
    ASSERT_EQ(Put("Quillfen", "0", "Cls,Title", File()), 1);
    EXPECT_EQ(Get("Quillfen", "0", "", 255, File()).text, "Cls,Title");
    const std::string after = ReadBytes(File());
    // A chance "[Quillfen]" inside the garbage would make the write go there instead, so the exact
    // bytes are compared only when it is absent.
    if (garbage.find("[Quillfen]") == std::string::npos) {
      EXPECT_EQ(after, garbage + "[Quillfen]\r\n0=Cls,Title\r\n") << "seed " << seed;
    }
  }
}

TEST_F(ProfileFailure, TenMegabyteFile) {
  std::string big = "[Quillfen]\r\n";
  while (big.size() < 10u << 20) big += "k" + std::to_string(big.size()) + "=" + std::string(80, 'v') + "\r\n";
  big += "last=end\r\n";
  WriteBytes(File(), big);
  EXPECT_EQ(Get("Quillfen", "last", "", 255, File()).text, "end");
  ASSERT_EQ(Put("Quillfen", "last", "changed", File()), 1);
  EXPECT_EQ(Get("Quillfen", "last", "", 255, File()).text, "changed");
  // "changed" is 4 bytes longer than "end", and no other byte may move.
  EXPECT_EQ(ReadBytes(File()).size(), big.size() + 4);
}

// FF FE is the UTF-16LE byte order mark, followed by the text converted to UTF-16LE.
std::string Utf16File(const std::string& utf8) { return "\xFF\xFE" + settings::Utf8ToUtf16le(utf8); }

TEST_F(ProfileFailure, Utf16FileIsReadAndStaysUtf16) {
  WriteBytes(File(), Utf16File("; 规则\r\n[Quillfen]\r\n0=窗口,标题\r\n"));
  EXPECT_EQ(Get("Quillfen", "0", "", 255, File()).text, "窗口,标题");
  ASSERT_EQ(Put("Quillfen", "1", "Cls,Title", File()), 1);
  EXPECT_EQ(ReadBytes(File()), Utf16File("; 规则\r\n[Quillfen]\r\n0=窗口,标题\r\n1=Cls,Title\r\n"));
}

// Under GBK the value is returned as code-page bytes, and a code-page value written back is stored
// as UTF-16 again.
TEST_F(ProfileFailure, Utf16FileUnderDoubleByteCodePage) {
  settings::OverrideAnsiCodePage(settings::kCodePageGbk);
  WriteBytes(File(), Utf16File("[Quillfen]\r\n0=窗口\r\n"));
  EXPECT_EQ(Get("Quillfen", "0", "", 255, File()).text, "\xB4\xB0\xBF\xDA");
  ASSERT_EQ(Put("Quillfen", "0", "\xB1\xEA\xCC\xE2", File()), 1);
  EXPECT_EQ(ReadBytes(File()), Utf16File("[Quillfen]\r\n0=标题\r\n"));
}

// The comment line holds a character GBK has no form for, so the write returns 0 and the file
// keeps every byte.
TEST_F(ProfileFailure, Utf16FileTheCodePageCannotHoldIsNotRewritten) {
  settings::OverrideAnsiCodePage(settings::kCodePageGbk);
  const std::string original = Utf16File("; \xF0\x9F\x98\x80 smile\r\n[Quillfen]\r\n0=a\r\n");
  WriteBytes(File(), original);
  EXPECT_EQ(Get("Quillfen", "0", "", 255, File()).text, "a");
  EXPECT_EQ(Put("Quillfen", "0", "b", File()), 0);
  EXPECT_EQ(ReadBytes(File()), original);
}

TEST_F(ProfileFailure, Utf16FileWithOddLengthAndLoneSurrogate) {
  // The `s` suffix keeps the embedded NULs. The lone surrogate unit and the odd final byte each
  // read back as '?'.
  WriteBytes(File(), "\xFF\xFE[\0S\0]\0\n\0k\0=\0\x00\xD8v\0\x41"s);
  EXPECT_EQ(Get("S", "k", "", 255, File()).text, "?v?");
}

// Only the temporary carrying this file's prefix and two hours of age is removed. The young one
// and the one named for other.ini stay.
TEST_F(ProfileFailure, StaleTemporariesOfKilledWritersRemoved) {
  const std::string prefix = settings::TemporaryNamePrefix("config.ini");
  const std::string stale = prefix + "999-1.tmp", young = prefix + "999-2.tmp", foreign = "other.ini.~qf1-1.tmp";
  for (const std::string& name : {stale, young, foreign}) WriteBytes(File(name), "partial");
  SetAge(File(stale), std::chrono::hours(2));
  SetAge(File(foreign), std::chrono::hours(2));
  ASSERT_EQ(Put("S", "k", "v", File()), 1);
  EXPECT_FALSE(fs::exists(File(stale)));
  EXPECT_TRUE(fs::exists(File(young)));
  EXPECT_TRUE(fs::exists(File(foreign)));
}

}  // namespace
}  // namespace settings_test
