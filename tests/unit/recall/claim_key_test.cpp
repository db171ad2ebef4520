#include <gtest/gtest.h>

#include <set>
#include <string>

#include "recall/recall.h"

namespace recall {
namespace {

// The claim names a user and a file: any change to either is another claim,
// and the name always fits the system's limits (32 hex digits).
TEST(ClaimKeyTest, OneKeyPerUserAndFileOfFixedShape) {
  const std::string longPath = "/home/user/" + std::string(5000, 'x') + "/config.ini";
  const std::pair<std::string, std::string> claims[] = {
      {"1000", "/home/user/.config/quillfen/config.ini"},
      {"1001", "/home/user/.config/quillfen/config.ini"},
      {"1000", "/home/user/.config/quillfen/config.ini2"},
      {"100", "0/home/user/.config/quillfen/config.ini"},  // the split between user and path counts
      {"S-1-5-21-1-2-3-1000", "c:\\users\\user\\config.ini"},
      {"1000", "/home/用户/config.ini"},
      {"1000", longPath},
      {"", ""},
  };
  std::set<std::string> keys;
  for (const auto& [user, path] : claims) {
    const std::string key = ClaimKey(user, path);
    EXPECT_EQ(key.size(), 32u);
    EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos) << key;
    EXPECT_EQ(key, ClaimKey(user, path));
    keys.insert(key);
  }
  EXPECT_EQ(keys.size(), std::size(claims));
}

}  // namespace
}  // namespace recall
