#pragma once
// Edits of a settings file's text. Only the lines concerned change; every
// other byte stays as it was. std::nullopt means there is nothing to change.
#include <optional>
#include <string>
#include <string_view>

#include "settings/ini_document.h"

namespace settings {

// The first key of the first section of that name gets the value (the key
// keeps its spelling from the file); a missing key goes after the section's
// last non-blank line, a missing section to the end of the file.
std::optional<std::string> SetIniValue(const IniDocument& doc, std::string_view section,
                                       std::string_view key, std::string_view value);

// Removes the first line of that key, looking through every section of that name.
std::optional<std::string> DeleteIniKey(const IniDocument& doc, std::string_view section,
                                        std::string_view key);

// Removes the first section of that name: its header and all its lines.
std::optional<std::string> DeleteIniSection(const IniDocument& doc, std::string_view section);

}  // namespace settings
