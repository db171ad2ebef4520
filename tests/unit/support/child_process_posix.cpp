/*
 * Starts each child by forking and running this program's own executable, found through
 * /proc/self/exe, with the child flag first and that child's arguments after it. All children are
 * started before any is waited for. A failed fork, or no executable path, counts as failed, and so
 * does any child that does not exit normally with status 0.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <climits>

#include "tests/unit/support/child_process.h"

namespace testing_support {

int RunChildren(const std::vector<std::vector<std::string>>& argumentLists) {
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return static_cast<int>(argumentLists.size());
  self[n] = '\0';
  std::vector<pid_t> children;
  int failed = 0;
  for (const auto& arguments : argumentLists) {
    std::vector<std::string> all{self, kChildFlag};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      execv(self, argv.data());
      // Reached only if execv failed. _exit ends the forked copy without running the parent's exit
      // handlers or flushing its stdio buffers.
      _exit(127);
    }
    if (pid < 0) {
      ++failed;
    } else {
      children.push_back(pid);
    }
  }
  for (pid_t pid : children) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
  }
  return failed;
}

}  // namespace testing_support
