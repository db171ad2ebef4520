// A writer killed at any instant leaves the old file or the new one, whole.
// POSIX only: the writer is a forked child killed with SIGKILL.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>

#include "settings/file_access.h"
#include "settings_test_support.h"

namespace settings_test {
namespace {

using SettingsCrashSafety = ScratchFolder;

TEST_F(SettingsCrashSafety, KilledWriterLeavesOldOrNewFileWhole) {
  // A large value stretches each write, so kills land inside one.
  const std::string filler(64 * 1024, 'f');
  const std::string head = "; kept\r\n[S]\r\nk=";
  const std::string tail = filler + "\r\n[T]\r\nx=1\r\n";
  WriteBytes(File(), head + "0" + tail);

  std::mt19937 rng(12345);
  std::set<std::string> seen;
  long next = 1;
  for (int kill = 0; kill < 200; ++kill) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      for (long n = next;; ++n) settings::WritePrivateProfileStringA("S", "k", (std::to_string(n) + filler).c_str(), File().c_str());
    }
    usleep(static_cast<useconds_t>(rng() % 6000));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    next += 1000000;

    const std::string bytes = ReadBytes(File());
    ASSERT_TRUE(bytes.starts_with(head) && bytes.ends_with(tail)) << "torn file after kill " << kill;
    const std::string number = bytes.substr(head.size(), bytes.size() - head.size() - tail.size());
    ASSERT_FALSE(number.empty());
    ASSERT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << "kill " << kill;
    seen.insert(number);
  }
  EXPECT_GT(seen.size(), 20u) << "the writer hardly ever finished a write";

  // Temporaries of killed writers are young, so a normal write leaves them.
  ASSERT_EQ(Put("S", "k", "done", File()), 1);
  EXPECT_EQ(Get("S", "k", "", 255, File()).text, "done");
}

}  // namespace
}  // namespace settings_test
