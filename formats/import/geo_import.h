// GEO: the binary monthly files of a data logger, one file per month named
// J<year>-<month>.M<interval> (J2005-03.M10), each a sequence of day records
// of a size fixed by the interval. An import starts at a given file, or at
// the first such file of a folder, and goes on month after month while the
// next month's file exists in the same folder.
//
// Byte layout of day record n (the only place that fixes it): the record is
// the L bytes from offset (n - 1) * L of the file; its 16-bit status word
// stands at offset 0, the day's single-precision values from offset 36 (20
// in long 15-minute records), all little-endian; the rest of the record is
// trailing text that the import does not use.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "core/fixed_text.h"
#include "formats/import/import_driver.h"

namespace qx {

// The header record of one monthly file.
struct GEOHEADER {
  float error_value = -9999.999f;
  int16_t interval = 0;
  int16_t status = 0;
  FixedText<100> description;
  FixedText<100> text;
  FixedText<513> folder;
  FixedText<513> file;
};

// The record layout of an interval: values per day, record size, offset of
// the first value; false for an interval the format does not have.
struct GeoLayout {
  int32_t values = 0;
  int32_t size = 0;
  int32_t offset = 0;
};
bool geo_layout(int32_t interval, bool long_records, GeoLayout& layout);

// Splits a path into folder and file name and tells whether that file
// exists; a path ending in a separator is a folder, whose first monthly file
// (years 1900-2100, months 1-12, intervals 1, 5, 10, 15) becomes the name.
bool TIMPORT_GEO_FINDFILE(int32_t unit, std::string_view path, Text512& folder, Text512& file);

// Reads day record n of the file open on the unit into the buffer and
// returns its status; -107 when the record cannot be read.
int16_t TIMPORT_GEO_DAY(int32_t unit, int32_t n, int16_t interval, bool long_records, int32_t values,
                        std::span<float> buffer);

// The check of one monthly file: 1 when it passes, -101 when it is not found
// or cannot be opened, -107 when interval or size do not fit, -102 when day 1
// holds no values, or the day reader's code. The unit is closed again.
int16_t TIMPORT_GEO_HEADER(int32_t unit, std::string_view path, GEOHEADER& header);

// The next month's file of the folder after CFILEIN: true and its name in
// CFILEOUT when one exists (same interval first, then 01, 05, 10, 15);
// false with the last name tried.
bool TIMPORT_GEO_NEXTFILE(int32_t unit, std::string_view folder, std::string_view CFILEIN, Text512& CFILEOUT);

// The running values of the check and the reader.
extern const ImportRunning kGeoRunning;

// The value reader of the driver (code 11).
int32_t TIMPORT_GEO_READ(ImportCall& c);

}  // namespace qx
