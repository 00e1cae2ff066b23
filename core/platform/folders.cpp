/*
 * Checks, creates and lists folders, with names resolved by the file-name functions so that letter
 * case and separator style do not matter. Failures come back as false or an empty list, without a
 * reason.
 */
#include "core/platform/folders.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include <cerrno>
#include <string>

#include "core/platform/file_names.h"

namespace qx {

namespace {

bool is_folder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// One character is always left, so a lone "/" still names the root.
std::string without_trailing_separators(std::string_view name) {
  std::string s(name);
  while (s.size() > 1 && (s.back() == '\\' || s.back() == '/')) s.pop_back();
  return s;
}

}  // namespace

bool folder_exists(std::string_view name) {
  const std::string s = without_trailing_separators(name);
  if (s.empty()) return false;
  const std::optional<std::string> path = resolve_existing_path(s);
  return path.has_value() && is_folder(*path);
}

bool folder_create(std::string_view name) {
  const std::string s = without_trailing_separators(name);
  if (s.empty()) return false;
  if (folder_exists(s)) return true;
  const std::string path = resolve_new_path(s);
  // EEXIST is not yet a failure: another process may have made the folder since the check above.
  // The test below then tells a folder from a file of that name.
  if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) return false;
  return is_folder(path);
}

std::vector<std::string> folder_file_names(std::string_view name) {
  std::string folder = ".";
  if (!name.empty()) {
    const std::string s = without_trailing_separators(name);
    const std::optional<std::string> path = resolve_existing_path(s);
    if (!path || !is_folder(*path)) return {};
    folder = *path;
  }
  std::vector<std::string> names;
  DIR* d = ::opendir(folder.c_str());
  if (d == nullptr) return names;
  while (const dirent* entry = ::readdir(d)) {
    const std::string n = entry->d_name;
    if (n == "." || n == "..") continue;
    struct stat st {};
    // stat follows links, so a link to a regular file is listed too. Names keep the file system's
    // own bytes.
    if (::stat((folder + "/" + n).c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(n);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace qx
