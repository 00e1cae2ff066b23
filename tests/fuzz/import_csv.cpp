// A delimited file of the CSV reader: the first byte picks the delimiter,
// the date format, the columns of date and value and whether an empty value
// is missing; the rest is the file.
#include <iterator>
#include <string_view>

#include "core/file_units.h"
#include "formats/import/csv_import.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qx;
  if (size < 1) return 0;
  fuzz::reset_modules();
  const uint8_t mode = data[0];
  const std::string source = fuzz::write_file("in.csv", fuzz::as_text(data + 1, size - 1));
  const std::string target = fuzz::folder() + "out.bin";
  constexpr std::string_view kFormats[] = {"dd.MM.yyyy HH:nn", "yyyy-MM-dd HH:nn:ss", "dd.MM.yy", "yyyyMMdd"};
  const std::string_view delimiter = (mode & 1) != 0 ? "," : ";";
  int32_t date_column = (mode & 8) != 0 ? 2 : 1;
  int32_t value_column = (mode & 8) != 0 ? 1 : 2;
  TIMPORT_CSV_READ(120, source, delimiter, 1 + ((mode >> 5) & 1), kFormats[(mode >> 1) & 3], date_column, value_column,
                   (mode & 64) != 0, 121, target);
  FILE_CLOSE(120);
  FILE_CLOSE(121);
  fuzz::finish();
  return 0;
}
