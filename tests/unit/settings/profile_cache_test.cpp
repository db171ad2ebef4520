// Reads come from a parsed copy; every change to the file must still show on
// the next read.
#include <string>

#include "settings/profile_cache.h"
#include "settings_test_support.h"

namespace settings_test {
namespace {

class ProfileCache : public ScratchFolder {
 protected:
  std::string Value() { return Get("S", "k", "none", 255, File()).text; }
};

TEST_F(ProfileCache, RecentEditOfSameSizeWithModificationTimePutBack) {
  WriteBytes(File(), "[S]\nk=aaaa\n");
  ASSERT_EQ(Value(), "aaaa");
  const auto stamp = fs::last_write_time(File());
  WriteBytes(File(), "[S]\nk=bbbb\n");
  fs::last_write_time(File(), stamp);
  EXPECT_EQ(Value(), "bbbb");
}

// File times advance in clock ticks of a few milliseconds: an edit in place
// right after a read can leave size, inode and both times as they were.
TEST_F(ProfileCache, EditsWithinOneClockTick) {
  for (int round = 0; round < 50; ++round) {
    WriteBytes(File(), "[S]\nk=aaaa\n");
    ASSERT_EQ(Value(), "aaaa");
    WriteBytes(File(), "[S]\nk=bbbb\n");
    ASSERT_EQ(Value(), "bbbb") << "round " << round;
  }
}

TEST_F(ProfileCache, OldEditOfSameSizeWithModificationTimePutBack) {
  WriteBytes(File(), "[S]\nk=aaaa\n");
  SetAge(File(), std::chrono::hours(1));
  const auto stamp = fs::last_write_time(File());
  ASSERT_EQ(Value(), "aaaa");
  ASSERT_EQ(Value(), "aaaa");
  WriteBytes(File(), "[S]\nk=bbbb\n");
  fs::last_write_time(File(), stamp);
  EXPECT_EQ(Value(), "bbbb");
}

TEST_F(ProfileCache, FileReplacedByAnotherOfSameSizeAndTime) {
  WriteBytes(File(), "[S]\nk=aaaa\n");
  SetAge(File(), std::chrono::hours(1));
  ASSERT_EQ(Value(), "aaaa");
  WriteBytes(File("other.ini"), "[S]\nk=bbbb\n");
  fs::last_write_time(File("other.ini"), fs::last_write_time(File()));
  fs::rename(File("other.ini"), File());
  EXPECT_EQ(Value(), "bbbb");
}

TEST_F(ProfileCache, EditsOfEveryKind) {
  WriteBytes(File(), "[S]\nk=aaaa\n");
  ASSERT_EQ(Value(), "aaaa");
  WriteBytes(File(), "[S]\nk=longer value\n");
  EXPECT_EQ(Value(), "longer value");
  fs::remove(File());
  EXPECT_EQ(Value(), "none");
  WriteBytes(File(), "[S]\nk=back\n");
  EXPECT_EQ(Value(), "back");
}

TEST_F(ProfileCache, OwnWritesSeenAtOnce) {
  ASSERT_EQ(Put("S", "k", "1", File()), 1);
  EXPECT_EQ(Value(), "1");
  ASSERT_EQ(Put("S", "k", "2", File()), 1);
  EXPECT_EQ(Value(), "2");
  ASSERT_EQ(Put("S", "k", nullptr, File()), 1);
  EXPECT_EQ(Value(), "none");
  ASSERT_EQ(Put("S", "k", "3", File()), 1);
  ASSERT_EQ(Put("S", nullptr, nullptr, File()), 1);
  EXPECT_EQ(Value(), "none");
}

TEST_F(ProfileCache, FlushCallDropsCopiesAndReturnsZero) {
  WriteBytes(File(), "[S]\nk=aaaa\n");
  ASSERT_EQ(Value(), "aaaa");
  EXPECT_EQ(Put(nullptr, nullptr, nullptr, File()), 0);
  EXPECT_EQ(Value(), "aaaa");
}

TEST_F(ProfileCache, CodePageChangeReparses) {
  // 0x81 0x41 and 0x81 0x61 are two different characters in code page 936,
  // though their second bytes look like 'A' and 'a'.
  WriteBytes(File(), "[S]\n\x81\x41=upper\n\x81\x61=lower\n");
  settings::OverrideAnsiCodePage(settings::kCodePageUtf8);
  EXPECT_EQ(Get("S", "\x81\x61", "", 255, File()).text, "upper");
  settings::OverrideAnsiCodePage(settings::kCodePageGbk);
  EXPECT_EQ(Get("S", "\x81\x61", "", 255, File()).text, "lower");
}

// A copy stands for the file only if it was read once the file's times were
// older than the file system's time step: on FAT (two-second steps) an edit
// late in a step keeps the time, and the size, that an earlier edit had.
TEST(CopyTrust, ReadMustComeAfterTheTimeStepEnded) {
  constexpr std::int64_t s = 1'000'000'000;
  struct Case {
    const char* what;
    std::int64_t mtimeNs;
    std::int64_t readNs;
    bool trusted;
  } const cases[] = {
      {"fine times, read 2 s later", 100 * s + 123456789, 102 * s + 123456789, true},
      {"fine times, read 1.9 s later", 100 * s + 123456789, 102 * s + 23456789, false},
      {"whole seconds, read 2 s later", 100 * s, 102 * s, false},
      {"whole seconds, read 3.9 s later", 100 * s, 103 * s + 900000000, false},
      {"whole seconds, read 4 s later", 100 * s, 104 * s, true},
      {"time in the future", 200 * s, 104 * s, false},
  };
  for (const Case& c : cases) {
    settings::FileStamp stamp;
    stamp.kind = settings::FileStamp::Kind::File;
    stamp.mtimeNs = stamp.changeNs = c.mtimeNs;
    EXPECT_EQ(settings::CopyIsTrusted(stamp, c.readNs), c.trusted) << c.what;
  }
}

// A walk pins the file: its reads see one version, however the file changes
// meanwhile, and the next walk sees the change.
class ProfileWalk : public ProfileCache {
 protected:
  void Pin() { settings::PinProfile(settings::NativePath(File().c_str())); }
};

TEST_F(ProfileWalk, ReadsInsideAWalkSeeOneVersion) {
  WriteBytes(File(), "[S]\nk=aaaa\n");
  SetAge(File(), std::chrono::hours(1));
  Pin();
  EXPECT_EQ(Value(), "aaaa");
  WriteBytes(File(), "[S]\nk=a much longer value\n");
  EXPECT_EQ(Value(), "aaaa");
  fs::remove(File());
  EXPECT_EQ(Value(), "aaaa");
  settings::UnpinProfile();
  EXPECT_EQ(Value(), "none");
}

TEST_F(ProfileWalk, AFileMadeDuringAWalkIsSeenByTheNext) {
  Pin();
  EXPECT_EQ(Value(), "none");
  WriteBytes(File(), "[S]\nk=new\n");
  EXPECT_EQ(Value(), "none");
  settings::UnpinProfile();
  Pin();
  EXPECT_EQ(Value(), "new");
  settings::UnpinProfile();
}

TEST_F(ProfileWalk, OwnWriteEndsThePin) {
  WriteBytes(File(), "[S]\nk=aaaa\n");
  Pin();
  ASSERT_EQ(Value(), "aaaa");
  ASSERT_EQ(Put("S", "k", "bbbb", File()), 1);
  EXPECT_EQ(Value(), "bbbb");
  WriteBytes(File(), "[S]\nk=cccc\n");
  EXPECT_EQ(Value(), "cccc");
  settings::UnpinProfile();
}

TEST_F(ProfileWalk, NestedWalksShareThePinAndOtherFilesAreRead) {
  WriteBytes(File(), "[S]\nk=aaaa\n");
  WriteBytes(File("other.ini"), "[S]\nk=other\n");
  Pin();
  Pin();
  WriteBytes(File(), "[S]\nk=bbbb\n");
  settings::UnpinProfile();
  EXPECT_EQ(Value(), "aaaa");
  EXPECT_EQ(Get("S", "k", "", 255, File("other.ini")).text, "other");
  settings::UnpinProfile();
  EXPECT_EQ(Value(), "bbbb");
}

}  // namespace
}  // namespace settings_test
