// Writes and deletes: what ours leaves on disk, and that the file reads back
// the same through kernel32 as the file kernel32 wrote itself.
#include <string>

#include "profile_cases.h"
#include "text_files.h"

namespace differential {
namespace {

// kRules is built from pieces so that each fileAfter can be written as the same pieces with one of
// them replaced, removed or followed by a new line. Every piece ends in CRLF.
const std::string kHead = "; 规则文件\r\n[Quillfen]\r\n";
const std::string kRule0 = "0=Notepad,无标题 - 记事本\r\n";
// This is the blank line and comment between rules, which an edit in place must leave where they
// are.
const std::string kMiddle = "\r\n; 注释\r\n";
const std::string kRule1 = "1=,广告弹窗\r\n";
const std::string kName = "Name=old\r\n";
// A line with no '='. FillsLineWithoutEquals writes the key it names.
const std::string kBare = "noequals\r\n";
// The blank line that opens kTail counts as outside Quillfen's content, so
// NewKeyAfterLastLineOfSection expects the new key after kBare and ahead of this blank line.
const std::string kTail = "\r\n[Other]\r\nx=1\r\n";
const std::string kRules = kHead + kRule0 + kMiddle + kRule1 + kName + kBare + kTail;

// This is used by the delete cases. A key delete falls through to the second same-named section,
// while a section delete takes only the first.
const std::string kSplitSection = "[S]\r\na=1\r\n[T]\r\nt=0\r\n[s]\r\nb=2\r\n";
// In both S and s, "a" is the first match for "A". FirstDuplicateWritten expects the a=1 line of
// the first section to become a=9, with the key's spelling kept.
const std::string kDuplicates = "[S]\r\na=1\r\nA=2\r\n[s]\r\na=3\r\n";

// This is the `why` shared by the cases where a CR or LF in a name or value is refused.
constexpr const char* kInjection =
    "kernel32 writes CR and LF raw, which injects lines and sections into the file; ours "
    "refuses the write and leaves the file alone";

// "[x" is a plain key while its line holds no ']'.
const std::string kBracketKey = "[S]\r\n[x=1\r\n0=rule\r\n";

// This is the `why` shared by the cases that are refused because the line written would not read
// back as the same key.
constexpr const char* kReadsBackOtherwise =
    "kernel32 writes the line as it comes, which then reads back as another key or as a "
    "section header that takes the keys below it; ours refuses";

}  // namespace

// A case without text is a delete: of the key, or of the whole section when the key is missing
// too. A case without fileAfter is checked only by reading it back, and a missing file means the
// write starts with no file.
const std::vector<WriteCase>& WriteCases() {
  // Worked layouts: "NAME" in "QUILLFEN" matches the "Name" line, which keeps its spelling.
  // "[A]\r\nk=v" gets a CRLF before the new header. Key "[x" with value "a]" would write "[x=a]",
  // a line that now holds ']', so it is refused.
  static const std::vector<WriteCase> cases = {
      // Windows edits the text in place; Wine rewrites the file normalised, so
      // Wine's file is compared by reading it back only.
      {.name = "ReplaceKeepsCommentsAndBlankLines", .file = kRules, .section = "Quillfen",
       .key = "0", .text = "Calc,计算器", .succeeds = true,
       .fileAfter = kHead + "0=Calc,计算器\r\n" + kMiddle + kRule1 + kName + kBare + kTail},
      {.name = "NewKeyAfterLastLineOfSection", .file = kRules, .section = "Quillfen", .key = "2",
       .text = "新类,新标题", .succeeds = true,
       .fileAfter = kHead + kRule0 + kMiddle + kRule1 + kName + kBare + "2=新类,新标题\r\n" + kTail},
      {.name = "NewSectionAtEnd", .file = kRules, .section = "新节", .key = "键", .text = "值",
       .succeeds = true, .fileAfter = kRules + "[新节]\r\n键=值\r\n"},
      {.name = "NewSectionAfterLastLineWithoutNewline", .file = "[A]\r\nk=v", .section = "B",
       .key = "k", .text = "w", .succeeds = true, .fileAfter = "[A]\r\nk=v\r\n[B]\r\nk=w\r\n"},
      {.name = "KeyKeepsItsSpelling", .file = kRules, .section = "QUILLFEN", .key = "NAME",
       .text = "new", .succeeds = true,
       .fileAfter = kHead + kRule0 + kMiddle + kRule1 + "Name=new\r\n" + kBare + kTail},
      {.name = "SameValueChangesNothing", .file = kRules, .section = "Quillfen", .key = "0",
       .text = "Notepad,无标题 - 记事本", .succeeds = true, .fileAfter = kRules},
      {.name = "NamesTrimmedOnWrite", .file = kRules, .section = " Quillfen\t", .key = " 1 ",
       .text = "v", .succeeds = true},
      {.name = "LeadingSpacesDropped", .file = kRules, .section = "Quillfen", .key = "1",
       .text = "   lead", .succeeds = true},
      {.name = "TrailingSpacesDoNotReadBack", .file = kRules, .section = "Quillfen", .key = "1",
       .text = "trail   ", .succeeds = true},
      {.name = "LongGbkValueStoredWhole", .file = kRules, .section = "Quillfen", .key = "1",
       .text = Repeat("汉", 200), .succeeds = true},
      {.name = "QuotedValue", .file = kRules, .section = "Quillfen", .key = "1",
       .text = "\" 保留 \"", .succeeds = true},
      {.name = "FillsLineWithoutEquals", .file = kRules, .section = "Quillfen", .key = "noequals",
       .text = "v", .succeeds = true},
      {.name = "MissingFileCreated", .file = std::nullopt, .section = "Quillfen", .key = "0",
       .text = "类,标题", .succeeds = true, .fileAfter = "[Quillfen]\r\n0=类,标题\r\n"},
      {.name = "FirstDuplicateWritten", .file = kDuplicates, .section = "s", .key = "A",
       .text = "9", .succeeds = true, .fileAfter = "[S]\r\na=9\r\nA=2\r\n[s]\r\na=3\r\n"},

      // Deletes.
      {.name = "DeleteKeyKeepsComments", .file = kRules, .section = "Quillfen", .key = "1",
       .succeeds = true,
       .fileAfter = kHead + kRule0 + kMiddle + kName + kBare + kTail},
      {.name = "DeleteKeyCaseInsensitive", .file = kRules, .section = "OTHER", .key = "X",
       .succeeds = true},
      {.name = "DeleteFirstDuplicateOnly", .file = kDuplicates, .section = "S", .key = "a",
       .succeeds = true, .fileAfter = "[S]\r\nA=2\r\n[s]\r\na=3\r\n"},
      // A key missing from the first of two same-named sections is deleted from
      // the second, as kernel32 does; a section delete takes the first only,
      // as every other write does.
      {.name = "DeleteKeyOfSecondDuplicateSection", .file = kSplitSection, .section = "S",
       .key = "b", .succeeds = true, .fileAfter = "[S]\r\na=1\r\n[T]\r\nt=0\r\n[s]\r\n"},
      {.name = "DeleteFirstDuplicateSectionOnly", .file = kSplitSection, .section = "S",
       .succeeds = true, .fileAfter = "[T]\r\nt=0\r\n[s]\r\nb=2\r\n"},
      {.name = "DeleteMissingKeySucceeds", .file = kRules, .section = "Quillfen", .key = "nokey",
       .succeeds = true, .fileAfter = kRules},
      {.name = "DeleteSection", .file = kRules, .section = "quillfen", .succeeds = true},
      {.name = "DeleteMissingSectionSucceeds", .file = kRules, .section = "Nowhere",
       .succeeds = true, .fileAfter = kRules},

      // Failures leave the file as it was.
      {.name = "NullSectionFails", .file = kRules, .key = "0", .text = "v", .succeeds = false},
      {.name = "MissingFolderFails", .file = std::nullopt, .target = Target::MissingFolder,
       .section = "Quillfen", .key = "0", .text = "v", .succeeds = false},
      {.name = "PathIsFolderFails", .file = std::nullopt, .target = Target::Folder,
       .section = "Quillfen", .key = "0", .text = "v", .succeeds = false},
      {.name = "LineBreakInValueRefused", .file = kRules, .section = "Quillfen", .key = "1",
       .text = "a,b\r\n[Evil]\r\nx=1", .succeeds = false, .wine = Wine::Differs,
       .why = kInjection},
      {.name = "LineFeedInKeyRefused", .file = kRules, .section = "Quillfen", .key = "5\n6",
       .text = "v", .succeeds = false, .wine = Wine::Differs, .why = kInjection},
      {.name = "CarriageReturnInSectionRefused", .file = kRules, .section = "Evil\r0=x",
       .key = "1", .text = "v", .succeeds = false, .wine = Wine::Differs, .why = kInjection},
      {.name = "KeyWithEqualsRefused", .file = kRules, .section = "Quillfen", .key = "a=b",
       .text = "v", .succeeds = false, .wine = Wine::Differs, .why = kReadsBackOtherwise},
      {.name = "KeyShapedLikeHeaderRefused", .file = kRules, .section = "Quillfen", .key = "[x]",
       .text = "v", .succeeds = false, .wine = Wine::Differs, .why = kReadsBackOtherwise},
      {.name = "KeyAndValueMakingHeaderRefused", .file = kBracketKey, .section = "S",
       .key = "[x", .text = "a]", .succeeds = false, .wine = Wine::Differs,
       .why = kReadsBackOtherwise},
      {.name = "LineBreakInNewFileRefused", .file = std::nullopt, .section = "Quillfen",
       .key = "0", .text = "a\nb", .succeeds = false, .wine = Wine::Differs, .why = kInjection},
  };
  // The table is built once, on the first call, and lives until the program ends.
  return cases;
}

}  // namespace differential
