/*
 * Tests the folder helpers on a real temporary folder. MakePrivateFolder must create nested
 * folders, succeed again when they exist and fail where a file stands. FolderWritable must tell a
 * writable folder from a missing path or a file, and leave nothing behind from its probe.
 */
#include "settings/user_folders.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/unit/support/temp_folder.h"

namespace {

using testing_support::TempFolder;
using testing_support::WriteBytes;
namespace fs = std::filesystem;

TEST(UserFoldersTest, MakePrivateFolderCreatesMissingParents) {
  TempFolder folder;
  const fs::path target = folder.path() / "config" / "quillfen";
  ASSERT_TRUE(settings::MakePrivateFolder(target.string()));
  EXPECT_TRUE(fs::is_directory(target));
  // Asking again is no failure.
  EXPECT_TRUE(settings::MakePrivateFolder(target.string()));
}

// A file named config blocks both a folder beneath it and a folder in its place.
TEST(UserFoldersTest, MakePrivateFolderFailsWhereAFileStands) {
  TempFolder folder;
  WriteBytes(folder.File("config"), "not a folder");
  EXPECT_FALSE(settings::MakePrivateFolder((folder.path() / "config" / "quillfen").string()));
  EXPECT_FALSE(settings::MakePrivateFolder(folder.File("config")));
  // The failed attempts leave the file's contents as they were.
  EXPECT_EQ(testing_support::ReadBytes(folder.File("config")), "not a folder");
}

TEST(UserFoldersTest, FolderWritable) {
  TempFolder folder;
  WriteBytes(folder.File("file"), "x");
  EXPECT_TRUE(settings::FolderWritable(folder.path().string()));
  EXPECT_FALSE(settings::FolderWritable(folder.File("missing")));
  EXPECT_FALSE(settings::FolderWritable(folder.File("file")));
  // The probe leaves nothing behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

}  // namespace
