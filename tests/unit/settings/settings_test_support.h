#pragma once
// A scratch folder per test and short forms of the private-profile calls.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "settings/code_page.h"
#include "settings/private_profile.h"

namespace settings_test {

namespace fs = std::filesystem;

inline std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Each test gets an empty folder of its own, and runs under UTF-8 whatever
// the machine's code page; tests of other code pages set theirs.
class ScratchFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    settings::OverrideAnsiCodePage(settings::kCodePageUtf8);
    static std::mt19937_64 rng(std::random_device{}());
    folder_ = fs::temp_directory_path() / ("quillfen-settings-" + std::to_string(rng()));
    fs::create_directories(folder_);
  }
  void TearDown() override {
    settings::OverrideAnsiCodePage(0);
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(folder_, ec))
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(folder_, ec);
  }

  std::string File(const std::string& name = "config.ini") const { return (folder_ / name).string(); }

  std::vector<std::string> FolderEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename().string());
    return names;
  }

  fs::path folder_;
};

struct ReadResult {
  std::string text;  // the bytes before the terminating NUL that the count names
  std::uint32_t count = 0;
  std::string buffer;  // the whole buffer, for list formats
};

inline ReadResult Get(const char* app, const char* key, const char* def, std::uint32_t size,
                      const std::string& file) {
  ReadResult r;
  r.buffer.assign(size + 1, '\x7F');  // one guard byte past the buffer
  r.count = settings::GetPrivateProfileStringA(app, key, def, r.buffer.data(), size, file.c_str());
  EXPECT_EQ(r.buffer[size], '\x7F') << "wrote past the buffer";
  r.buffer.resize(size);
  r.text = r.buffer.substr(0, std::min<std::size_t>(r.count, size));
  return r;
}

inline int Put(const char* app, const char* key, const char* text, const std::string& file) {
  return settings::WritePrivateProfileStringA(app, key, text, file.c_str());
}

// Sets a file's modification time to `age` before now.
inline void SetAge(const fs::path& p, std::chrono::seconds age) {
  fs::last_write_time(p, fs::file_time_type::clock::now() - age);
}

}  // namespace settings_test
