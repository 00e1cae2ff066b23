#include "core/output_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <vector>

#include "core/fixed_text.h"
#include "core/platform/file_names.h"
#include "core/unit_table.h"

namespace qx {
namespace {

// A FIFO, a device or a socket: neither a regular file nor a folder.
bool special(mode_t mode) { return !S_ISREG(mode) && !S_ISDIR(mode); }

struct Inode {
  dev_t dev = 0;
  ino_t ino = 0;
  bool operator==(const Inode&) const = default;
};

std::optional<Inode> inode_of(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return Inode{st.st_dev, st.st_ino};
}

// The operating-system folder of a path ("." for a bare name).
std::string folder_of(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The last part of a name as written (after its last "\" or "/").
std::string_view leaf_of(std::string_view name) {
  const size_t sep = name.find_last_of("/\\");
  return sep == std::string_view::npos ? name : name.substr(sep + 1);
}

// What a name can reach: the files a reader or writer opens under it, and
// the folder and last part of the name a writer creates.
struct NamedFile {
  std::vector<Inode> files;
  std::optional<Inode> folder;
  std::string leaf;
};

NamedFile named_file(std::string_view name) {
  NamedFile f;
  const std::string fresh = resolve_new_path(name);
  if (std::optional<Inode> i = inode_of(fresh)) f.files.push_back(*i);
  if (std::optional<std::string> existing = resolve_existing_path(name))
    if (std::optional<Inode> i = inode_of(*existing)) f.files.push_back(*i);
  f.folder = inode_of(folder_of(fresh));
  f.leaf = leaf_of(name);
  return f;
}

// Whether two names can be the same file: one file that both reach, or the
// same last part, letter case ignored, in the same folder.
bool same_file(const NamedFile& a, const NamedFile& b) {
  for (const Inode& x : a.files)
    for (const Inode& y : b.files)
      if (x == y) return true;
  return a.folder && b.folder && *a.folder == *b.folder && !a.leaf.empty() &&
         names_equal_ignoring_case(a.leaf, b.leaf);
}

struct RunInput {
  std::string name;
  NamedFile file;
};

struct RunInputsState {
  std::vector<RunInput> inputs;
};

RunInputsState g_run_inputs;

RunInputsState& run_inputs_state() { return g_run_inputs; }

}  // namespace

void run_input_add(std::string_view name) {
  name = trim_right_blanks(name);
  if (name.empty()) return;
  NamedFile f = named_file(name);
  if (f.files.empty()) return;
  // Only the files themselves: the folder and last part stand for the name
  // of a file that is there.
  std::vector<RunInput>& inputs = run_inputs_state().inputs;
  for (const RunInput& r : inputs)
    if (r.file.files.front() == f.files.front()) return;
  inputs.push_back({std::string(name), std::move(f)});
}

bool run_input_named(std::string_view name, std::string* which) {
  name = trim_right_blanks(name);
  if (name.empty()) return false;
  const NamedFile f = named_file(name);
  for (const RunInput& r : run_inputs_state().inputs) {
    if (!same_file(f, r.file)) continue;
    if (which != nullptr) *which = r.name;
    return true;
  }
  return false;
}

void run_inputs_reset() { run_inputs_state() = RunInputsState{}; }

OutputRemoval remove_output_file(std::string_view name, std::span<const std::string> inputs) {
  name = trim_right_blanks(name);
  if (name.empty()) return OutputRemoval::Absent;
  if (run_input_named(name)) return OutputRemoval::RunInput;
  // What the writer opens when a file matches (letter case ignored): a FIFO
  // or a device is never written as an output. A folder is left to the
  // writer, which cannot open it and says so.
  if (std::optional<std::string> existing = resolve_existing_path(name)) {
    struct stat st;
    if (::stat(existing->c_str(), &st) == 0 && special(st.st_mode)) return OutputRemoval::Special;
  }
  const std::string path = resolve_new_path(name);
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return OutputRemoval::Absent;
  if (S_ISLNK(st.st_mode)) {
    struct stat target;
    if (::stat(path.c_str(), &target) == 0 && special(target.st_mode)) return OutputRemoval::Special;
    return OutputRemoval::Kept;
  }
  if (special(st.st_mode)) return OutputRemoval::Special;
  if (!S_ISREG(st.st_mode)) return OutputRemoval::Kept;
  // The file under exactly this name, against every input in any spelling.
  // An input of another last part can only be this file through a hard
  // link: the folders are looked at only for the others, so that a long
  // list of inputs costs no look-ups.
  const NamedFile out{{Inode{st.st_dev, st.st_ino}}, inode_of(folder_of(path)), std::string(leaf_of(name))};
  const bool linked = st.st_nlink > 1;
  for (const std::string& text : inputs) {
    const std::string_view in = trim_right_blanks(text);
    if (in.empty() || (!linked && !names_equal_ignoring_case(leaf_of(in), out.leaf))) continue;
    if (same_file(out, named_file(in))) return OutputRemoval::Kept;
  }
  if (unit_holds_file(st.st_dev, st.st_ino)) return OutputRemoval::Kept;
  return ::unlink(path.c_str()) == 0 ? OutputRemoval::Removed : OutputRemoval::Kept;
}

}  // namespace qx
