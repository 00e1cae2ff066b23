// Folders on the file system: whether one exists, and the creation of one
// folder level below an existing folder.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qx {

// Whether a folder of this name exists (letter case of existing folders
// ignored as for files; "\" and "/" both separate folders).
bool folder_exists(std::string_view name);

// Creates the last folder of the name (a trailing separator is allowed)
// below its existing parent. True when the folder exists afterwards.
bool folder_create(std::string_view name);

// The names of the files (not the folders) in a folder, in name order; an
// empty name is the working folder. Empty when the folder does not exist.
std::vector<std::string> folder_file_names(std::string_view name);

}  // namespace qx
