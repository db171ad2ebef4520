// cInifile's read path: what it keeps between reads (converted fields, the
// converted value) must follow every change, and a cached read of a short
// value must not touch the heap. A program of its own, since it replaces the
// global operator new to count.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>

#include "settings/ini_file.h"
#include "settings_test_support.h"

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace settings_test {
namespace {

class ReadPath : public ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    ini_.Path(File());
  }
  std::string Read(const std::string& section, const std::string& key) {
    ini_.Section(section);
    ini_.Key(key);
    return ini_.Value();
  }
  settings::cInifile ini_;
};

// The parsed copy is trusted only once the file has sat still for two
// seconds; until then every read re-reads the file.
TEST_F(ReadPath, CachedReadOfShortValueAllocatesNothing) {
  WriteBytes(File(), "[Quillfen]\n0=Notepad,\n1=,Title\n");
  SetAge(File(), std::chrono::hours(1));
  ini_.Section("Quillfen");
  ini_.Key("1");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  long used = -1;
  while (std::chrono::steady_clock::now() < deadline) {
    ASSERT_EQ(ini_.Value(), ",Title");
    const long before = allocations.load();
    for (int round = 0; round < 10; ++round) {
      if (ini_.Value().size() != 6) FAIL() << "value changed";
    }
    used = allocations.load() - before;
    if (used == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(used, 0);
}

TEST_F(ReadPath, ConvertedFieldsFollowEveryChange) {
  settings::OverrideAnsiCodePage(settings::kCodePageGbk);
  // GBK: 节一, 节二, 键, 值一, 值二.
  WriteBytes(File(), "[\xBD\xDA\xD2\xBB]\n\xBC\xFC=\xD6\xB5\xD2\xBB\n[\xBD\xDA\xB6\xFE]\n\xBC\xFC=\xD6\xB5\xB6\xFE\n");
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(Read("节一", "键"), "值一");
    EXPECT_EQ(Read("节二", "键"), "值二");
  }
  ini_.Default("无 \xF0\x9F\x98\x80");
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(Read("节一", "没有"), "无 ?");
    EXPECT_EQ(ini_.Default(), "无 ?");
  }
  ini_.Default("");
  // The same field text means other bytes under another code page.
  settings::OverrideAnsiCodePage(settings::kCodePageUtf8);
  EXPECT_EQ(Read("节一", "键"), "");
  WriteBytes(File(), "[节一]\n键=utf8\n");
  EXPECT_EQ(Read("节一", "键"), "utf8");
}

TEST_F(ReadPath, ConvertedValueFollowsOutsideEdits) {
  settings::OverrideAnsiCodePage(settings::kCodePageGbk);
  WriteBytes(File(), "[S]\nk=\xD6\xB5\xD2\xBB\n");
  EXPECT_EQ(Read("S", "k"), "值一");
  WriteBytes(File(), "[S]\nk=\xD6\xB5\xB6\xFE\n");
  EXPECT_EQ(Read("S", "k"), "值二");
  EXPECT_EQ(Read("S", "k"), "值二");
  WriteBytes(File(), "[S]\nk=\"\xD6\xB5\"\n");
  EXPECT_EQ(Read("S", "k"), "值");
}

}  // namespace
}  // namespace settings_test
