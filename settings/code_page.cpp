/*
 * Converts text between UTF-8 and the ANSI code page that narrow platform calls take. On Windows
 * it goes through UTF-16 with MultiByteToWideChar and WideCharToMultiByte; elsewhere it uses
 * iconv, with the code page read once from the locale. A code page set by OverrideAnsiCodePage
 * wins over the system one. ToAnsi and FromAnsi skip conversion for ASCII, and under a UTF-8 code
 * page they only sanitize. Their out-parameter forms reuse the caller's buffer when the text is
 * unchanged. CutWithoutSplitting finds a byte length that does not end inside a multibyte
 * character.
 */
#include "settings/code_page.h"

#include "settings/unicode_text.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#endif

namespace settings {
namespace {

// Zero means no override, so AnsiCodePage falls back to the system code page.
std::uint32_t overrideCodePage = 0;

// Only these four double-byte code pages have lead bytes here; any other code page, UTF-8
// included, is scanned byte by byte outside the UTF-8 branch of CutWithoutSplitting.
bool IsDoubleByteLead(std::uint32_t codePage, unsigned char b) {
  switch (codePage) {
    case 932:
      return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case 936:
    case 949:
    case 950:
      return b >= 0x81 && b <= 0xFE;
    default:
      return false;
  }
}

#ifdef _WIN32

std::uint32_t SystemCodePage() { return GetACP(); }

std::string Convert(std::string_view in, UINT from, UINT to) {
  if (in.empty()) return std::string();
  // The first call, with no buffer, only measures; the second fills. Empty input returns early
  // because these functions treat a zero length as an error.
  const int wideLen = MultiByteToWideChar(from, 0, in.data(), static_cast<int>(in.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(wideLen), L'\0');
  MultiByteToWideChar(from, 0, in.data(), static_cast<int>(in.size()), wide.data(), wideLen);
  // Best-fit mapping would turn characters the code page lacks into
  // look-alikes ("ā" into "a"); a visible '?' is honest.
  const DWORD flags = to == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  // For CP_UTF8, WideCharToMultiByte requires zero flags and no default character, so both are
  // cleared in that direction.
  const char* fallback = to == CP_UTF8 ? nullptr : "?";
  const int outLen = WideCharToMultiByte(to, flags, wide.data(), wideLen, nullptr, 0, fallback, nullptr);
  std::string out(static_cast<std::size_t>(outLen), '\0');
  WideCharToMultiByte(to, flags, wide.data(), wideLen, out.data(), outLen, fallback, nullptr);
  return out;
}

std::string ToCodePage(std::string_view utf8, std::uint32_t codePage) {
  // Outside the BMP a character is two UTF-16 units, which would come out as
  // two '?'; no ANSI code page holds one anyway.
  std::string bmp;
  bmp.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t len = Utf8CharLength(utf8, i);
    // Length 0 marks a byte that does not start a valid character. It becomes one '?' and advances
    // one byte, so the loop always moves forward.
    if (len == 0 || len == 4) {
      bmp += '?';
    } else {
      bmp.append(utf8, i, len);
    }
    i += len ? len : 1;
  }
  return Convert(bmp, CP_UTF8, codePage);
}

std::string FromCodePage(std::string_view ansi, std::uint32_t codePage) {
  return SanitizeUtf8(Convert(ansi, codePage, CP_UTF8));
}

#else

std::uint32_t CodePageOfCharset(const char* charset) {
  const std::string_view cs = charset ? charset : "";
  if (cs == "GBK" || cs == "GB2312" || cs == "GB18030" || cs == "CP936") return 936;
  if (cs == "BIG5" || cs == "BIG5-HKSCS") return 950;
  if (cs == "EUC-KR" || cs == "CP949") return 949;
  if (cs == "SHIFT_JIS" || cs == "SJIS" || cs == "CP932") return 932;
  // ISO-8859-n becomes 28590 + n: ISO-8859-5 gives 28595, which IconvName turns back into its
  // name. CP1252 gives 1252.
  if (cs.starts_with("ISO-8859-")) return 28590 + static_cast<std::uint32_t>(std::atoi(charset + 9));
  if (cs.starts_with("CP125")) return static_cast<std::uint32_t>(std::atoi(charset + 2));
  // UTF-8, and the C locale's ASCII ("ANSI_X3.4-1968"), which UTF-8 extends.
  return kCodePageUtf8;
}

std::uint32_t SystemCodePage() {
  // Computed once per process, so a later locale change in the environment is not seen;
  // OverrideAnsiCodePage still applies.
  static const std::uint32_t codePage = [] {
    // newlocale reads the environment without touching the process's locale.
    locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0)) return kCodePageUtf8;
    const std::uint32_t cp = CodePageOfCharset(nl_langinfo_l(CODESET, loc));
    freelocale(loc);
    return cp;
  }();
  return codePage;
}

std::string IconvName(std::uint32_t codePage) {
  // Only 28591 to 28599 map back to ISO names; every other number becomes "CP" plus the number,
  // such as "CP1252".
  if (codePage > 28590 && codePage < 28600) return "ISO-8859-" + std::to_string(codePage - 28590);
  return "CP" + std::to_string(codePage);
}

// One converter per direction, reopened when the code page changes.
struct Converter {
  std::uint32_t codePage = 0;
  iconv_t cd = reinterpret_cast<iconv_t>(-1);
};

