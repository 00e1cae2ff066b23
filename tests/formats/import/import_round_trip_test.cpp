// A series written by the export as ZRE (its head and its value lines) comes
// back through the import with its dates and its values to 5 decimals;
// leading missing values are not imported, later ones are.
#include <gtest/gtest.h>

#include <vector>

#include "core/file_units.h"
#include "core/missing_values.h"
#include "formats/export/export_dispatch.h"
#include "formats/export/export_heads.h"
#include "formats/export/export_module.h"
#include "formats/import/bin_import.h"
#include "formats/import/import_driver.h"
#include "formats/import/import_module.h"
#include "formats/import/zre_import.h"
#include "import_support.h"
#include "timeseries/bin_info.h"
#include "timeseries/ts_constants.h"

namespace qx {
namespace {

using test::at;

class ImportRoundTripTest : public test::ImportTest {};

TEST_F(ImportRoundTripTest, ZreExportComesBack) {
  const std::vector<double> d = {at(2001, 5, 3, 7), at(2001, 5, 3, 8), at(2001, 5, 3, 9), at(2001, 5, 3, 10),
                                 at(2001, 5, 3, 11), at(2001, 5, 3, 12)};
  const std::vector<float> v = {MISSING_VALUE, MISSING_VALUE, 1.23456f, -0.5f, MISSING_VALUE, 12345.67891f};
  const std::string path = dir_.file("export.zre");
  constexpr int32_t kUnit = 71;
  BININFO info;
  info.ExchangeId = "PEGEL A";
  ASSERT_EQ(ZRE_WRITE_ZREHEAD(kUnit, false, true, info, d.front(), d.back(), path), 1);
  if (!unit_is_connected(kUnit)) {
    ASSERT_EQ(FILE_OPEN_TEXT(kUnit, path, 2), 1);
  }
  ZRE_EXPORT_OPTS opts;
  int32_t last = static_cast<int32_t>(d.size());
  ASSERT_EQ(ZRE_EXPORT_WRITE(opts, false, 1, last, kUnit, TS_FORMAT_ZRE, last, d, v), 6);
  FILE_CLOSE(kUnit);

  ZREHEADER h;
  int32_t header = TIMPORT_ZRE_HEADER(111, 0, 0, h, true, path);
  ASSERT_EQ(header, 4) << test::TempDir::read(path);
  bool first = true;
  std::array<int32_t, 6> parts{};
  TIMPORT_STATE state;
  const std::string target = dir_.file("back.bin");
  EXPECT_EQ(TIMPORT_DRIVER(first, header, 10000, parts, 111, path, 1, 112, target, false, state), 4);
  FILE_CLOSE(111);
  FILE_CLOSE(112);
  const auto r = test::import_records(target);
  ASSERT_EQ(r.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(r[i].date, d[i + 2]) << i;
  EXPECT_NEAR(r[0].value, 1.23456, 0.5e-5);
  EXPECT_EQ(r[1].value, -0.5f);
  EXPECT_EQ(r[2].value, MISSING_VALUE);
  EXPECT_NEAR(r[3].value, 12345.67891, 1e-3);  // the single's own precision (about 1e-3 at 1e4)
}

TEST_F(ImportRoundTripTest, BinaryExportComesBackAsBin) {
  const std::vector<double> d = {at(2001, 5, 3, 7), at(2001, 5, 3, 8), at(2001, 5, 4, 0), at(2001, 6, 1, 12)};
  const std::vector<float> v = {MISSING_VALUE, 1.25f, -3.0e-7f, 12345.678f};
  const std::string path = dir_.file("export.bin");
  ZRE_EXPORT_OPTS opts;
  opts.file_name = path;
  int32_t last = static_cast<int32_t>(d.size());
  ASSERT_EQ(ZRE_EXPORT_WRITE(opts, false, 1, last, 71, TS_FORMAT_BIN, last, d, v), 4);
  BINHEADER h;
  int32_t header = TIMPORT_BIN_HEADER(111, 0, 0, h, true, path);
  ASSERT_EQ(header, 0);
  bool first = true;
  std::array<int32_t, 6> parts{};
  TIMPORT_STATE state;
  const std::string target = dir_.file("back.bin");
  EXPECT_EQ(TIMPORT_DRIVER(first, header, 10000, parts, 111, path, 99, 112, target, false, state), 4);
  FILE_CLOSE(111);
  FILE_CLOSE(112);
  EXPECT_EQ(test::TempDir::read(target), test::TempDir::read(path));  // the same records, byte for byte
}

}  // namespace
}  // namespace qx
