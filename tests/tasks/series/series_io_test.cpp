// The series module's shared reader and writer and its work-file names.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "postproc/task_server/task_variables.h"
#include "series_fixture.h"
#include "tasks/series/filter_attributes.h"
#include "tasks/series/series_module.h"
#include "tasks/series/series_jobs.h"
#include "tasks/series/binheader_job.h"
#include "tasks/series/prepare_job.h"
#include "tasks/series/search_job.h"
#include "tasks/series/peaklow_job.h"
#include "tasks/series/threshold_job.h"

namespace qx::test {
namespace {

// Calls the shared reader and writer directly, without a job, and checks what they leave in
// series_state(), in the file and in the log. The reader returns only success or failure; its
// count, values and dates are found in value_count, M_R4ARR and M_R8ARR, which the next read
// replaces.
class SeriesIoTest : public SeriesTasksTest {
 protected:
  // With no job running, the test sets the file units itself, after the base SetUp. Both differ
  // from kReadUnit, which read_series() uses for its own look at a file.
  void SetUp() override {
    SeriesTasksTest::SetUp();
    series_state().read_unit = 1611;
    series_state().write_unit = 1612;
  }
  const DATE_VALUE t0_ = DATE_JOIN(2000, 1, 1, 0, 0, 0);
};

TEST_F(SeriesIoTest, TheWholeFileIsReadWithMissingValuesKept) {
  std::vector<float> v = {1, 2, NAN, 4, 5, MISSING_VALUE, 7, 8, 9, 10};
  const std::string f = write_series("ten.bin", v, t0_, 1.0);
  // Blank dates leave the period open at both ends, and the blanks after the path are not part of
  // the name.
  ASSERT_TRUE(TZRE_PROCESS_READBIN("", " ", f + "   ", 1, 0));
  const SeriesModuleState& s = series_state();
  EXPECT_EQ(s.value_count, 10);
  // The NaN written at index 2 comes back as MISSING_VALUE. The expected list must change too,
  // since a NaN compares unequal even to itself.
  v[2] = MISSING_VALUE;
  EXPECT_EQ(std::vector<float>(s.M_R4ARR.begin(), s.M_R4ARR.end()), v);
  EXPECT_EQ(std::vector<double>(s.M_R8ARR.begin(), s.M_R8ARR.end()), hours(t0_, 10));
  // A window inside the file: from the record at 03:00 to the one after the
  // last at or before 05:00, as the file's period location places it.
  ASSERT_TRUE(TZRE_PROCESS_READBIN("01.01.2000 03:00", "01.01.2000 05:00:00", f, 1, 2));
  // The records of 03:00, 04:00, 05:00 and 06:00.
  EXPECT_EQ(s.value_count, 4);
  EXPECT_DOUBLE_EQ(s.M_R8ARR[0], t0_ + 3.0);
  EXPECT_TRUE(errors().empty());
}

TEST_F(SeriesIoTest, ReadFailuresHaveTheirTexts) {
  const std::string f = write_series("ten.bin", {1, 2, 3}, t0_, 1.0);
  const std::string missing = dir_.file("none.bin");
  EXPECT_FALSE(TZRE_PROCESS_READBIN("", "", missing, 1, 0));
  // The path names no file, yet the error expected is that of StartDate: the date is checked
  // before the file is read.
  EXPECT_FALSE(TZRE_PROCESS_READBIN("31.02.2000 00:00", "", missing, 1, 0));
  EXPECT_FALSE(TZRE_PROCESS_READBIN("", "32.01.2000 00:00", f, 1, 0));
  EXPECT_FALSE(TZRE_PROCESS_READBIN("01.01.2001 00:00", "02.01.2001 00:00", f, 1, 0));
  EXPECT_EQ(errors(), (std::vector<std::string>{
                          "Fehler beim Lesen der Werte aus Binaerdatei \"" + missing + "\" {TZRE_PROCESS_READBIN}!",
                          "Attribut \"StartDate\" ist unzulaessig!",
                          "Attribut \"EndDate\" ist unzulaessig!",
                          "Keine Werte gelesen aus Bin\xE4rdatei \"" + f + "\" {TZRE_PROCESS_READBIN}!"}));
}

TEST_F(SeriesIoTest, TheWriterReplacesTheFileAndACountOfZeroLeavesItsHeader) {
  const std::string f = write_series("out.bin", {1, 2, 3, 4}, t0_, 1.0);
  const std::vector<double> d = hours(t0_, 2);
  const std::vector<float> v = {7, 8};
  ASSERT_TRUE(TZRE_PROCESS_WRITEBIN(f, 2, d, v));
  EXPECT_EQ(read_series(f).values, v);
  // The count decides, not the vectors, which still hold two elements. The call fails, but the old
  // records are gone and BIN_RECL bytes stay.
  EXPECT_FALSE(TZRE_PROCESS_WRITEBIN(f, 0, d, v));
  EXPECT_EQ(errors(), std::vector<std::string>{"Keine Werte geschrieben in Datei \"" + f +
                                               "{TZRE_PROCESS_WRITEBIN}!"});
  EXPECT_TRUE(read_series(f).values.empty());
  EXPECT_EQ(TempDir::read(f).size(), static_cast<size_t>(BIN_RECL));
}

// A series job's Output row, bound at process time.
struct SeriesOut {
  Text512 output;
  int32_t output_var = 0;
};
constexpr JobAttribute<SeriesOut> kSeriesOutRows[] = {
    filter_series_row<SeriesOut>("Output", [](SeriesOut& j) { return TextOut(j.output); }, &SeriesOut::output_var,
                                 true),
};

TEST_F(SeriesIoTest, ABlankOutputVariableNamesAWorkFile) {
  ASSERT_TRUE(TVARIA_INI(3));
  for (int32_t v = 1; v <= 3; ++v) ASSERT_EQ(TVARIA_CREATE(), v);
  SeriesOut job;
  job.output_var = 3;
  TVARIA_LET_STRING(3, "");
  // The name is built from the variable's number, 3 giving %3taskzreOut.tmp$, and goes into both
  // the job and the variable, so the two name the same file.
  ASSERT_TRUE(bind_job_attributes<SeriesOut>(kSeriesOutRows, job));
  EXPECT_EQ(job.output.view(), "%3taskzreOut.tmp$");
  EXPECT_EQ(TVARIA_GET_STRING(3).view(), "%3taskzreOut.tmp$");
  job.output_var = 2;
  TVARIA_LET_STRING(2, "given.bin");
  ASSERT_TRUE(bind_job_attributes<SeriesOut>(kSeriesOutRows, job));
  EXPECT_EQ(job.output.view(), "given.bin");
}

}  // namespace
}  // namespace qx::test
