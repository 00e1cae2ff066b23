/*
 * Maps names with either separator and any letter case onto real entries of the file system.
 * Resolving a name first tries it as written and scans folders only when that fails, so an exact
 * spelling wins over one that differs in case. Comparison works on Windows-1252 bytes, one per
 * letter, while the paths given to the system are UTF-8. Nothing is cached between calls, so a
 * result reflects the disk at that moment.
 */
#include "core/platform/file_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "core/cp1252.h"

namespace qx {
namespace {

unsigned char fold_case(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  // The small form of these accented capitals lies 32 higher, such as 0xC4 to 0xE4. 0xD7 is the
  // multiplication sign and has no case.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
  switch (c) {
    case 0x8A: return 0x9A;  // S with caron
    case 0x8C: return 0x9C;  // OE
    case 0x8E: return 0x9E;  // Z with caron
    case 0x9F: return 0xFF;  // Y with diaeresis
    default: return c;
  }
}

// stat follows symbolic links, so a link whose target is gone counts as absent.
bool path_exists(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

// The name split at "\" and "/"; `absolute` tells whether it began with one.
std::vector<std::string> split_name(std::string_view name, bool& absolute) {
  std::vector<std::string> parts;
  absolute = !name.empty() && (name[0] == '/' || name[0] == '\\');
  std::string cur;
  for (char c : name) {
    if (c == '/' || c == '\\') {
      // Empty parts are dropped: "/a//b/" gives "a" and "b" with `absolute` set.
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

std::string join(const std::string& dir, const std::string& part) {
  if (dir.empty()) return part;
  if (dir == "/") return "/" + part;
  return dir + "/" + part;
}

// The entry of folder `dir` (OS path, "" for the working folder) that comes
// first in name order among those whose Windows-1252 name `accept` takes.
template <typename Accept>
std::optional<std::string> first_entry(const std::string& dir, Accept accept) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return std::nullopt;
  std::optional<std::string> first;
  while (dirent* e = ::readdir(d)) {
    std::string entry(e->d_name);
    // Keeping the smallest entry makes the result independent of readdir's order, which is
    // unspecified. `accept` sees the converted name, but the entry is kept in its own bytes so
    // that it can be opened.
    if (accept(utf8_to_cp1252(entry)) && (!first || entry < *first)) first = std::move(entry);
  }
  ::closedir(d);
  return first;
}

// The entry of folder `dir` whose name equals `part` (Windows-1252) ignoring
// case; the first in name order.
std::optional<std::string> find_ignoring_case(const std::string& dir, std::string_view part) {
  return first_entry(dir, [&](const std::string& name) { return names_equal_ignoring_case(name, part); });
}

// Resolves the first `count` parts folder by folder; nullopt when one of
// them matches nothing.
std::optional<std::string> resolve_parts(const std::vector<std::string>& parts, size_t count,
                                         bool absolute) {
  std::string path = absolute ? "/" : "";
  for (size_t i = 0; i < count; ++i) {
    const std::string& part = parts[i];
    std::string exact = join(path, cp1252_to_utf8(part));
    if (part == "." || part == ".." || path_exists(exact)) {
      path = exact;
      continue;
    }
    // The choice is final for this folder. With "DATA" and "Data" on disk, the part "data" takes
    // "DATA", and later parts are looked up only there.
    std::optional<std::string> hit = find_ignoring_case(path, part);
    if (!hit) return std::nullopt;
    path = join(path, *hit);
  }
  return path;
}

std::string as_os_path(std::string_view name) {
  std::string p = cp1252_to_utf8(name);
  std::replace(p.begin(), p.end(), '\\', '/');
  return p;
}

// Wildcard match, letter case ignored.
bool wildcard_match(std::string_view name, std::string_view pat) {
  // `star` is the place of the last "*" and `back` the end of the text it covers so far. On a
  // mismatch the star takes one more character and matching resumes behind it. For "a*c" against
  // "abcc", `back` goes 1, 2, 3 before the final "c" ends both texts together.
  size_t n = 0, p = 0, star = std::string_view::npos, back = 0;
  while (n < name.size()) {
    if (p < pat.size() && pat[p] == '*') {
      star = p++;
      back = n;
    } else if (p < pat.size() &&
               (pat[p] == '?' || fold_case(static_cast<unsigned char>(pat[p])) ==
                                     fold_case(static_cast<unsigned char>(name[n])))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++back;
    } else {
      return false;
    }
  }
  while (p < pat.size() && pat[p] == '*') ++p;
  return p == pat.size();
}

}  // namespace

std::optional<std::string> find_first_file(std::string_view pattern) {
  size_t sep = pattern.find_last_of("/\\");
  std::string_view last = sep == std::string_view::npos ? pattern : pattern.substr(sep + 1);
  // Wildcards count only in the last part; the folder before it is resolved as an ordinary name.
  if (last.find_first_of("*?") == std::string_view::npos) return resolve_existing_path(pattern);
  std::string dir;
  if (sep != std::string_view::npos) {
    std::string_view folder = pattern.substr(0, sep);
    if (folder.empty()) {
      dir = "/";
    } else {
      std::optional<std::string> d = resolve_existing_path(folder);
      if (!d) return std::nullopt;
      dir = *d;
    }
  }
  const std::optional<std::string> hit = first_entry(dir, [&](const std::string& name) {
    // A pattern such as "*" would otherwise return the folder's own "." entry. Subfolders do take
    // part in the match.
    return name != "." && name != ".." && wildcard_match(name, last);
  });
  if (!hit) return std::nullopt;
  return join(dir, *hit);
}

bool names_equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (fold_case(static_cast<unsigned char>(a[i])) != fold_case(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

std::optional<std::string> resolve_existing_path(std::string_view name) {
  if (name.empty()) return std::nullopt;
  std::string direct = as_os_path(name);
  if (path_exists(direct)) return direct;
  bool absolute = false;
  std::vector<std::string> parts = split_name(name, absolute);
  if (parts.empty()) return std::nullopt;
  return resolve_parts(parts, parts.size(), absolute);
}

std::string resolve_new_path(std::string_view name) {
  std::string direct = as_os_path(name);
  size_t slash = direct.find_last_of('/');
  // A bare name, or one whose folder exists as written, needs no matching.
  if (slash == std::string::npos || path_exists(slash == 0 ? "/" : direct.substr(0, slash)))
    return direct;
  bool absolute = false;
  std::vector<std::string> parts = split_name(name, absolute);
  if (parts.empty()) return direct;
  // The longest prefix of folders that resolves; the rest as written.
  for (size_t n = parts.size() - 1; n > 0; --n) {
    // For "Out/New/a.txt" with only "out" on disk, two parts fail at "New", then one part resolves
    // to "out", and the result is "out/New/a.txt".
    std::optional<std::string> dir = resolve_parts(parts, n, absolute);
    if (!dir) continue;
    std::string path = *dir;
    for (size_t i = n; i < parts.size(); ++i) path = join(path, cp1252_to_utf8(parts[i]));
    return path;
  }
  // No folder matched, so the path is rebuilt as written, with repeated separators reduced to one.
  std::string path = absolute ? "/" : "";
  for (const std::string& part : parts) path = join(path, cp1252_to_utf8(part));
  return path;
}

}  // namespace qx
