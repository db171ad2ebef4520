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

  const auto numberIn = [&](const std::string& bytes) -> std::string {
    if (!bytes.starts_with(head) || !bytes.ends_with(tail) || bytes.size() <= head.size() + tail.size()) return "";
    const std::string number = bytes.substr(head.size(), bytes.size() - head.size() - tail.size());
    return number.find_first_not_of("0123456789") == std::string::npos ? number : "";
  };

  std::mt19937 rng(12345);
  std::set<std::string> seen{"0"};
  std::string last = "0";
  long next = 1;
  for (int kill = 0; kill < 200; ++kill, next += 1000000) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      for (long n = next;; ++n)
        settings::WritePrivateProfileStringA("S", "k", (std::to_string(n) + filler).c_str(), File().c_str());
    }
    // Let the writer finish one write, so every round tests a replacement,
    // then kill it somewhere inside the writes that follow.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (numberIn(ReadBytes(File())) == last && std::chrono::steady_clock::now() < deadline) usleep(200);
    usleep(static_cast<useconds_t>(rng() % 3000));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);

    last = numberIn(ReadBytes(File()));
    ASSERT_FALSE(last.empty()) << "torn file after kill " << kill;
    seen.insert(last);
  }
  EXPECT_EQ(seen.size(), 201u) << "some writer never finished a write";

  // Temporaries of killed writers are young, so a normal write leaves them.
  ASSERT_EQ(Put("S", "k", "done", File()), 1);
  EXPECT_EQ(Get("S", "k", "", 255, File()).text, "done");
}

}  // namespace
}  // namespace settings_test
