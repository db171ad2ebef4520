// What a write does to the file on Windows beyond its text: the file's marks
// survive the replacement, and a reader that holds the file for a moment
// (a virus scanner, an indexer) delays the write instead of failing it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "settings/private_profile.h"
#include "text_files.h"

namespace differential {
namespace {

TEST(WindowsFiles, ReplacementKeepsTheFilesMarks) {
  CaseFolder folder("Marks");
  const std::string file = folder.File("config.ini");
  WriteFileBytes(file, "[S]\r\nk=old\r\n");
  constexpr DWORD kMarks = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
  ASSERT_TRUE(SetFileAttributesA(file.c_str(), kMarks));
  ASSERT_EQ(settings::WritePrivateProfileStringA("S", "k", "new", file.c_str()), 1);
  EXPECT_EQ(ReadFileBytes(file), "[S]\r\nk=new\r\n");
  EXPECT_EQ(GetFileAttributesA(file.c_str()) & kMarks, kMarks);
}

// Holds the file open with no sharing of delete or write for `ms`, from
// another thread, the way a scanner would.
struct Holder {
  std::string file;
  DWORD ms;
  HANDLE opened = CreateEventA(nullptr, TRUE, FALSE, nullptr);

  static DWORD WINAPI Run(void* self) {
    auto* holder = static_cast<Holder*>(self);
    HANDLE h = CreateFileA(holder->file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    SetEvent(holder->opened);
    Sleep(holder->ms);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    return 0;
  }
};

struct HeldCase {
  const char* name;
  DWORD holdMs;
  int expected;
};

TEST(WindowsFiles, WriteWaitsForABriefHolderAndGivesUpOnALongOne) {
  const HeldCase cases[] = {{"brief", 300, 1}, {"long", 3000, 0}};
  for (const HeldCase& c : cases) {
    CaseFolder folder(std::string("Held") + c.name);
    const std::string file = folder.File("config.ini");
    WriteFileBytes(file, "[S]\r\nk=old\r\n");
    Holder holder{file, c.holdMs};
    HANDLE thread = CreateThread(nullptr, 0, Holder::Run, &holder, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    WaitForSingleObject(holder.opened, INFINITE);
    EXPECT_EQ(settings::WritePrivateProfileStringA("S", "k", "new", file.c_str()), c.expected) << c.name;
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    CloseHandle(holder.opened);
    EXPECT_EQ(ReadFileBytes(file), c.expected ? "[S]\r\nk=new\r\n" : "[S]\r\nk=old\r\n") << c.name;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(folder.File("*").c_str(), &found);
    std::string others;
    if (search != INVALID_HANDLE_VALUE) {
      do {
        const std::string name = found.cFileName;
        if (name != "." && name != ".." && name != "config.ini") others += name + " ";
      } while (FindNextFileA(search, &found));
      FindClose(search);
    }
    EXPECT_EQ(others, "") << c.name << ": left beside the file";
  }
}

}  // namespace
}  // namespace differential
