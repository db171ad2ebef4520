// File-system cases that only POSIX systems have.
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "settings_test_support.h"

namespace settings_test {
namespace {

using SettingsPosixFiles = ScratchFolder;

// The write changes the link's target and leaves the symbolic link itself in place. A read through
// the link then sees the new value.
TEST_F(SettingsPosixFiles, WriteThroughSymbolicLinkKeepsTheLink) {
  fs::create_directory(folder_ / "real");
  WriteBytes(folder_ / "real" / "config.ini", "[S]\na=1\n");
  fs::create_symlink(folder_ / "real" / "config.ini", File());
  ASSERT_EQ(Put("S", "a", "2", File()), 1);
  EXPECT_TRUE(fs::is_symlink(File()));
  EXPECT_EQ(ReadBytes(folder_ / "real" / "config.ini"), "[S]\na=2\n");
  EXPECT_EQ(Get("S", "a", "", 255, File()).text, "2");
}

// The owner read, owner write and group read mode set before the write is exactly what remains
// after it.
TEST_F(SettingsPosixFiles, ReplacementKeepsPermissions) {
  WriteBytes(File(), "[S]\na=1\n");
  fs::permissions(File(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_EQ(Put("S", "a", "2", File()), 1);
  EXPECT_EQ(fs::status(File()).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// Neither a FIFO nor a device file is handled as a settings file. Reads return the default, and
// writes return 0 and report failure.
TEST_F(SettingsPosixFiles, DeviceOrPipeInPlaceOfFile) {
  ASSERT_EQ(mkfifo(File().c_str(), 0666), 0);
  EXPECT_EQ(Get("S", "a", "d", 255, File()).text, "d");
  EXPECT_EQ(Put("S", "a", "1", File()), 0);
  EXPECT_EQ(Get("S", "a", "d", 255, "/dev/zero").text, "d");
  EXPECT_EQ(Put("S", "a", "1", "/dev/null"), 0);
}

}  // namespace
}  // namespace settings_test
