// Shared frame of the fuzz harnesses: one scratch folder per process, the
// module resets between inputs, and the output limit.
//
// A harness is one file <name>.cpp in this folder that defines
// LLVMFuzzerTestOneInput, plus a seed folder <name>/ with a few small inputs.
// The fuzz build turns every such file into build/fuzz/fuzz_<name>; the input
// is written into the scratch folder as the file the reader expects, the
// reader runs, and the folder is checked and emptied.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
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

// The files of a folder with their sizes and change times, to tell the
// files a run wrote from those it found.
using FolderState = std::map<std::string, std::pair<uintmax_t, std::filesystem::file_time_type>>;

inline FolderState folder_state(const std::filesystem::path& dir) {
  FolderState state;
  std::error_code ec;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir, ec))
    if (e.is_regular_file(ec)) state[e.path().string()] = {e.file_size(ec), e.last_write_time(ec)};
  return state;
}

// A non-finite number as the number writers spell it, standing as a field
// of its own (between blanks, separators, quotes or the line's ends); the
// line that holds it goes to `where`.
inline bool holds_non_finite_text(std::string_view text, std::string& where) {
  const auto is_edge = [](char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ';' || c == ',' || c == '"' || c == '=' ||
           c == '<' || c == '>' || c == '|';
  };
  for (std::string_view word : {"NaN", "Infinity", "Inf"}) {
    for (size_t p = text.find(word); p != std::string_view::npos; p = text.find(word, p + 1)) {
      size_t a = p;
      if (a > 0 && text[a - 1] == '-') --a;
      const size_t b = p + word.size();
      if ((a == 0 || is_edge(text[a - 1])) && (b == text.size() || is_edge(text[b]))) {
        const size_t from = text.rfind('\n', a);
        const size_t start = from == std::string_view::npos ? 0 : from + 1;
        where = std::string(text.substr(start, std::min<size_t>(text.find('\n', b), text.size()) - start));
        return true;
      }
    }
  }
  return false;
}

// A binary series (a 12-byte head, then a double date and a single value
// per record) with a record that is not finite; its number goes to `where`.
inline bool holds_non_finite_record(std::string_view bytes, std::string& where) {
  if (bytes.size() < 12 || bytes.size() % 12 != 0) return false;
  for (size_t p = 12; p + 12 <= bytes.size(); p += 12) {
    double date = 0.0;
    float value = 0.0f;
    std::memcpy(&date, bytes.data() + p, sizeof date);
    std::memcpy(&value, bytes.data() + p + 8, sizeof value);
    if (!std::isfinite(date) || !std::isfinite(value)) {
      where = "record " + std::to_string(p / 12);
      return true;
    }
  }
  return false;
}

// Fails on a result file that the run wrote (new or changed since `before`)
// holding a non-finite number: no job writes one as a result. The logs,
// which may quote a refused input, and the input under test are left out.
inline void check_results(const std::filesystem::path& dir, const FolderState& before, std::string_view input) {
  for (const auto& [path, size_time] : folder_state(dir)) {
    const auto found = before.find(path);
    if (found != before.end() && found->second == size_time) continue;
    const std::string name = std::filesystem::path(path).filename().string();
    if (name == input || name.find(".log") != std::string::npos || name.ends_with(".html") ||
        name.ends_with(".tmp$"))
      continue;
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const bool series = name.ends_with(".bin") || name.ends_with(".BIN");
    std::string where;
    if (series ? holds_non_finite_record(bytes, where) : holds_non_finite_text(bytes, where)) {
      std::fprintf(stderr, "fuzz: the result file %s holds a non-finite number: %s\n", name.c_str(), where.c_str());
      std::abort();
    }
  }
}

// Whether every number after one of the count `keys` stays at most `most`
// (four digits at most), read as the settings reader reads it: the line runs
// to its line feed, and the reader drops the blanks and the other control
// characters within it (a carriage return among them), so "9 10" is 910.
inline bool counts_at_most(std::string_view text, std::initializer_list<std::string_view> keys, long long most = 1000) {
  for (const std::string_view k : keys) {
    for (size_t p = text.find(k); p != std::string_view::npos; p = text.find(k, p + 1)) {
      std::string digits;
      for (size_t q = p + k.size(); q < text.size() && text[q] != '\n'; ++q)
        if (text[q] != ' ' && static_cast<unsigned char>(text[q]) >= 32) digits += text[q];
      if (digits.size() > 4 || std::atoll(digits.c_str()) > most) return false;
    }
  }
  return true;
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
