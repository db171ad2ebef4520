// The claim is a named mutex in the session's namespace, named from the
// user's SID and the rules file's full path; the holder also owns a
// message-only window of a class of ours, named alike, that a later start
// finds and sends the recall message. Both go with the holder's process, so
// a copy that was killed or crashed leaves nothing behind. Another user's
// mutex of the same name cannot be opened (its default security is its
// owner's) and another user's window is skipped by its process token: never
// recalled, never in the way of a start.
#include <windows.h>
#include <sddl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "recall/recall.h"

namespace recall {

namespace {

constexpr wchar_t kClassName[] = L"QuillfenRecall";
constexpr UINT kRecallMessage = WM_APP + 0x51;
constexpr DWORD kAnswerTimeoutMs = 3000;
constexpr DWORD kPollMs = 20;

std::wstring Widen(const std::string& utf8) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  return wide;
}

std::string Narrow(const std::wstring& wide) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                         nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), length, nullptr,
                      nullptr);
  return utf8;
}

// The TOKEN_USER of a process's token, empty on failure.
std::vector<BYTE> TokenUserOf(HANDLE process) {
  std::vector<BYTE> user;
  HANDLE token = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return user;
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  user.resize(size);
  if (size == 0 || !GetTokenInformation(token, TokenUser, user.data(), size, &size)) user.clear();
  CloseHandle(token);
  return user;
}

PSID SidOf(std::vector<BYTE>& tokenUser) {
  return tokenUser.empty() ? nullptr : reinterpret_cast<TOKEN_USER*>(tokenUser.data())->User.Sid;
}

bool ProcessRunsAs(DWORD pid, PSID sid) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (process == nullptr) return false;
  std::vector<BYTE> user = TokenUserOf(process);
  CloseHandle(process);
  PSID theirs = SidOf(user);
  return theirs != nullptr && sid != nullptr && EqualSid(theirs, sid);
}

// NTFS compares names without case: one file, one claim.
std::wstring FullPathFolded(const std::wstring& file) {
  std::wstring full(MAX_PATH, L'\0');
  DWORD length = GetFullPathNameW(file.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (length >= full.size()) {
    full.resize(length);
    length = GetFullPathNameW(file.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  }
  full.resize(length == 0 ? 0 : length);
  if (full.empty()) full = file;
  CharLowerBuffW(full.data(), static_cast<DWORD>(full.size()));
  return full;
}

}  // namespace

struct Guard::Impl {
  HANDLE mutex = nullptr;
  HWND window = nullptr;
  std::function<void()> show;
};

namespace {

LRESULT CALLBACK RecallWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kRecallMessage) {
    auto* impl = reinterpret_cast<Guard::Impl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (impl != nullptr && impl->show) impl->show();
    return 1;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND CreateRecallWindow(const std::wstring& name, Guard::Impl* impl) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = RecallWindowProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = kClassName;
  RegisterClassW(&windowClass);  // fails harmlessly when registered already
  HWND window = CreateWindowExW(0, kClassName, name.c_str(), 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance,
                                nullptr);
  if (window != nullptr) SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(impl));
  return window;
}

// The holder's window, if it is this user's; nullptr while none is found.
HWND FindHolder(const std::wstring& name, PSID sid, DWORD* pid) {
  HWND window = nullptr;
  while ((window = FindWindowExW(HWND_MESSAGE, window, kClassName, name.c_str())) != nullptr) {
    GetWindowThreadProcessId(window, pid);
    if (*pid != GetCurrentProcessId() && ProcessRunsAs(*pid, sid)) return window;
  }
  return nullptr;
}

}  // namespace

Guard::Guard() : impl_(std::make_unique<Impl>()) {}

Guard::~Guard() {
  if (impl_->window != nullptr) DestroyWindow(impl_->window);
  if (impl_->mutex != nullptr) CloseHandle(impl_->mutex);
}

std::optional<int> Guard::ClaimOrRecall(const std::string& ruleFile) {
  if (impl_->mutex != nullptr) return std::nullopt;
  std::vector<BYTE> user = TokenUserOf(GetCurrentProcess());
  PSID sid = SidOf(user);
  LPWSTR sidText = nullptr;
  if (sid == nullptr || !ConvertSidToStringSidW(sid, &sidText)) return std::nullopt;
  const std::string key = ClaimKey(Narrow(sidText), Narrow(FullPathFolded(Widen(ruleFile))));
  LocalFree(sidText);
  const std::wstring name = Widen(key);
  const std::wstring mutexName = L"Local\\Quillfen.recall." + name;

  const DWORD start = GetTickCount();
  for (;;) {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, mutexName.c_str());
    if (mutex == nullptr) return std::nullopt;  // another user's: run unguarded
    if (GetLastError() != ERROR_ALREADY_EXISTS) {
      impl_->mutex = mutex;
      impl_->window = CreateRecallWindow(name, impl_.get());
      return std::nullopt;
    }
    CloseHandle(mutex);
    // The holder creates its window right after the mutex; it may be
    // starting still, or it may end meanwhile and free the name.
    DWORD pid = 0;
    if (HWND holder = FindHolder(name, sid, &pid)) {
      AllowSetForegroundWindow(pid);
      DWORD_PTR shown = 0;
      if (SendMessageTimeoutW(holder, kRecallMessage, 0, 0, SMTO_ABORTIFHUNG, kAnswerTimeoutMs, &shown) &&
          shown == 1) {
        return 0;
      }
      break;
    }
    if (GetTickCount() - start > kAnswerTimeoutMs) break;
    Sleep(kPollMs);
  }
  std::fprintf(stderr, "quillfen: another Quillfen runs with %s but did not answer\n", ruleFile.c_str());
  return 1;
}

void Guard::OnRecall(std::function<void()> show) { impl_->show = std::move(show); }

int Guard::fd() const { return -1; }

void Guard::Dispatch() {}

}  // namespace recall
