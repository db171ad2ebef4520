#pragma once
// One table of private-profile cases, run through our functions and through
// kernel32 on copies of the same starting file. Texts in the table are UTF-8;
// the harness converts them to the ANSI code page (936 under zh_CN) first.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace differential {

// How kernel32 (Wine's) is expected to answer compared with ours.
enum class Wine {
  Same,      // same return value and same text
  SameText,  // same text, another return value (see `why`)
  Differs,   // another answer, given in wineText/wineReturn (see `why`)
};

struct ReadCase {
  const char* name;
  std::optional<std::string> file = std::nullopt;  // nullopt: no file at all
  std::optional<std::string> section = std::nullopt;
  std::optional<std::string> key = std::nullopt;
  std::optional<std::string> defaultText = std::nullopt;
  std::uint32_t size = 0;
  // Ours: the buffer's text (lists keep their inner NULs, the final one not
  // counted) and the return value.
  std::string text = {};
  // nullopt: the length of `text` in the code page.
  std::optional<std::uint32_t> result = std::nullopt;
  Wine wine = Wine::Same;
  const char* why = "";
  std::string wineText = {};
  std::uint32_t wineReturn = 0;
};

// Where a write goes: the case's file, a file in a folder that does not
// exist, or a path that names a folder.
enum class Target { File, MissingFolder, Folder };

struct WriteCase {
  const char* name;
  std::optional<std::string> file = std::nullopt;
  Target target = Target::File;
  std::optional<std::string> section = std::nullopt;
  std::optional<std::string> key = std::nullopt;
  std::optional<std::string> text = std::nullopt;
  bool succeeds = false;
  // The exact bytes ours leaves, where the layout matters (comments and
  // blank lines kept, CRLF, where a new key goes); nullopt: compared only by
  // reading back.
  std::optional<std::string> fileAfter = std::nullopt;
  Wine wine = Wine::Same;
  const char* why = "";
  bool wineSucceeds = true;
};

const std::vector<ReadCase>& ReadCases();
const std::vector<WriteCase>& WriteCases();

}  // namespace differential
