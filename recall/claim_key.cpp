#include <cstdint>
#include <string>

#include "recall/recall.h"

namespace recall {

namespace {

// FNV-1a, 64 bits, from a given basis: two bases give 128 bits, enough that
// two rules files of one user never share a claim by accident. Not a secret:
// the peer's user is checked apart.
std::uint64_t Fnv1a(std::uint64_t basis, const std::string& text) {
  std::uint64_t hash = basis;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

void AppendHex(std::string& out, std::uint64_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  for (int shift = 60; shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xF];
}

}  // namespace

std::string ClaimKey(const std::string& userId, const std::string& fullPath) {
  std::string text = userId;
  text += '\0';
  text += fullPath;
  std::string key;
  AppendHex(key, Fnv1a(0xcbf29ce484222325ULL, text));
  AppendHex(key, Fnv1a(0x84222325cbf29ce4ULL, text));
  return key;
}

std::string ClaimSocketName(const std::string& key) { return "quillfen/recall/" + key; }

}  // namespace recall
