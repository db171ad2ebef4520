#include "settings/profile_scope.h"

#include "settings/code_page.h"
#include "settings/file_access.h"
#include "settings/profile_cache.h"

namespace settings {
namespace {

// The file name as the reads and writes of cInifile reach it: through the
// ANSI code page.
std::string NativeFileName(const cInifile& settings) { return NativePath(ToAnsi(settings.Path()).c_str()); }

}  // namespace

ProfileSnapshot::ProfileSnapshot(const cInifile& settings) {
  const std::string ansiName = ToAnsi(settings.Path());
  PinProfile(NativePath(ansiName.c_str()), ansiName);
}

ProfileSnapshot::~ProfileSnapshot() { UnpinProfile(); }

ProfileWriteLock::ProfileWriteLock(const cInifile& settings) : lock_(std::make_unique<FileWriteLock>(NativeFileName(settings))) {}

ProfileWriteLock::~ProfileWriteLock() = default;

bool ProfileWriteLock::acquired() const { return lock_->acquired(); }

}  // namespace settings
