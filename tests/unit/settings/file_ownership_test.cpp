// A write by another user keeps the file's owner, group and mode, and works
// wherever the file itself is writable. Runs as root, which acts as the other
// users in forked children.
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "settings_test_support.h"

namespace settings_test {
namespace {

constexpr uid_t kOwner = 1000;
constexpr uid_t kColleague = 1001;  // another user in the shared group
constexpr gid_t kShared = 100;
constexpr gid_t kOwnerGroup = 1000;

struct Writer {
  uid_t uid;
  gid_t gid;
  std::vector<gid_t> groups;
};

struct OwnershipCase {
  const char* name;
  mode_t folderMode;
  uid_t folderOwner;
  uid_t fileOwner;
  gid_t fileGroup;
  mode_t fileMode;
  Writer writer;
  bool replaced;  // a new file took the name (else it was rewritten in place)
};

const OwnershipCase kCases[] = {
    // A group-shared file in a shared folder: a replacement would become the
    // colleague's and lock its owner out.
    {"GroupSharedFileInWritableFolder", 0777, kOwner, kOwner, kShared, 0664, {kColleague, kColleague, {kShared}}, false},
    {"WritableFileInReadOnlyFolder", 0555, kOwner, kOwner, kShared, 0666, {kColleague, kColleague, {kShared}}, false},
    {"WritableFileInStickyFolderOfAnotherUser", 01777, 0, kOwner, kShared, 0664, {kColleague, kColleague, {kShared}}, false},
    // The owner may keep a group of theirs: the safe replacement is used.
    {"OwnersFileWithSupplementaryGroup", 0755, kOwner, kOwner, kShared, 0640, {kOwner, kOwnerGroup, {kShared}}, true},
    {"RootKeepsAnotherUsersFile", 0755, 0, kOwner, kShared, 0600, {0, 0, {}}, true},
};

void PrintTo(const OwnershipCase& c, std::ostream* os) { *os << c.name; }

class FileOwnership : public ScratchFolder, public ::testing::WithParamInterface<OwnershipCase> {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "acting as other users needs root";
    ScratchFolder::SetUp();
  }
};

// Writes as `writer` in a child; its result.
int WriteAs(const Writer& writer, const std::string& file) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (setgroups(writer.groups.size(), writer.groups.data()) != 0 || setresgid(writer.gid, writer.gid, writer.gid) != 0 ||
        setresuid(writer.uid, writer.uid, writer.uid) != 0)
      _exit(100);
    _exit(settings::WritePrivateProfileStringA("S", "k", "new", file.c_str()));
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_P(FileOwnership, WriteKeepsOwnerGroupAndMode) {
  const OwnershipCase& c = GetParam();
  const fs::path folder = folder_ / "shared";
  fs::create_directory(folder);
  const std::string file = (folder / "config.ini").string();
  WriteBytes(file, "; notes\n[S]\nk=old\n");
  ASSERT_EQ(chown(file.c_str(), c.fileOwner, c.fileGroup), 0);
  ASSERT_EQ(chmod(file.c_str(), c.fileMode), 0);
  ASSERT_EQ(chown(folder.c_str(), c.folderOwner, kShared), 0);
  ASSERT_EQ(chmod(folder.c_str(), c.folderMode), 0);
  struct stat before;
  ASSERT_EQ(stat(file.c_str(), &before), 0);

  ASSERT_EQ(WriteAs(c.writer, file), 1);

  struct stat after;
  ASSERT_EQ(stat(file.c_str(), &after), 0);
  EXPECT_EQ(ReadBytes(file), "; notes\n[S]\nk=new\n");
  EXPECT_EQ(after.st_uid, c.fileOwner);
  EXPECT_EQ(after.st_gid, c.fileGroup);
  EXPECT_EQ(after.st_mode & 07777, c.fileMode);
  EXPECT_EQ(after.st_ino != before.st_ino, c.replaced);
  chmod(folder.c_str(), 0755);
  EXPECT_EQ(std::vector<std::string>{"config.ini"}, [&] {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    return names;
  }()) << "no temporary file may be left";
}

INSTANTIATE_TEST_SUITE_P(Writers, FileOwnership, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace settings_test
