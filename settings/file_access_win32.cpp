// File operations on Windows.
#include <windows.h>
#include <sddl.h>

#include <chrono>
#include <unordered_map>

#include "settings/code_page.h"
#include "settings/file_access.h"

namespace settings {
std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

namespace {

std::wstring Wide(const std::string& utf8) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
  return w;
}

std::int64_t UnixNs(FILETIME ft) {
  const std::int64_t ticks =
      static_cast<std::int64_t>((static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
  return (ticks - 116444736000000000LL) * 100;
}

std::int64_t UnixNs(LARGE_INTEGER t) {
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(t.QuadPart & 0xFFFFFFFF);
  ft.dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(t.QuadPart) >> 32);
  return UnixNs(ft);
}

FileStamp StampOf(DWORD attributes, std::int64_t size, LARGE_INTEGER lastWrite, LARGE_INTEGER change,
                  LARGE_INTEGER creation) {
  FileStamp s;
  s.kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? FileStamp::Kind::Folder : FileStamp::Kind::File;
  s.size = static_cast<std::uint64_t>(size);
  s.mtimeNs = UnixNs(lastWrite);
  s.changeNs = UnixNs(change);
  s.birthNs = UnixNs(creation);
  return s;
}

// Must give the same stamp as StatFile for the same file.
FileStamp StampOf(HANDLE h) {
  FILE_BASIC_INFO basic;
  LARGE_INTEGER size;
  if (!GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic) || !GetFileSizeEx(h, &size)) {
    FileStamp s;
    s.kind = FileStamp::Kind::Unreadable;
    return s;
  }
  return StampOf(basic.FileAttributes, size.QuadPart, basic.LastWriteTime, basic.ChangeTime, basic.CreationTime);
}

void RemoveStaleTemporaries(const std::wstring& folder, const std::string& baseName) {
  const std::string prefix = TemporaryNamePrefix(baseName);
  WIN32_FIND_DATAW found;
  HANDLE h = FindFirstFileW((folder + Wide(prefix) + L"*").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return;
  const std::int64_t now = NowNs();
  do {
    const int n = WideCharToMultiByte(CP_UTF8, 0, found.cFileName, -1, nullptr, 0, nullptr, nullptr);
    std::string name(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, found.cFileName, -1, name.data(), n, nullptr, nullptr);
    if (IsOurStaleTemporaryName(name, prefix) && now - UnixNs(found.ftLastWriteTime) > kStaleTemporaryNs)
      DeleteFileW((folder + found.cFileName).c_str());
  } while (FindNextFileW(h, &found));
  FindClose(h);
}

// What ntdll's NtQueryFullAttributesFile reports for a path.
struct NetworkOpenInformation {
  LARGE_INTEGER creationTime;
  LARGE_INTEGER lastAccessTime;
  LARGE_INTEGER lastWriteTime;
  LARGE_INTEGER changeTime;
  LARGE_INTEGER allocationSize;
  LARGE_INTEGER endOfFile;
  ULONG fileAttributes;
};

struct NtPathName {
  USHORT length;
  USHORT maximumLength;
  PWSTR buffer;
};

struct NtObjectAttributes {
  ULONG length;
  HANDLE rootDirectory;
  NtPathName* objectName;
  ULONG attributes;
  PVOID securityDescriptor;
  PVOID securityQualityOfService;
};

using QueryFullAttributesFile = LONG(WINAPI*)(NtObjectAttributes*, NetworkOpenInformation*);

QueryFullAttributesFile FindQueryFullAttributesFile() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll ? reinterpret_cast<QueryFullAttributesFile>(
                     reinterpret_cast<void*>(GetProcAddress(ntdll, "NtQueryFullAttributesFile")))
               : nullptr;
}

std::wstring NtPath(const std::wstring& dosPath) {
  const DWORD n = GetFullPathNameW(dosPath.c_str(), 0, nullptr, nullptr);
  std::wstring full(n, L'\0');
  full.resize(GetFullPathNameW(dosPath.c_str(), n, full.data(), nullptr));
  if (full.starts_with(L"\\\\?\\")) return L"\\??\\" + full.substr(4);
  if (full.starts_with(L"\\\\")) return L"\\??\\UNC\\" + full.substr(2);
  return L"\\??\\" + full;
}

constexpr LONG kNameNotFound = static_cast<LONG>(0xC0000034);
constexpr LONG kPathNotFound = static_cast<LONG>(0xC000003A);

}  // namespace

std::string NativePath(const char* ansiFileName) { return FromAnsi(ansiFileName); }

