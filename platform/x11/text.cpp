/*
 * Converts the text of X properties to UTF-8. StringToUtf8 keeps bytes that already form valid
 * UTF-8 and otherwise reads them as Latin-1. CompoundTextToUtf8 walks ISO 2022 compound text while
 * tracking what GL and GR designate. It writes ASCII and Latin-1 characters directly and gathers
 * runs of 94x94 byte pairs in EUC form. The flush lambda hands each run to iconv before any byte
 * outside the run is handled. Sets that cannot be converted and unmapped pairs come out as '?'.
 */
#include "platform/x11/text.h"

#include <iconv.h>

#include <cstdint>

namespace platform::x11 {

namespace {

// Callers in this file pass single bytes below 0x100, so the two-byte branch is the widest that
// runs. For example, 0xE9 becomes C3 A9.
void AppendUtf8(std::string& out, std::uint32_t codePoint) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

// The sets compound text may designate, and the EUC encoding through which
// iconv reads a 94x94 set (both bytes with the high bit set).
enum class Charset { Ascii, Latin1Right, Gb2312, JisX0208, Ksc5601, Unknown94x94, Unknown };

// Only the three known sets have an iconv encoding. Unknown94x94 gets nullptr, so flush writes one
// '?' per pair for it.
const char* EucName(Charset set) {
  switch (set) {
    case Charset::Gb2312: return "EUC-CN";
    case Charset::JisX0208: return "EUC-JP";
    case Charset::Ksc5601: return "EUC-KR";
    default: return nullptr;
  }
}

std::string EucToUtf8(const char* eucName, const std::string& euc) {
  iconv_t converter = iconv_open("UTF-8", eucName);
  // If the converter cannot be opened, the result is one '?' per two-byte pair.
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::string(euc.size() / 2, '?');
  std::string out(euc.size() * 2 + 4, '\0');
  char* in = const_cast<char*>(euc.data());
  size_t inLeft = euc.size();
  char* outPtr = out.data();
  size_t outLeft = out.size();
  while (inLeft >= 2) {
    // A return other than -1 means all remaining input was converted. On -1, iconv has advanced
    // past the pairs it did convert, so `in` points at the pair it could not convert.
    if (iconv(converter, &in, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1)) break;
    // An unmapped pair: mark it and go on with the next one.
    in += 2;
    inLeft -= 2;
    // A full output buffer ends the conversion instead of writing past its end.
    if (outLeft == 0) break;
    *outPtr++ = '?';
    --outLeft;
  }
  iconv_close(converter);
  // Drops the unused tail, leaving exactly the bytes iconv and the '?' marks wrote.
  out.resize(out.size() - outLeft);
  return out;
}

// This is the final byte of ESC $ ( F or ESC $ ) F: 'A', 'B' and 'C' name the Chinese, Japanese
// and Korean sets.
Charset DoubleByteSet(char final) {
  switch (final) {
    case 'A': return Charset::Gb2312;
    case 'B': return Charset::JisX0208;
    case 'C': return Charset::Ksc5601;
    default: return Charset::Unknown94x94;
  }
}

}  // namespace

// Rejects truncated sequences, stray continuation bytes, overlong forms, surrogates and anything
// above U+10FFFF. For example, C0 80 decodes to 0, which is below the two-byte minimum of 0x80, so
// it fails.
bool IsValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    std::uint32_t minimum = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      minimum = 0x10000;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    // 0x7F >> length keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four.
    std::uint32_t codePoint = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      codePoint = (codePoint << 6) | (next & 0x3F);
    }
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint < 0xE000))
      return false;
    i += length;
  }
  return true;
}

// Each Latin-1 byte is its own code point. Bytes from 0x80 up grow to two UTF-8 bytes, so reserve
// only covers the ASCII case.
std::string Latin1ToUtf8(std::string_view latin1) {
  std::string out;
  out.reserve(latin1.size());
  for (char c : latin1) AppendUtf8(out, static_cast<unsigned char>(c));
  return out;
}

// For example, "caf\xE9" is not valid UTF-8, because E9 needs two continuation bytes. It is read
// as Latin-1 and becomes "café".
std::string StringToUtf8(std::string_view text) {
  if (IsValidUtf8(text)) return std::string(text);
  return Latin1ToUtf8(text);
}

