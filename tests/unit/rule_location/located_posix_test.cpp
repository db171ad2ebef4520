// The rule file's place as this process finds it on Linux: the environment
// and the account database.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "settings/user_folders.h"
#include "tests/unit/support/temp_folder.h"

namespace {

using testing_support::TempFolder;

// Sets or unsets one variable for the test's life.
class ScopedEnv {
 public:
  // Keeps the earlier value, if any, before changing it; a null value unsets the variable.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  // Puts the earlier value back, or unsets the variable if there was none.
  ~ScopedEnv() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }
  // Copying is disabled so that only one object restores the variable.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Home directory of the effective user from the account database, or empty when there is no entry.
std::string AccountHome() {
  const passwd* entry = getpwuid(geteuid());
  return entry && entry->pw_dir ? entry->pw_dir : "";
}

TEST(UserConfigBaseLinuxTest, FromTheEnvironment) {
  TempFolder home;
  const std::string homePath = home.path().string();
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", (homePath + "/xdg").c_str());
    ScopedEnv h("HOME", homePath.c_str());
    EXPECT_EQ(settings::UserConfigBase(), homePath + "/xdg");
  }
  {
    // A relative XDG_CONFIG_HOME is passed over in favour of HOME/.config.
    ScopedEnv xdg("XDG_CONFIG_HOME", "relative/xdg");
    ScopedEnv h("HOME", homePath.c_str());
    EXPECT_EQ(settings::UserConfigBase(), homePath + "/.config");
  }
  {
    // With both variables unset, the base comes from the account's home, or is empty when that has
    // none.
    ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
    ScopedEnv h("HOME", nullptr);
    const std::string account = AccountHome();
    EXPECT_EQ(settings::UserConfigBase(), account.empty() ? "" : account + "/.config");
  }
}

TEST(UserConfigBaseLinuxTest, RootPassesOverAnotherUsersHome) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root (as in CI): the rule applies to root only";
  TempFolder someoneElses;
  const std::string path = someoneElses.path().string();
  // Hands the folder to another owner so that root does not own it.
  ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
  ScopedEnv xdg("XDG_CONFIG_HOME", path.c_str());
  ScopedEnv h("HOME", path.c_str());
  // Root passes over both variables, which point at a folder it does not own, and uses its account
  // home.
  EXPECT_EQ(settings::UserConfigBase(), AccountHome() + "/.config");
}

TEST(UserFoldersLinuxTest, NewFoldersArePrivate) {
  TempFolder folder;
  const std::string target = folder.File("config") + "/quillfen";
  ASSERT_TRUE(settings::MakePrivateFolder(target));
  for (const std::string& made : {folder.File("config"), target}) {
    struct stat st {};
    ASSERT_EQ(stat(made.c_str(), &st), 0);
    // Both the created parent and the leaf must have permissions 0700.
    EXPECT_EQ(st.st_mode & 0777, 0700u) << made;
  }
}

}  // namespace
