// Shared frame of the fuzz harnesses: one scratch folder per process, the
// module resets between inputs, and the output limit.
//
// A harness is one file <name>.cpp in this folder that defines
// LLVMFuzzerTestOneInput, plus a seed folder <name>/ with a few small inputs.
// The fuzz build turns every such file into build/fuzz/fuzz_<name>; the input
// is written into the scratch folder as the file the reader expects, the
// reader runs, and the folder is checked and emptied.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "app/registry.h"
#include "app/run_state.h"
#include "app/system_record.h"
#include "core/console.h"
#include "core/domain_catalogue.h"
#include "core/log_file.h"
#include "core/messages.h"
#include "core/settings_file.h"
#include "core/unit_table.h"
#include "network/element_container.h"
#include "network/element_kinds.h"
#include "network/flow_network.h"
#include "timeseries/result_reader.h"

namespace qx::fuzz {

// More output than this from one input is a failure.
inline constexpr uintmax_t kMaxOutputBytes = 100u * 1024u * 1024u;

struct Scratch {
  std::filesystem::path dir;
  std::ostringstream console;
  Scratch() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "qxfuzz-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) std::abort();
    dir = tmpl;
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

inline Scratch& scratch() {
  static Scratch s;  // one per fuzzing process
  return s;
}

// The folder with a trailing "/", as the readers join names.
inline std::string folder() { return scratch().dir.string() + "/"; }

inline std::string write_file(std::string_view name, std::string_view bytes) {
  const std::string p = folder() + std::string(name);
  std::ofstream(p, std::ios::binary) << bytes;
  return p;
}

// Every module back to its state at process start, the console to the
// scratch buffer.
inline void reset_modules() {
  reset_all_modules();
  scratch().console.str("");
  console_redirect(scratch().console, false);
}

// Closes every unit, fails on output beyond the limit, empties the folder.
inline void finish() {
  reset_modules();
  uintmax_t total = 0;
  std::error_code ec;
  for (const auto& e : std::filesystem::recursive_directory_iterator(scratch().dir, ec))
    if (e.is_regular_file(ec)) total += e.file_size(ec);
  if (total > kMaxOutputBytes) {
    std::fprintf(stderr, "fuzz: %ju bytes of output from one input\n", total);
    std::abort();
  }
  for (const auto& e : std::filesystem::directory_iterator(scratch().dir, ec))
    std::filesystem::remove_all(e.path(), ec);
}

// Splits the input at the first occurrence of `mark` into two files' bytes.
inline std::pair<std::string_view, std::string_view> split(std::string_view in, std::string_view mark) {
  const size_t p = in.find(mark);
  if (p == std::string_view::npos) return {in, {}};
  return {in.substr(0, p), in.substr(p + mark.size())};
}

inline std::string_view as_text(const uint8_t* data, size_t size) {
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

}  // namespace qx::fuzz
