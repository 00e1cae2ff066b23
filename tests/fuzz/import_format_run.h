// The shared body of the import harnesses: the import driver on one foreign
// file of a given format code. The format's header reader (the one the
// IMPORT job calls for its keyword, where it has one) counts the header on
// the job's header records, then the driver runs until the import is
// finished. import_formats picks the code by the input's first byte; each
// import_<format> harness fixes its own.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/file_units.h"
#include "formats/import/import_dispatch.h"
#include "formats/import/import_formats.h"
#include "formats/import/import_driver.h"
#include "formats/import/import_module.h"
#include "fuzz_support.h"

namespace qx::fuzz {

// The i-th of the codes that have a format row, in ascending order (i taken
// modulo their count).
inline int32_t import_code_at(size_t i) {
  std::array<int32_t, 99> codes{};
  size_t n = 0;
  for (int32_t code = 1; code <= 99; ++code)
    if (import_format_row(code) != nullptr) codes[n++] = code;
  return codes[i % n];
}

inline void run_import(int32_t code, std::string_view bytes) {
  reset_modules();
  // A logger file is found by its monthly name.
  const std::string source = write_file(code == 11 ? "J2004-11.M15" : "source.txt", bytes);
  const std::string target = folder() + "target.bin";
  constexpr int32_t kSource = 111;
  constexpr int32_t kTarget = 112;
  int32_t header = 0;
  if (const ImportFormatRow* row = import_format_row(code); row != nullptr && row->header != nullptr)
    header = row->header(import_running(*row), kSource, source);
  // A result or scenario file's series is named by the import object.
  if (code == 4 || code == 24 || code == 26) TIMPORT_SETFILE("A001_1AB");
  bool first = true;
  std::array<int32_t, 6> parts{};
  TIMPORT_STATE state;
  if (code == 18) state.column = 2;               // KLI: the second column
  if (code == 12) state.TYPRESP = "1234 567890";  // SET: the wanted exchange number
  for (int calls = 0; calls < 1000 && state.finished == 0; ++calls)
    TIMPORT_DRIVER(first, header, 10000, parts, kSource, source, code, kTarget, target, false, state);
  FILE_CLOSE(kSource);
  FILE_CLOSE(kTarget);
  finish();
}

// The harness body of one format.
inline int import_one(int32_t code, const uint8_t* data, size_t size) {
  run_import(code, as_text(data, size));
  return 0;
}

}  // namespace qx::fuzz