// The sweep asks thousands of times a second, and opening a handle for the
// file index costs tens of microseconds (hundreds under Wine). Asking by name
// gives the change time as well, which moves whenever the file is written,
// renamed or has its times set, and so stands in for the index.
FileStamp StatFile(const std::string& path) {
  static const QueryFullAttributesFile query = FindQueryFullAttributesFile();
  static std::string lastPath;
  static std::wstring lastNtPath;
  FileStamp s;
  if (!query) {
    s.kind = FileStamp::Kind::Unreadable;
    return s;
  }
  if (path != lastPath) {
    lastNtPath = NtPath(Wide(path));
    lastPath = path;
  }
  NtPathName name{static_cast<USHORT>(lastNtPath.size() * sizeof(wchar_t)),
                  static_cast<USHORT>(lastNtPath.size() * sizeof(wchar_t)), lastNtPath.data()};
  NtObjectAttributes attributes{sizeof(NtObjectAttributes), nullptr, &name, 0x40 /* OBJ_CASE_INSENSITIVE */,
                                nullptr, nullptr};
  NetworkOpenInformation info;
  const LONG status = query(&attributes, &info);
  if (status < 0) {
    if (status != kNameNotFound && status != kPathNotFound) s.kind = FileStamp::Kind::Unreadable;
    return s;
  }
  return StampOf(info.fileAttributes, info.endOfFile.QuadPart, info.lastWriteTime, info.changeTime,
                 info.creationTime);
}

bool ReadFileBytes(const std::string& path, std::string& bytes, FileStamp& stamp) {
  HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  stamp = StampOf(h);
  bool ok = stamp.kind == FileStamp::Kind::File && stamp.size <= kMaxFileBytes;
  bytes.clear();
  if (ok) {
    bytes.resize(static_cast<std::size_t>(stamp.size));
    DWORD got = 0;
    std::size_t total = 0;
    while (total < bytes.size() &&
           ReadFile(h, bytes.data() + total, static_cast<DWORD>(bytes.size() - total), &got, nullptr) && got > 0)
      total += got;
    bytes.resize(total);
  }
  CloseHandle(h);
  return ok;
}

bool IsReadOnlyFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

namespace {

bool WriteAllTo(HANDLE h, std::string_view contents) {
  std::size_t done = 0;
  while (done < contents.size()) {
    DWORD wrote = 0;
    if (!WriteFile(h, contents.data() + done, static_cast<DWORD>(contents.size() - done), &wrote, nullptr) ||
        wrote == 0)
      return false;
    done += wrote;
  }
  return true;
}

// A virus scanner or an indexer may hold the file for a moment.
constexpr DWORD kBusyPatienceMs = 1000;

bool Busy(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED;
}

// Runs `attempt` until it succeeds, fails for good, or the file stayed busy
// for about a second.
template <typename Attempt>
bool RetryWhileBusy(Attempt attempt) {
  const ULONGLONG start = GetTickCount64();
  for (;;) {
    if (attempt()) return true;
    if (!Busy(GetLastError()) || GetTickCount64() - start >= kBusyPatienceMs) return false;
    Sleep(20);
  }
}

// Truncate and write the file itself, as kernel32 does: for a writable file
// in a folder that takes no new files.
bool RewriteInPlace(const std::wstring& target, std::string_view contents) {
  HANDLE h = INVALID_HANDLE_VALUE;
  if (!RetryWhileBusy([&] {
        h = CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, TRUNCATE_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
        return h != INVALID_HANDLE_VALUE;
      }))
    return false;
  const bool ok = WriteAllTo(h, contents) && FlushFileBuffers(h);
  CloseHandle(h);
  return ok;
}

}  // namespace

