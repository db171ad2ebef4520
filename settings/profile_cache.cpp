#include "settings/profile_cache.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "settings/code_page.h"
#include "settings/file_access.h"
#include "settings/unicode_text.h"

namespace settings {
namespace {

struct CachedProfile {
  FileStamp stamp;
  std::int64_t readNs = 0;  // when `bytes` were read, by our clock
  std::uint32_t codePage = 0;
  std::string bytes;
  std::shared_ptr<const IniDocument> doc;
};

// The file of a walk in progress and the copy its reads are answered from.
struct Pin {
  int depth = 0;
  bool live = false;  // false once the copy was dropped (our own write)
  std::string path;
  std::string ansiName;  // the name as cInifile hands it over, when known
  std::shared_ptr<const IniDocument> doc;  // nullptr: no file to read
};

Pin& ThePin() {
  static Pin pin;
  return pin;
}

// A program reads one file; the bound only guards against a caller that
// walks many.
constexpr std::size_t kMaxCachedFiles = 16;

using ProfileMap = std::unordered_map<std::string, CachedProfile>;

ProfileMap& Cache() {
  static ProfileMap cache;
  return cache;
}

// The entry of the last read: the sweep reads one file over and over, and
// comparing its name is cheaper than hashing it. Reset whenever entries go.
ProfileMap::iterator& LastUsed() {
  static ProfileMap::iterator last = Cache().end();
  return last;
}

void Erase(const std::string& path) {
  auto& cache = Cache();
  LastUsed() = cache.end();
  cache.erase(path);
}

std::int64_t Newest(const FileStamp& stamp) { return std::max({stamp.mtimeNs, stamp.changeNs, stamp.birthNs}); }

ProfileMap::iterator Find(const std::string& path) {
  auto& cache = Cache();
  ProfileMap::iterator& last = LastUsed();
  if (last != cache.end() && last->first == path) return last;
  last = cache.find(path);
  return last;
}

}  // namespace

DecodedProfile DecodeProfile(std::string_view bytes) {
  DecodedProfile decoded;
  if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
    decoded.utf16 = true;
    decoded.text = ToAnsi(Utf16leToUtf8(bytes.substr(2)));
  } else {
    decoded.text = std::string(bytes);
  }
  return decoded;
}

std::string EncodeProfile(std::string_view text, bool utf16) {
  if (!utf16) return std::string(text);
  return "\xFF\xFE" + Utf8ToUtf16le(FromAnsi(text));
}

std::int64_t TrustWindowNs(const FileStamp& stamp) {
  // Whole seconds everywhere: a file system with coarse times (FAT keeps
  // two-second steps), where an edit late in one step keeps the time an
  // earlier edit had.
  const bool coarse = stamp.mtimeNs % 1'000'000'000 == 0 && stamp.changeNs % 1'000'000'000 == 0;
  return kUntrustedAgeNs + (coarse ? kCoarseTimeStepNs : 0);
}

bool CopyIsTrusted(const FileStamp& stamp, std::int64_t readNs) {
  return readNs - Newest(stamp) >= TrustWindowNs(stamp);
}

namespace {

std::shared_ptr<const IniDocument> Load(const std::string& path) {
  auto& cache = Cache();
  const FileStamp stamp = StatFile(path);
  if (stamp.kind != FileStamp::Kind::File) {
    Erase(path);
    return nullptr;
  }
  auto it = Find(path);
  const std::uint32_t codePage = AnsiCodePage();
  if (it != cache.end() && it->second.codePage == codePage && it->second.stamp == stamp &&
      CopyIsTrusted(stamp, it->second.readNs))
    return it->second.doc;

  std::string bytes;
  FileStamp fresh;
  const std::int64_t readNs = NowNs();
  if (!ReadFileBytes(path, bytes, fresh)) {
    Erase(path);
    return nullptr;
  }
  if (it != cache.end() && it->second.codePage == codePage && it->second.bytes == bytes) {
    // Recently written, but the same bytes as our copy: no need to parse again.
    it->second.stamp = fresh;
    it->second.readNs = readNs;
    return it->second.doc;
  }
  if (it == cache.end()) {
    if (cache.size() >= kMaxCachedFiles) cache.clear();
    it = LastUsed() = cache.emplace(path, CachedProfile{}).first;
  }
  CachedProfile& entry = it->second;
  entry.stamp = fresh;
  entry.readNs = readNs;
  entry.codePage = codePage;
  entry.doc = std::make_shared<const IniDocument>(ParseIni(DecodeProfile(bytes).text));
  entry.bytes = std::move(bytes);
  return entry.doc;
}

}  // namespace

const IniDocument* LoadProfile(const std::string& path) {
  const Pin& pin = ThePin();
  if (pin.live && pin.path == path) return pin.doc.get();
  return Load(path).get();
}

const IniDocument* LoadProfile(const char* ansiFileName) {
  const Pin& pin = ThePin();
  if (pin.live && !pin.ansiName.empty() && pin.ansiName == ansiFileName) return pin.doc.get();
  // The sweep asks for the same file thousands of times in a row; converting
  // its name once is enough.
  static std::string lastName;
  static std::string lastPath;
  static std::uint32_t lastCodePage = 0;
  if (lastName != ansiFileName || lastCodePage != AnsiCodePage()) {
    lastName = ansiFileName;
    lastCodePage = AnsiCodePage();
    lastPath = NativePath(ansiFileName);
  }
  return LoadProfile(lastPath);
}

void ForgetProfile(const std::string& path) {
  Pin& pin = ThePin();
  if (pin.path == path) {
    pin.live = false;
    pin.doc.reset();
  }
  Erase(path);
}

void ForgetAllProfiles() {
  Pin& pin = ThePin();
  pin.live = false;
  pin.doc.reset();
  LastUsed() = Cache().end();
  Cache().clear();
}

void PinProfile(const std::string& path, const std::string& ansiName) {
  Pin& pin = ThePin();
  if (pin.depth++ > 0) return;
  pin.path = path;
  pin.ansiName = ansiName;
  pin.doc = Load(path);
  pin.live = true;
}

void UnpinProfile() {
  Pin& pin = ThePin();
  if (pin.depth == 0 || --pin.depth > 0) return;
  pin.live = false;
  pin.doc.reset();
}

}  // namespace settings
