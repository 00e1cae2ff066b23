// A TXT file of the IMPORT job's column road: the first byte picks the
// reading (the date fields and the value in fixed columns, a generated date
// per line, or one date text in its columns with a step), the rest is the
// file.
#include "core/file_units.h"
#include "formats/import/txt_column_import.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qx;
  if (size < 1) return 0;
  fuzz::reset_modules();
  const uint8_t mode = data[0];
  const std::string source = fuzz::write_file("in.txt", fuzz::as_text(data + 1, size - 1));
  const std::string target = fuzz::folder() + "out.bin";
  constexpr int32_t kIn = 111, kOut = 112;
  // DD.MM.YYYY hh:mm in columns 1-16, the value in columns 21-30.
  constexpr TxtColumns kColumns{7, 10, 4, 5, 1, 2, 12, 13, 15, 16, 0, 0, 21, 30};
  const bool marker = (mode & 8) != 0;
  const int32_t start_row = 1 + (mode >> 4);
  switch (mode % 3) {
    case 0:
      TIMPORT_TXTCOL_READ(kIn, source, kOut, target, marker, start_row, kColumns, -777.0f);
      break;
    case 1:
      TIMPORT_TXTCOL_READ(kIn, source, kOut, target, marker, start_row, kColumns, -777.0f, true,
                          (mode & 4) != 0 ? "d" : "h", 1 + (mode & 3), "01.01.2000 00:00");
      break;
    default:
      TIMPORT_TXTDATE_READ(kIn, source, kOut, target, "01.01.2000 00:00", start_row, 15, 1, 16, 17, 30);
      break;
  }
  FILE_CLOSE(kIn);
  FILE_CLOSE(kOut);
  fuzz::finish();
  return 0;
}