bool ReplaceFileContents(const std::string& path, std::string_view contents) {
  const std::wstring target = Wide(path);
  const std::size_t slash = path.find_last_of("\\/");
  const std::string baseName = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::wstring folder = slash == std::string::npos ? std::wstring() : Wide(path.substr(0, slash + 1));
  RemoveStaleTemporaries(folder, baseName);
  const bool hadFile = GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES;

  const std::wstring temporary = folder + Wide(TemporaryName(baseName, GetCurrentProcessId()));
  HANDLE h = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    return hadFile && GetLastError() == ERROR_ACCESS_DENIED && RewriteInPlace(target, contents);
  }
  bool ok = WriteAllTo(h, contents) && FlushFileBuffers(h);
  CloseHandle(h);
  if (ok && hadFile) {
    // Wine's ReplaceFileW drops these marks; Windows keeps them anyway.
    const DWORD oldAttributes = GetFileAttributesW(target.c_str());
    if (oldAttributes != INVALID_FILE_ATTRIBUTES)
      SetFileAttributesW(temporary.c_str(), oldAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                                             FILE_ATTRIBUTE_ARCHIVE |
                                                             FILE_ATTRIBUTE_NOT_CONTENT_INDEXED));
    // ReplaceFileW keeps what a new file would lose: the ACL, the owner,
    // alternate streams. Given no backup name, Wine's makes one of its own
    // and leaves it behind when the file is busy: ours is removed either way.
    const std::wstring backup = temporary + L".old" + Wide(std::string(kTemporarySuffix));
    ok = RetryWhileBusy([&] {
      const bool replaced = ReplaceFileW(target.c_str(), temporary.c_str(), backup.c_str(),
                                         REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != FALSE;
      const DWORD error = GetLastError();
      // When the replacement could not take the name after the old file had
      // left it (ERROR_UNABLE_TO_MOVE_REPLACEMENT_2), the old file is the
      // backup: it goes back, never away.
      if (GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES)
        MoveFileExW(backup.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
      DeleteFileW(backup.c_str());
      SetLastError(error);
      return replaced;
    });
  } else if (ok) {
    ok = MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  }
  if (!ok) DeleteFileW(temporary.c_str());
  return ok;
}

namespace {

struct HeldLock {
  HANDLE mutex = nullptr;  // nullptr: no lock could be made, writes go ahead without
  int depth = 0;
};

std::unordered_map<std::string, HeldLock>& HeldLocks() {
  static std::unordered_map<std::string, HeldLock> held;
  return held;
}

// One name per file, whatever spelling of its path a writer uses (case,
// relative parts); another spelling through a link or a share is not
// recognised.
std::wstring LockName(const std::string& path) {
  const std::wstring wide = Wide(path);
  const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  std::wstring full(n, L'\0');
  full.resize(GetFullPathNameW(wide.c_str(), n, full.data(), nullptr));
  if (full.empty()) full = wide;
  CharUpperBuffW(full.data(), static_cast<DWORD>(full.size()));
  std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
  for (wchar_t c : full) {
    hash ^= static_cast<std::uint16_t>(c);
    hash *= 1099511628211ull;
  }
  wchar_t hex[17];
  for (int i = 15; i >= 0; --i, hash >>= 4) hex[i] = L"0123456789abcdef"[hash & 15];
  hex[16] = L'\0';
  return std::wstring(L"Quillfen-profile-") + hex;
}

// In the global namespace, so that the writers of every session on this
// machine meet; any signed-in user may wait for it and release it, no more.
HANDLE OpenLockMutex(const std::wstring& name) {
  constexpr DWORD kAccess = SYNCHRONIZE | MUTEX_MODIFY_STATE;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  HANDLE mutex = nullptr;
  if (ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;;0x00100001;;;AU)", SDDL_REVISION_1,
                                                           &descriptor, nullptr)) {
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    mutex = CreateMutexExW(&attributes, (L"Global\\" + name).c_str(), 0, kAccess);
    LocalFree(descriptor);
  }
  if (mutex == nullptr) mutex = CreateMutexExW(nullptr, (L"Local\\" + name).c_str(), 0, kAccess);
  return mutex;
}

}  // namespace

FileWriteLock::FileWriteLock(const std::string& path, std::chrono::milliseconds patience) : path_(path) {
  HeldLock& held = HeldLocks()[path_];
  if (held.depth > 0) {
    ++held.depth;
    acquired_ = true;
    return;
  }
  HANDLE mutex = OpenLockMutex(LockName(path_));
  if (mutex != nullptr) {
    // An abandoned mutex is one whose holder died: ours now.
    const DWORD waited = WaitForSingleObject(mutex, static_cast<DWORD>(patience.count()));
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
      CloseHandle(mutex);
      HeldLocks().erase(path_);
      return;
    }
  }
  held.mutex = mutex;
  held.depth = 1;
  acquired_ = true;
}

FileWriteLock::~FileWriteLock() {
  if (!acquired_) return;
  auto found = HeldLocks().find(path_);
  if (found == HeldLocks().end() || --found->second.depth > 0) return;
  if (found->second.mutex != nullptr) {
    ReleaseMutex(found->second.mutex);
    CloseHandle(found->second.mutex);
  }
  HeldLocks().erase(found);
}

}  // namespace settings
