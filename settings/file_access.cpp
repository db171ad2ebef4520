#include "settings/file_access.h"

#include <chrono>

#include "settings/code_page.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#endif

namespace settings {
namespace {

constexpr std::int64_t kStaleTemporaryNs = 60'000'000'000;
unsigned temporaryCounter = 0;

bool IsOurStaleTemporary(std::string_view name, const std::string& prefix) {
  return name.size() > prefix.size() + kTemporarySuffix.size() && name.starts_with(prefix) &&
         name.ends_with(kTemporarySuffix);
}

}  // namespace

std::string TemporaryNamePrefix(const std::string& baseName) { return baseName + ".~qf"; }

#ifdef _WIN32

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
    if (IsOurStaleTemporary(name, prefix) && now - UnixNs(found.ftLastWriteTime) > kStaleTemporaryNs)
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

bool ReplaceFileContents(const std::string& path, std::string_view contents) {
  const std::wstring target = Wide(path);
  const std::size_t slash = path.find_last_of("\\/");
  const std::string baseName = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::wstring folder = slash == std::string::npos ? std::wstring() : Wide(path.substr(0, slash + 1));
  RemoveStaleTemporaries(folder, baseName);

  const std::wstring temporary = folder + Wide(TemporaryNamePrefix(baseName)) +
                                 std::to_wstring(GetCurrentProcessId()) + L"-" +
                                 std::to_wstring(++temporaryCounter) + Wide(std::string(kTemporarySuffix));
  HANDLE h = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  std::size_t done = 0;
  while (ok && done < contents.size()) {
    DWORD wrote = 0;
    ok = WriteFile(h, contents.data() + done, static_cast<DWORD>(contents.size() - done), &wrote, nullptr) && wrote > 0;
    done += wrote;
  }
  ok = ok && FlushFileBuffers(h);
  CloseHandle(h);
  // The replacement takes over the old file's hidden and system marks.
  const DWORD oldAttributes = GetFileAttributesW(target.c_str());
  if (ok && oldAttributes != INVALID_FILE_ATTRIBUTES)
    SetFileAttributesW(temporary.c_str(), oldAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                                           FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED));
  ok = ok && MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!ok) DeleteFileW(temporary.c_str());
  return ok;
}

#else

// Every cached read asks for the time. The coarse clock is the one the kernel
// normally stamps files with, costs a fraction of the precise one, and is
// never ahead of it, so a file's age comes out no larger than it is.
std::int64_t NowNs() {
  timespec now;
  clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

namespace {

FileStamp StampOf(const struct stat& st) {
  FileStamp s;
  s.kind = S_ISDIR(st.st_mode) ? FileStamp::Kind::Folder
           : S_ISREG(st.st_mode) ? FileStamp::Kind::File
                                 : FileStamp::Kind::Unreadable;
  s.device = static_cast<std::uint64_t>(st.st_dev);
  s.inode = static_cast<std::uint64_t>(st.st_ino);
  s.size = static_cast<std::uint64_t>(st.st_size);
  s.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  s.changeNs = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
  return s;
}

void RemoveStaleTemporaries(const std::string& folder, const std::string& baseName) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  const std::string prefix = TemporaryNamePrefix(baseName);
  const std::int64_t now = NowNs();
  while (const dirent* entry = readdir(dir)) {
    struct stat st;
    if (IsOurStaleTemporary(entry->d_name, prefix) &&
        fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        now - StampOf(st).mtimeNs > kStaleTemporaryNs)
      unlinkat(dirfd(dir), entry->d_name, 0);
  }
  closedir(dir);
}

bool WriteAll(int fd, std::string_view contents) {
  std::size_t done = 0;
  while (done < contents.size()) {
    const ssize_t n = write(fd, contents.data() + done, contents.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::string NativePath(const char* ansiFileName) {
  // File names are bytes; only a non-UTF-8 code page needs translating.
  return AnsiCodePage() == kCodePageUtf8 ? std::string(ansiFileName) : FromAnsi(ansiFileName);
}

FileStamp StatFile(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    FileStamp s;
    if (errno != ENOENT && errno != ENOTDIR) s.kind = FileStamp::Kind::Unreadable;
    return s;
  }
  return StampOf(st);
}

bool ReadFileBytes(const std::string& path, std::string& bytes, FileStamp& stamp) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0;
  if (ok) stamp = StampOf(st);
  ok = ok && stamp.kind == FileStamp::Kind::File && stamp.size <= kMaxFileBytes;
  bytes.clear();
  if (ok) {
    bytes.resize(static_cast<std::size_t>(stamp.size));
    std::size_t total = 0;
    while (total < bytes.size()) {
      const ssize_t n = read(fd, bytes.data() + total, bytes.size() - total);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      total += static_cast<std::size_t>(n);
    }
    bytes.resize(total);
  }
  close(fd);
  return ok;
}

bool IsReadOnlyFile(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(path.c_str(), W_OK) != 0;
}

bool ReplaceFileContents(const std::string& path, std::string_view contents) {
  // Replacing a symbolic link would cut it loose from the file it names.
  std::string target = path;
  struct stat lst;
  if (lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
    char resolved[PATH_MAX];
    if (!realpath(path.c_str(), resolved)) return false;
    target = resolved;
  }
  const std::size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash == 0 ? 1 : slash);
  const std::string baseName = slash == std::string::npos ? target : target.substr(slash + 1);
  RemoveStaleTemporaries(folder, baseName);

  struct stat old;
  const bool hadFile = stat(target.c_str(), &old) == 0;
  const std::string temporary = folder + "/" + TemporaryNamePrefix(baseName) + std::to_string(getpid()) + "-" +
                                std::to_string(++temporaryCounter) + std::string(kTemporarySuffix);
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = true;
  if (hadFile) {
    ok = fchmod(fd, old.st_mode & 07777) == 0;
    // Ownership is kept when we may change it; failing that, the copy is ours.
    if (ok && geteuid() == 0) {
      [[maybe_unused]] const int kept = fchown(fd, old.st_uid, old.st_gid);
    }
  }
  ok = ok && WriteAll(fd, contents) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  ok = ok && rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) {
    unlink(temporary.c_str());
    return false;
  }
  // The rename itself must reach the disk before we report success.
  const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    fsync(dirFd);
    close(dirFd);
  }
  return true;
}

#endif

}  // namespace settings