iconv_t OpenConverter(Converter& conv, std::uint32_t codePage, bool toAnsi) {
  // The descriptor is reused while the code page is unchanged, so the static converters open iconv
  // only when the code page changes. A failed open is cached the same way, and RunIconv then takes
  // its ASCII-only path.
  if (conv.codePage == codePage) return conv.cd;
  if (conv.cd != reinterpret_cast<iconv_t>(-1)) iconv_close(conv.cd);
  const std::string name = IconvName(codePage);
  conv.cd = toAnsi ? iconv_open(name.c_str(), "UTF-8") : iconv_open("UTF-8", name.c_str());
  // When the CP name cannot be opened for GBK's code page, the retry uses the name "GBK".
  if (conv.cd == reinterpret_cast<iconv_t>(-1) && codePage == kCodePageGbk)
    conv.cd = toAnsi ? iconv_open("GBK", "UTF-8") : iconv_open("UTF-8", "GBK");
  conv.codePage = codePage;
  return conv.cd;
}

// Converts with iconv; input that cannot be converted becomes '?' and is
// skipped by `skip(position)` bytes.
template <typename Skip>
std::string RunIconv(iconv_t cd, std::string_view in, Skip skip) {
  std::string out;
  // With no converter, ASCII bytes pass through and every other byte becomes its own '?'.
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    for (const char ch : in) out += static_cast<unsigned char>(ch) < 0x80 ? ch : '?';
    return out;
  }
  // Clears any shift state left by an earlier call on this shared descriptor.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  // The first guess is twice the input plus slack. On E2BIG the buffer doubles and the loop
  // resumes where iconv stopped, because src, srcLeft and written record the progress.
  out.resize(in.size() * 2 + 16);
  char* src = const_cast<char*>(in.data());
  std::size_t srcLeft = in.size();
  std::size_t written = 0;
  while (srcLeft > 0) {
    char* dst = out.data() + written;
    std::size_t dstLeft = out.size() - written;
    const std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    written = out.size() - dstLeft;
    // Success means all remaining input was converted. A failure other than E2BIG means a sequence
    // that cannot be converted.
    if (r != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
      continue;
    }
    // Makes sure out[written] exists before the '?' is stored there.
    if (out.size() - written < 8) out.resize(out.size() * 2);
    out[written++] = '?';
    // skip gets the offset of the bad input and says how many bytes to drop, never more than
    // remain. Toward the code page that is one whole UTF-8 character; the other way, one byte.
    const std::size_t n = std::min(skip(static_cast<std::size_t>(src - in.data())), srcLeft);
    src += n;
    srcLeft -= n;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  out.resize(written);
  return out;
}

std::string ToCodePage(std::string_view utf8, std::uint32_t codePage) {
  static Converter conv;
  return RunIconv(OpenConverter(conv, codePage, true), utf8, [&](std::size_t at) -> std::size_t {
    const std::size_t len = Utf8CharLength(utf8, at);
    return len ? len : 1;
  });
}

std::string FromCodePage(std::string_view ansi, std::uint32_t codePage) {
  static Converter conv;
  return RunIconv(OpenConverter(conv, codePage, false), ansi, [](std::size_t) -> std::size_t { return 1; });
}

#endif

}  // namespace

std::uint32_t AnsiCodePage() { return overrideCodePage ? overrideCodePage : SystemCodePage(); }

void OverrideAnsiCodePage(std::uint32_t codePage) { overrideCodePage = codePage; }

std::string ToAnsi(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  const std::uint32_t cp = AnsiCodePage();
  return cp == kCodePageUtf8 ? SanitizeUtf8(utf8) : ToCodePage(utf8, cp);
}

bool SameInAnsi(std::string_view text) {
  // Conversion leaves text unchanged when it is ASCII, or valid UTF-8 under a UTF-8 code page.
  return IsAscii(text) || (AnsiCodePage() == kCodePageUtf8 && IsValidUtf8(text));
}

void ToAnsi(std::string_view utf8, std::string& out) {
  if (SameInAnsi(utf8)) {
    // assign keeps out's capacity, which lets the sweep's static buffers avoid allocating for each
    // rule.
    out.assign(utf8);
  } else {
    out = ToAnsi(utf8);
  }
}

std::string FromAnsi(std::string_view ansi) {
  if (IsAscii(ansi)) return std::string(ansi);
  const std::uint32_t cp = AnsiCodePage();
  return cp == kCodePageUtf8 ? SanitizeUtf8(ansi) : FromCodePage(ansi, cp);
}

void FromAnsi(std::string_view ansi, std::string& out) {
  if (SameInAnsi(ansi)) {
    out.assign(ansi);
  } else {
    out = FromAnsi(ansi);
  }
}

// Returns the longest prefix of at most maxBytes that ends on a character boundary. Under code
// page 932 with maxBytes 3, "AA" followed by a double-byte character gives 2, since the lead byte
// at 2 would need bytes 2 and 3.
std::size_t CutWithoutSplitting(std::string_view ansi, std::size_t maxBytes) {
  if (ansi.size() <= maxBytes) return ansi.size();
  const std::uint32_t cp = AnsiCodePage();
  std::size_t i = 0;
  while (i < maxBytes) {
    std::size_t len = 1;
    if (cp == kCodePageUtf8) {
      len = Utf8CharLength(ansi, i);
      // An invalid UTF-8 byte counts as one byte.
      if (len == 0) len = 1;
    } else if (IsDoubleByteLead(cp, static_cast<unsigned char>(ansi[i]))) {
      len = 2;
    }
    if (i + len > maxBytes) break;
    i += len;
  }
  return i;
}

}  // namespace settings
