/*
 * Starts each child with CreateProcessW on the path this program was loaded from, converting the
 * arguments from UTF-8 to UTF-16 on the way. Every child is started before any is waited for. A
 * child counts as failed if it cannot start, if its exit code cannot be read, or if that code is
 * non-zero.
 */
#include <windows.h>

#include "tests/unit/support/child_process.h"

namespace testing_support {

namespace {

std::wstring Wide(const std::string& s) {
  // The first call, with a null buffer, only measures the UTF-16 length. The second call fills a
  // string of exactly that size.
  const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

// Arguments here never hold quotes or trailing backslashes: quoting each is
// enough.
std::wstring CommandLine(const std::wstring& self, const std::vector<std::string>& arguments) {
  std::wstring line = L"\"" + self + L"\" " + Wide(kChildFlag);
  for (const std::string& a : arguments) line += L" \"" + Wide(a) + L"\"";
  return line;
}

}  // namespace

int RunChildren(const std::vector<std::vector<std::string>>& argumentLists) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::vector<HANDLE> children;
  int failed = 0;
  for (const auto& arguments : argumentLists) {
    std::wstring line = CommandLine(self, arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line it is given, which is why it gets the mutable
    // `line` buffer.
    if (!CreateProcessW(self, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
      ++failed;
      continue;
    }
    // Only the process handle is needed to wait and to read the exit code, so the thread handle is
    // closed at once.
    CloseHandle(process.hThread);
    children.push_back(process.hProcess);
  }
  for (HANDLE child : children) {
    WaitForSingleObject(child, INFINITE);
    DWORD code = 1;
    if (!GetExitCodeProcess(child, &code) || code != 0) ++failed;
    CloseHandle(child);
  }
  return failed;
}

}  // namespace testing_support
