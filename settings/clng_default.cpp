// CLngDefault: text to a 32-bit integer the way a careful VB developer reads
// CLng, without its locale-dependent parts (no thousands separators, no
// currency signs, "." is the only decimal point, no True/False).
#include <algorithm>
#include <cstdint>
#include <string>
#include <optional>
#include <string_view>

#include "settings/ini_file.h"

namespace settings {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigit(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// &H and &O literals name 32 bits: &HFFFFFFFF is -1, as in VB.
std::optional<std::int32_t> ParseRadix(std::string_view s, int bits) {
  std::uint64_t value = 0;
  for (const char c : s) {
    const int d = HexDigit(c);
    // The bits test rejects 8 and 9 in octal. HexDigit returns -1 for any byte that is not a hex
    // digit, including a sign or a blank.
    if (d < 0 || d >= (1 << bits)) return std::nullopt;
    value = (value << bits) | static_cast<std::uint64_t>(d);
    // Checked after every digit, so the 64-bit accumulator never overflows. &H100000000 fails
    // here, while leading zeros cost nothing: &H00000000FF is 255.
    if (value > 0xFFFFFFFFu) return std::nullopt;
  }
  if (s.empty()) return std::nullopt;
  // Values above INT32_MAX wrap through uint32: &HFFFFFFFF gives -1 and &H80000000 gives
  // INT32_MIN.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// [+|-] digits [. digits] [E [+|-] digits], at least one digit in the
// mantissa; fractions round half to even, as CLng does.
std::optional<std::int32_t> ParseDecimal(std::string_view s) {
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  std::string digits;
  std::int64_t pointShift = 0;  // value = digits * 10^pointShift
  bool seenPoint = false;
  bool tailNonZero = false;  // fraction digits beyond those kept
  std::size_t i = 0;
  for (; i < s.size(); ++i) {
    if (IsDigit(s[i])) {
      // Leading zeros are not stored, but after the point each one still moves the scale: "0.05"
      // keeps digits "5" with pointShift -2.
      if (digits.empty() && s[i] == '0') {
        if (seenPoint) --pointShift;
        continue;
      }
      // At most 40 significant digits are kept. More before the point cannot fit 32 bits, so they
      // fail. More after the point matter only as whether any of them is non-zero, which decides
      // rounding.
      if (digits.size() >= 40) {
        if (!seenPoint) return std::nullopt;
        tailNonZero = tailNonZero || s[i] != '0';
        continue;
      }
      digits += s[i];
      if (seenPoint) --pointShift;
    } else if (s[i] == '.' && !seenPoint) {
      seenPoint = true;
    } else {
      break;
    }
  }
  const std::string_view mantissa = s.substr(0, i);
  // A lone sign, a lone ".", or "E5" is rejected here. "0" and "0.0" pass, even though digits
  // stays empty.
  if (mantissa.find_first_of("0123456789") == std::string_view::npos) return std::nullopt;
  if (i < s.size()) {
    if (s[i] != 'e' && s[i] != 'E') return std::nullopt;
    std::string_view exponent = s.substr(i + 1);
    bool negativeExponent = false;
    if (!exponent.empty() && (exponent.front() == '+' || exponent.front() == '-')) {
      negativeExponent = exponent.front() == '-';
      exponent.remove_prefix(1);
    }
    if (exponent.empty()) return std::nullopt;
    std::int64_t e = 0;
    for (const char c : exponent) {
      if (!IsDigit(c)) return std::nullopt;
      // The exponent is capped at 1000 so it cannot overflow. With at most 40 digits, +1000 always
      // fails the range test and -1000 always yields 0.
      e = std::min<std::int64_t>(e * 10 + (c - '0'), 1000);
    }
    pointShift += negativeExponent ? -e : e;
  }
  // Every mantissa digit was zero, so the result is 0 whatever the exponent: "0E999" is 0.
  if (digits.empty()) return 0;

  // Split into the integer part and the digits that decide the rounding.
  const std::int64_t intDigits = static_cast<std::int64_t>(digits.size()) + pointShift;
  // Eleven or more integer digits are out of range (2147483647 has ten), so whole always fits in
  // int64 below.
  if (intDigits > 10) return std::nullopt;
  std::int64_t whole = 0;
  for (std::int64_t k = 0; k < intDigits; ++k)
    whole = whole * 10 + (k < static_cast<std::int64_t>(digits.size()) ? digits[static_cast<std::size_t>(k)] - '0' : 0);
  const std::string_view rest =
      intDigits >= static_cast<std::int64_t>(digits.size())
          ? std::string_view()
          : std::string_view(digits).substr(static_cast<std::size_t>(std::max<std::int64_t>(intDigits, 0)));
  // A negative intDigits means the value is below 0.1, so it stays 0. Traced: "2.5" gives whole 2
  // and rest "5", exactly half, and 2 is even, so the result is 2. "3.5" gives 4, and "2.51" gives
  // 3.
  if (intDigits >= 0 && !rest.empty()) {
    const bool moreThanHalf =
        rest.front() > '5' ||
        (rest.front() == '5' && (tailNonZero || rest.find_first_not_of('0', 1) != std::string_view::npos));
    const bool exactlyHalf = rest.front() == '5' && !moreThanHalf;
    if (moreThanHalf || (exactlyHalf && whole % 2 == 1)) ++whole;
  }
  const std::int64_t value = negative ? -whole : whole;
  // The sign is applied before the range test, so "-2147483648" is accepted while "2147483648" is
  // not.
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

}  // namespace

std::int32_t cInifile::CLngDefault(const std::string& sString, std::int32_t lDefault) const {
  const std::string_view s = TrimBlanks(sString);
  std::optional<std::int32_t> value;
  // The prefix needs at least one character after it. A bare "&H" goes to ParseDecimal, which
  // rejects it, so lDefault comes back.
  if (s.size() > 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h')) {
    value = ParseRadix(s.substr(2), 4);
  } else if (s.size() > 2 && s[0] == '&' && (s[1] == 'O' || s[1] == 'o')) {
    value = ParseRadix(s.substr(2), 3);
  } else {
    value = ParseDecimal(s);
  }
  // Any parse failure, including text left after the number, yields lDefault.
  return value.value_or(lDefault);
}

}  // namespace settings
