// Series written by the export as MER and as AQZ value lines come back
// through the import with their dates and their values to the written
// decimals; AQZ's gap word comes back as a missing value except where it
// leads the series.
#include <gtest/gtest.h>

#include <vector>

#include "core/file_units.h"
#include "core/missing_values.h"
#include "driver_loop.h"
#include "formats/export/export_dispatch.h"
#include "formats/export/export_module.h"
#include "formats/import/aqz_import.h"
#include "import_support.h"
#include "timeseries/ts_constants.h"

namespace qx {
namespace {

using test::at;

class MerAqzRoundTripTest : public test::ImportTest {
 protected:
  // The export's value lines of the series, in a file of their own.
  std::string exported(int32_t format, const std::vector<double>& d, const std::vector<float>& v) {
    const std::string path = dir_.file("export.txt");
    FILE_DELETE(path);
    EXPECT_EQ(FILE_OPEN_TEXT(71, path, 2), 1);
    ZRE_EXPORT_OPTS opts;
    int32_t last = static_cast<int32_t>(d.size());
    EXPECT_EQ(ZRE_EXPORT_WRITE(opts, false, 1, last, 71, format, last, d, v), last);
    FILE_CLOSE(71);
    return test::TempDir::read(path);
  }
  std::string out_ = dir_.file("back.bin");
};

TEST_F(MerAqzRoundTripTest, MerExportComesBack) {
  const std::vector<double> d = {at(2001, 5, 3, 7, 5), at(2001, 5, 3, 7, 10), at(2001, 12, 31, 23, 55)};
  const std::vector<float> v = {1.234f, -0.5f, 12345.678f};
  const std::string src = dir_.write("in.mer", exported(TS_FORMAT_MER, d, v));
  EXPECT_EQ(test::run_driver(src, 8, out_).results, (std::vector<int32_t>{3}));
  const auto r = test::import_records(out_);
  ASSERT_EQ(r.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(r[i].date, d[i]) << i;
    EXPECT_NEAR(r[i].value, v[i], 0.5e-3 + 1e-3) << i;  // three decimals; the single's precision at 1e4
  }
}

TEST_F(MerAqzRoundTripTest, AqzExportComesBackWithItsGaps) {
  const std::vector<double> d = {at(2001, 5, 3, 7), at(2001, 5, 3, 8), at(2001, 5, 3, 9), at(2001, 5, 3, 10)};
  const std::vector<float> v = {MISSING_VALUE, 2.5f, MISSING_VALUE, -0.25f};
  const std::string src = dir_.write("in.aqz", "Parameter: Q\nOrt: A\nDefArt: M\nWerte:\n" + exported(TS_FORMAT_AQZ, d, v));
  AQZHEADER h;
  const int32_t lines = TIMPORT_AQZ_HEADER(110, h, src);
  ASSERT_EQ(lines, 4) << test::TempDir::read(src);
  EXPECT_EQ(test::run_driver(src, 10, out_, lines).results, (std::vector<int32_t>{3}));
  const auto r = test::import_records(out_);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].date, d[1]);  // the leading gap is not imported
  EXPECT_EQ(r[0].value, 2.5f);
  EXPECT_EQ(r[1].date, d[2]);
  EXPECT_EQ(r[1].value, MISSING_VALUE);
  EXPECT_EQ(r[2].value, -0.25f);
}

}  // namespace
}  // namespace qx
