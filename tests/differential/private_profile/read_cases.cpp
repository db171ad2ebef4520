// Reads: values, defaults, key lists and section lists on one GBK file with
// the awkward lines a hand-edited rule file grows.
#include <string>

#include "profile_cases.h"
#include "text_files.h"

namespace differential {
namespace {

using namespace std::string_literals;

// Each line tests one parsing rule a case below checks: outer double or single quotes, two keys
// that differ only in case, a ';' key, a line without '=', a doubled '=', padded names, tabs, a
// header with junk after ']', an LF-only line, a CR-only header, the same section under another
// case, an empty section, a header with ']' inside, and a last line with no line end.
const std::string kRules =
    "[Quillfen]\r\n"
    "0=Notepad,无标题 - 记事本\r\n"
    "1=,广告弹窗\r\n"
    "2=  \"  带空格  \"  \r\n"
    "3=\"\"\r\n"
    "4='单'\r\n"
    "Dup=first\r\n"
    "dup=second\r\n"
    ";hidden=comment value\r\n"
    "noequals\r\n"
    "k==v\r\n"
    "empty=\r\n"
    "  spaced key  =  spaced value  \r\n"
    "trail=a ; not a comment\r\n"
    "#hash=value\r\n"
    "tab=\ttabbed\t\r\n"
    "\r\n"
    "  [ Other ]  junk\r\n"
    "x=1\n"
    "[quillfen]\r"
    "0=shadowed\r\n"
    "[空节]\r\n"
    "[中文节]\r\n"
    "键=值\r\n"
    "[a]b]\r\n"
    "y=2";

// Quillfen's keys in file order, each ended by a NUL. The s suffix keeps the embedded NULs, which
// a plain char pointer would stop at. Each literal is split after its \0 so that the next digit is
// not read as part of an octal escape ("\01"). ";hidden" and "noequals" are not in the list. Both
// "Dup" and "dup" are.
const std::string kRuleKeys =
    "0\0" "1\0" "2\0" "3\0" "4\0" "Dup\0" "dup\0" "k\0" "empty\0" "spaced key\0" "trail\0"
    "#hash\0" "tab\0"s;
// Header names come out trimmed and read up to the last ']' ("a]b"), in file order, with
// "Quillfen" and "quillfen" both listed.
const std::string kSectionNames = "Quillfen\0" "Other\0" "quillfen\0" "空节\0" "中文节\0" "a]b\0"s;

// S and s name the same section when case is ignored. Key b exists only in the second one, so the
// reads of S and s are expected to see only the first section.
const std::string kSplitSection = "[S]\r\na=1\r\n[T]\r\nt=0\r\n[s]\r\nb=2\r\n";

// 300 bytes overflow a 255-byte buffer, which holds 254 characters plus the NUL.
const std::string kLongAscii = "[Quillfen]\r\n0=" + std::string(300, 'x') + "\r\n";
// Key 0 is 400 GBK bytes. Key 1 has one leading ASCII byte, so a cut at byte 254 falls inside a
// character.
const std::string kLongGbk = "[Quillfen]\r\n0=" + Repeat("汉", 200) + "\r\n1=a" + Repeat("汉", 200) + "\r\n";

// This is the `why` shared by the SameText cases whose cut would split a double-byte character.
constexpr const char* kCutInsideCharacter =
    "Wine returns size-1 and leaves the byte before the NUL unwritten when the cut falls "
    "inside a double-byte character; the text is the same";

}  // namespace

// The table is built once, on the first call, in a function-local static, and callers keep the
// reference. A case with no key asks for the key list, and a case with no section asks for the
// section list.
const std::vector<ReadCase>& ReadCases() {
  // Worked cuts: size 10 leaves 9 bytes, "Notepad," is 8, and the next character needs 2, so the
  // result is 8. A default of 6 characters is 12 bytes; size 6 leaves 5 bytes, which fit two
  // characters (4 bytes). A truncated list holds size minus two bytes of text: 12 gives "0\0…4\0"
  // (10 bytes), and 13 adds "D".
  static const std::vector<ReadCase> cases = {
      // Values.
      {.name = "ValueWithGbkTitle", .file = kRules, .section = "Quillfen", .key = "0", .size = 255,
       .text = "Notepad,无标题 - 记事本"},
      {.name = "TitleOnlyRule", .file = kRules, .section = "Quillfen", .key = "1", .size = 255,
       .text = ",广告弹窗"},
      {.name = "OuterQuotesKeepInnerSpaces", .file = kRules, .section = "Quillfen", .key = "2",
       .size = 255, .text = "  带空格  "},
      {.name = "EmptyQuotesReadEmpty", .file = kRules, .section = "Quillfen", .key = "3",
       .defaultText = "d", .size = 255, .text = ""},
      {.name = "SingleQuotesStripped", .file = kRules, .section = "Quillfen", .key = "4",
       .size = 255, .text = "单"},
      {.name = "CaseInsensitiveFirstDuplicateWins", .file = kRules, .section = "QUILLFEN",
       .key = "DUP", .size = 255, .text = "first"},
      {.name = "CommentedKeyStillReadExactly", .file = kRules, .section = "Quillfen",
       .key = ";hidden", .size = 255, .text = "comment value"},
      {.name = "LineWithoutEqualsGivesDefault", .file = kRules, .section = "Quillfen",
       .key = "noequals", .defaultText = "默认", .size = 255, .text = "默认"},
      {.name = "SplitAtFirstEquals", .file = kRules, .section = "Quillfen", .key = "k",
       .size = 255, .text = "=v"},
      {.name = "EmptyValueIsNotDefault", .file = kRules, .section = "Quillfen", .key = "empty",
       .defaultText = "d", .size = 255, .text = ""},
      {.name = "RequestedNamesTrimmed", .file = kRules, .section = "  Quillfen ",
       .key = " spaced key ", .size = 255, .text = "spaced value"},
      {.name = "SemicolonInsideValue", .file = kRules, .section = "Quillfen", .key = "trail",
       .size = 255, .text = "a ; not a comment"},
      {.name = "HashIsNoComment", .file = kRules, .section = "Quillfen", .key = "#hash",
       .size = 255, .text = "value"},
      {.name = "TabsTrimmed", .file = kRules, .section = "Quillfen", .key = "tab", .size = 255,
       .text = "tabbed"},
      {.name = "HeaderTrimmedJunkIgnoredLfLine", .file = kRules, .section = "other", .key = "X",
       .size = 255, .text = "1"},
      {.name = "FirstDuplicateSectionWins", .file = kRules, .section = "quillfen", .key = "0",
       .size = 255, .text = "Notepad,无标题 - 记事本"},
      {.name = "HeaderUpToLastBracket", .file = kRules, .section = "a]b", .key = "y",
       .size = 255, .text = "2"},
      {.name = "GbkSectionAndKey", .file = kRules, .section = "中文节", .key = "键", .size = 255,
       .text = "值"},
      {.name = "Utf16File", .file = "\xFF\xFE[Quillfen]\r\n0=记事本\r\n"s, .section = "Quillfen", .key = "0", .size = 255,
       .text = "记事本"},

      {.name = "KeyOnlyInSecondDuplicateSection", .file = kSplitSection, .section = "S",
       .key = "b", .defaultText = "d", .size = 255, .text = "d"},
      {.name = "KeyListOfDuplicateSection", .file = kSplitSection, .section = "s", .size = 8192,
       .text = "a\0"s},

      // Defaults.
      {.name = "MissingKeyGivesDefault", .file = kRules, .section = "Quillfen", .key = "1000",
       .defaultText = "默认值", .size = 255, .text = "默认值"},
      {.name = "MissingSectionGivesDefault", .file = kRules, .section = "Nowhere", .key = "0",
       .defaultText = "d", .size = 255, .text = "d"},
      {.name = "MissingFileGivesDefault", .file = std::nullopt, .section = "Quillfen", .key = "0",
       .defaultText = "d", .size = 255, .text = "d"},
      {.name = "NullDefaultIsEmpty", .file = kRules, .section = "Quillfen", .key = "1000",
       .size = 255, .text = ""},
      {.name = "DefaultTrailingSpacesCut", .file = kRules, .section = "Quillfen", .key = "1000",
       .defaultText = "def \t  ", .size = 255, .text = "def \t"},
      {.name = "DefaultCutWithoutSplitting", .file = kRules, .section = "Quillfen", .key = "1000",
       .defaultText = Repeat("默", 6), .size = 6, .text = Repeat("默", 2), .result = 4,
       .wine = Wine::SameText, .why = kCutInsideCharacter},

      // Buffer sizes and cuts.
      {.name = "SizeOneGivesEmpty", .file = kRules, .section = "Quillfen", .key = "0", .size = 1,
       .text = ""},
      {.name = "SizeZeroWritesNothing", .file = kRules, .section = "Quillfen", .key = "0",
       .size = 0, .text = ""},
      {.name = "AsciiValueCutAt254", .file = kLongAscii, .section = "Quillfen", .key = "0",
       .size = 255, .text = std::string(254, 'x')},
      {.name = "GbkValueCutAt254", .file = kLongGbk, .section = "Quillfen", .key = "0",
       .size = 255, .text = Repeat("汉", 127)},
      {.name = "GbkValueNeverSplit", .file = kLongGbk, .section = "Quillfen", .key = "1",
       .size = 255, .text = "a" + Repeat("汉", 126), .result = 253, .wine = Wine::SameText,
       .why = kCutInsideCharacter},
      {.name = "SmallBufferNeverSplits", .file = kRules, .section = "Quillfen", .key = "0",
       .size = 10, .text = "Notepad,", .result = 8, .wine = Wine::SameText,
       .why = kCutInsideCharacter},

      // Key lists.
      {.name = "KeyList", .file = kRules, .section = "Quillfen", .size = 8192, .text = kRuleKeys},
      {.name = "KeyListGbk", .file = kRules, .section = "中文节", .size = 8192, .text = "键\0"s},
      {.name = "KeyListTruncatedAtName", .file = kRules, .section = "Quillfen", .size = 12,
       .text = "0\0" "1\0" "2\0" "3\0" "4\0"s},
      {.name = "KeyListTruncatedInsideName", .file = kRules, .section = "Quillfen", .size = 13,
       .text = "0\0" "1\0" "2\0" "3\0" "4\0" "D"s},
      {.name = "KeyListEmptySection", .file = kRules, .section = "空节", .size = 8192, .text = ""},
      {.name = "KeyListMissingSectionGivesDefault", .file = kRules, .section = "Nowhere",
       .defaultText = "d", .size = 8192, .text = "d"},
      {.name = "KeyListMissingFile", .file = std::nullopt, .section = "Quillfen", .size = 8192,
       .text = ""},

      // Section lists.
      {.name = "SectionList", .file = kRules, .size = 8192, .text = kSectionNames},
      {.name = "SectionListTruncated", .file = kRules, .size = 12, .text = "Quillfen\0O"s},
      {.name = "SectionListMissingFileIgnoresDefault", .file = std::nullopt, .defaultText = "d",
       .size = 8192, .text = ""},
      {.name = "SectionListEmptyFile", .file = "", .size = 8192, .text = ""},
  };
  return cases;
}

}  // namespace differential
