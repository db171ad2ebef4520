/*
 * Converts between UTF-8 and UTF-16LE and checks UTF-8 text, all built on Utf8CharLength, which
 * decodes one character or answers 0 for a malformed one. IsValidUtf8 and SanitizeUtf8 walk a
 * string with it, and the two conversions turn each bad unit or byte into '?' rather than failing,
 * so every function here returns a result for any input.
 */
#include "settings/unicode_text.h"

#include <cstdint>
#include <cstring>

namespace settings {

// The caller must give i < s.size(), since the lead byte is read before any length check.
std::size_t Utf8CharLength(std::string_view s, std::size_t i, char32_t* out) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b0 = byte(i);
  std::size_t len;
  char32_t c;
  if (b0 < 0x80) {
    if (out) *out = b0;
    return 1;
  } else if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
    c = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    c = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    c = b0 & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of s is rejected, for example E4 B8 as the last two bytes.
  if (i + len > s.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    const unsigned char b = byte(i + k);
    if ((b & 0xC0) != 0x80) return 0;
    // E4 B8 AD: c starts at 0x4, becomes 0x4 << 6 | 0x38 = 0x138, then 0x138 << 6 | 0x2D = 0x4E2D.
    c = (c << 6) | (b & 0x3F);
  }
  // Overlong forms, surrogates and code points past U+10FFFF are no characters.
  if ((len == 3 && c < 0x800) || (len == 4 && (c < 0x10000 || c > 0x10FFFF)) ||
      (c >= 0xD800 && c <= 0xDFFF))
    return 0;
  if (out) *out = c;
  return len;
}

// Picks the shortest form for c: U+4E2D, at least 0x800 and below 0x10000, gives the three bytes
// E4 B8 AD.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool IsAscii(std::string_view s) {
  // Eight bytes at a time: every read of the sweep passes four texts here.
  std::size_t i = 0;
  // The mask picks the high bit of each of the eight bytes, so the byte order of word does not
  // matter, and memcpy avoids an unaligned load.
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, s.data() + i, 8);
    if (word & 0x8080808080808080ULL) return false;
  }
  for (; i < s.size(); ++i)
    if (static_cast<unsigned char>(s[i]) >= 0x80) return false;
  return true;
}

bool IsValidUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t len = Utf8CharLength(s, i);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

// The first loop only finds the longest valid prefix so it can be copied in one piece; when the
// whole text is valid the second loop does nothing.
std::string SanitizeUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t len = Utf8CharLength(s, i);
    if (len == 0) break;
    i += len;
  }
  std::string out(s.substr(0, i));
  while (i < s.size()) {
    const std::size_t len = Utf8CharLength(s, i);
    // A bad lead or a cut sequence costs one byte and one '?', and decoding restarts at the next
    // byte, so C3 followed by 'A' gives "?A".
    if (len == 0) {
      out += '?';
      ++i;
    } else {
      out.append(s, i, len);
      i += len;
    }
  }
  return out;
}

std::string Utf16leToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  const std::size_t units = bytes.size() / 2;
  const auto unit = [&](std::size_t k) {
    return static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * k]) |
                                 (static_cast<unsigned char>(bytes[2 * k + 1]) << 8));
  };
  for (std::size_t k = 0; k < units; ++k) {
    const char16_t u = unit(k);
    // A high surrogate pairs only with a low one right after it: D83D DE00 gives 0x10000 + (0x3D
    // << 10) + 0x200 = U+1F600.
    if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units && unit(k + 1) >= 0xDC00 &&
        unit(k + 1) <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (unit(k + 1) - 0xDC00));
      ++k;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      out += '?';
    } else {
      AppendUtf8(out, u);
    }
  }
  if (bytes.size() % 2) out += '?';
  return out;
}

std::string Utf8ToUtf16le(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size() * 2);
  const auto put = [&](char32_t u) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>((u >> 8) & 0xFF);
  };
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t c = '?';
    std::size_t len = Utf8CharLength(utf8, i, &c);
    // A bad byte becomes one '?' unit and the walk moves on by one byte, as in SanitizeUtf8.
    if (len == 0) {
      c = '?';
      len = 1;
    }
    // Code points above U+FFFF are split into a surrogate pair, the reverse of the pairing in
    // Utf16leToUtf8.
    if (c >= 0x10000) {
      put(0xD800 + ((c - 0x10000) >> 10));
      put(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      put(c);
    }
    i += len;
  }
  return out;
}

}  // namespace settings
