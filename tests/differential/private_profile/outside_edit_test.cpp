// An edit from outside that keeps the file's size and last-write time, made as
// editors save: a new file renamed over the old one. Wine's kernel32 keys its
// cached copy on the last-write time alone and keeps serving it; ours keys on
// the file's identity too and must read the new text.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "settings/private_profile.h"
#include "text_files.h"

namespace differential {
namespace {

bool SetLastWriteTime(const std::string& path, const FILETIME& time) {
  HANDLE h = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool ok = SetFileTime(h, nullptr, nullptr, &time);
  CloseHandle(h);
  return ok;
}

TEST(OutsideEdit, ReplacementWithSameSizeAndTimeIsSeen) {
  CaseFolder folder("OutsideEdit");
  const std::string file = folder.File("config.ini");
  WriteFileBytes(file, "[Quillfen]\r\n0=a,b\r\n");
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER t{{now.dwLowDateTime, now.dwHighDateTime}};
  t.QuadPart -= 60ULL * 10'000'000ULL;
  const FILETIME minuteAgo{t.LowPart, t.HighPart};
  ASSERT_TRUE(SetLastWriteTime(file, minuteAgo));
  // Both caches trust a copy only once the file has sat still for 2 s.
  Sleep(2500);

  char ours[255];
  char theirs[255];
  settings::GetPrivateProfileStringA("Quillfen", "0", "", ours, 255, file.c_str());
  ::GetPrivateProfileStringA("Quillfen", "0", "", theirs, 255, file.c_str());
  ASSERT_STREQ(ours, "a,b");
  ASSERT_STREQ(theirs, "a,b");

  const std::string edited = folder.File("config.ini.new");
  WriteFileBytes(edited, "[Quillfen]\r\n0=c,d\r\n");
  ASSERT_TRUE(SetLastWriteTime(edited, minuteAgo));
  ASSERT_TRUE(MoveFileExA(edited.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING));

  settings::GetPrivateProfileStringA("Quillfen", "0", "", ours, 255, file.c_str());
  ::GetPrivateProfileStringA("Quillfen", "0", "", theirs, 255, file.c_str());
  EXPECT_STREQ(ours, "c,d");
  EXPECT_STREQ(theirs, "a,b") << "Wine keys its cache on the last-write time alone";
}

}  // namespace
}  // namespace differential
