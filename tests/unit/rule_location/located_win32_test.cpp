// The rule file's place as this process finds it on Windows: a copy inside a
// Program Files folder keeps its rules under %APPDATA%\Quillfen, made on the
// spot; a copy in a folder of its own keeps them beside itself.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "rules/rule_store.h"
#include "settings/executable_folder.h"
#include "tests/unit/support/temp_folder.h"

namespace {

using testing_support::TempFolder;

std::wstring Wide(const std::string& utf8) {
  return std::filesystem::u8path(utf8).wstring();
}

// Sets one variable for the test's life, then removes it or puts it back.
class ScopedEnv {
 public:
  ScopedEnv(const wchar_t* name, const std::wstring& value) : name_(name) {
    wchar_t old[32768];
    const DWORD n = GetEnvironmentVariableW(name, old, 32768);
    had_ = n > 0 && n < 32768;
    if (had_) old_.assign(old, n);
    SetEnvironmentVariableW(name, value.c_str());
  }
  ~ScopedEnv() { SetEnvironmentVariableW(name_, had_ ? old_.c_str() : nullptr); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const wchar_t* name_;
  bool had_ = false;
  std::wstring old_;
};

TEST(RuleFileNameWin32Test, BesideAnExecutableInAFolderOfItsOwn) {
  EXPECT_EQ(rules::RuleFileName(), settings::ExecutableFolder() + "\\config.ini");
}

TEST(RuleFileNameWin32Test, InsideProgramFilesUnderAppData) {
  TempFolder appData;
  ScopedEnv programFiles(L"ProgramFiles", Wide(settings::ExecutableFolder()));
  ScopedEnv roaming(L"APPDATA", appData.path().wstring());
  const std::filesystem::path folder = appData.path() / "Quillfen";
  EXPECT_EQ(Wide(rules::RuleFileName()), (folder / "config.ini").wstring());
  EXPECT_TRUE(std::filesystem::is_directory(folder));
}

}  // namespace
