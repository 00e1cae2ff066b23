// File-name resolution on a case-sensitive file system for names written
// for a case-insensitive one.
//
// Names are internal text (Windows-1252 bytes); "\" and "/" both separate
// folders. The operating-system path is the UTF-8 form of the name.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace qx {

// The path of an existing file or folder: the name exactly as written when
// that exists, else the first match folder by folder that ignores letter
// case. Empty when nothing matches.
std::optional<std::string> resolve_existing_path(std::string_view name);

// The path under which a new file of this name is created: every folder that
// exists is matched as above, the rest (the file name itself included) is
// taken as written.
std::string resolve_new_path(std::string_view name);

// The first entry (in name order) of a folder that matches `pattern`, whose
// last part may hold "*" (any characters) and "?" (one character); letter
// case does not count. A pattern without wildcards is resolved as
// resolve_existing_path does. Empty when nothing matches.
std::optional<std::string> find_first_file(std::string_view pattern);

// Whether two names are equal when letter case is ignored (Windows-1252
// letters, ASCII and the accented ones).
bool names_equal_ignoring_case(std::string_view a, std::string_view b);

}  // namespace qx