std::string CompoundTextToUtf8(std::string_view compound) {
  // Initial state: ASCII in GL, the right half of Latin-1 in GR.
  Charset gl = Charset::Ascii;
  Charset gr = Charset::Latin1Right;
  std::string out;
  std::string pending;  // bytes of a double-byte set, in EUC form
  Charset pendingSet = Charset::Unknown;
  // Runs before every byte that is not part of the pending run, so pairs of one set are never
  // joined across a designation, a control or a character of another set.
  auto flush = [&] {
    if (pending.empty()) return;
    if (const char* euc = EucName(pendingSet)) {
      out += EucToUtf8(euc, pending);
    } else {
      out.append(pending.size() / 2, '?');
    }
    pending.clear();
  };
  std::size_t i = 0;
  while (i < compound.size()) {
    const auto byte = static_cast<unsigned char>(compound[i]);
    if (byte == 0x1B) {
      flush();
      const std::string_view rest = compound.substr(i + 1);
      // ESC % G starts a UTF-8 segment at i + 3. Without a closing ESC % @, the rest of the text
      // is taken as UTF-8.
      if (rest.size() >= 2 && rest[0] == '%' && rest[1] == 'G') {
        // An extended segment of UTF-8, ended by ESC % @.
        const std::size_t end = compound.find("\x1b%@", i + 3);
        const std::size_t stop = end == std::string_view::npos ? compound.size() : end;
        out += StringToUtf8(compound.substr(i + 3, stop - i - 3));
        i = end == std::string_view::npos ? stop : stop + 3;
      } else if (rest.size() >= 2 && rest[0] == '(') {
        // ESC ( B puts ASCII in GL. Any other 94-character set makes GL Unknown, so its printable
        // bytes become '?'.
        gl = rest[1] == 'B' ? Charset::Ascii : Charset::Unknown;
        i += 3;
      } else if (rest.size() >= 2 && rest[0] == '-') {
        // ESC - A puts the right half of Latin-1 in GR. Any other 96-character set makes GR
        // Unknown.
        gr = rest[1] == 'A' ? Charset::Latin1Right : Charset::Unknown;
        i += 3;
      } else if (rest.size() >= 3 && rest[0] == '$' && rest[1] == '(') {
        gl = DoubleByteSet(rest[2]);
        i += 4;
      } else if (rest.size() >= 3 && rest[0] == '$' && rest[1] == ')') {
        gr = DoubleByteSet(rest[2]);
        i += 4;
      } else {
        // A sequence we do not know: skip its intermediate bytes and final.
        std::size_t k = i + 1;
        while (k < compound.size() && static_cast<unsigned char>(compound[k]) < 0x30) ++k;
        // Intermediate bytes are 0x20 to 0x2F, so the scan stops at the final byte, which is then
        // skipped. If no final byte follows, i runs past the end and the loop stops.
        i = k + 1;
      }
      continue;
    }
    // 0x9B is the one-byte CSI. Its parameter and intermediate bytes are below 0x40, and its final
    // byte is skipped too.
    if (byte == 0x9B) {
      // Control sequences give direction hints; they carry no characters.
      std::size_t k = i + 1;
      while (k < compound.size() && static_cast<unsigned char>(compound[k]) < 0x40) ++k;
      i = k + 1;
      continue;
    }
    if (byte < 0x21) {
      // Space, tab and newline pass; the other controls carry nothing.
      flush();
      if (byte == ' ' || byte == '\t' || byte == '\n') out += static_cast<char>(byte);
      ++i;
      continue;
    }
    const bool right = byte >= 0x80;
    const Charset set = right ? gr : gl;
    // DEL and the C1 controls carry no character. 0xA0 and 0xFF exist only in the 96-character
    // Latin-1 half and fall outside every 94-character set.
    if (byte == 0x7F || (byte >= 0x80 && byte < 0xA0) ||
        ((byte == 0xA0 || byte == 0xFF) && set != Charset::Latin1Right)) {
      flush();
      ++i;
      continue;
    }
    switch (set) {
      case Charset::Ascii:
        flush();
        out += static_cast<char>(byte & 0x7F);
        ++i;
        break;
      case Charset::Latin1Right:
        flush();
        AppendUtf8(out, byte | 0x80);
        ++i;
        break;
      case Charset::Gb2312:
      case Charset::JisX0208:
      case Charset::Ksc5601:
      case Charset::Unknown94x94:
        // A lone first byte of a pair at the very end of the text is dropped.
        if (i + 1 >= compound.size()) {
          ++i;
          break;
        }
        // A change of set flushes first, so each run goes to a single converter.
        if (pendingSet != set) flush();
        pendingSet = set;
        // ORing with 0x80 turns either half's form into EUC. For example, GL bytes 30 21 become B0
        // A1.
        pending += static_cast<char>(compound[i] | 0x80);
        pending += static_cast<char>(compound[i + 1] | 0x80);
        i += 2;
        break;
      case Charset::Unknown:
        flush();
        out += '?';
        ++i;
        break;
    }
  }
  // Converts a run of pairs still pending when the text ends.
  flush();
  return out;
}

}  // namespace platform::x11
