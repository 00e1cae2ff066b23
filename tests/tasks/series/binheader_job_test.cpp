// The BINHEADER job through the dispatchers: its attributes and the sidecar it
// rebuilds from the job's texts and the series file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "series_fixture.h"
#include "tasks/series/series_module.h"
#include "tasks/series/series_jobs.h"
#include "tasks/series/binheader_job.h"
#include "tasks/series/prepare_job.h"
#include "tasks/series/search_job.h"
#include "tasks/series/peaklow_job.h"
#include "tasks/series/threshold_job.h"
#include "timeseries/bin_info.h"

namespace qx::test {
namespace {

// Checks the sidecar, a text file named after the series with the extension BININFO, that a
// BINHEADER job writes next to it. allocate_header() builds the section, process() runs the job,
// and sidecar() and has() look for whole lines in the result. The texts come from the job's
// attributes, while figures such as the number of data points come from the series file. With
// UseOutput the job works on the Output series instead of the Input.
class BinHeaderJobTest : public SeriesTasksTest {
 protected:
  const DATE_VALUE t0_ = DATE_JOIN(2003, 2, 1, 0, 0, 0);

  bool allocate_header(const std::vector<std::string>& further) {
    std::vector<std::string> section = {"[H1]", "Input=%1", "Output=%2"};
    section.insert(section.end(), further.begin(), further.end());
    return allocate({{"H1", "BINHEADER"}}, section);
  }
  // The sidecar's lines "key=value" (without the line ends).
  static std::vector<std::string> sidecar(const std::string& path) {
    std::vector<std::string> out;
    for (std::string l : lines_of(path)) {
      // The sidecar's lines end in CR LF; a leftover CR would make every comparison of whole lines
      // fail.
      if (!l.empty() && l.back() == '\r') l.pop_back();
      out.push_back(l);
    }
    return out;
  }
  static bool has(const std::vector<std::string>& lines, const std::string& line) {
    // Compares the whole line, so padding counts: "DataPoints=    3" matches with exactly its four
    // blanks.
    for (const std::string& l : lines)
      if (l == line) return true;
    return false;
  }
};

// A section without optional attributes is accepted, with one warning for each default taken. The
// Output variable may stay blank, because UseOutput defaults to off and the job then works on the
// input series.
TEST_F(BinHeaderJobTest, ABareSectionGivesTheDefaultTextsAndTheFilesStatistics) {
  const std::string in = write_series("q.bin", {2.5f, -1.0f, 7.25f}, t0_, 1.0);
  ASSERT_TRUE(allocate_header({}));
  const std::vector<std::string> w = of_kind(lines(), "WARNING");
  EXPECT_EQ(w.size(), 17u);
  EXPECT_EQ(w.front(), "In section H1:Attribute <Key> could not be found.");
  EXPECT_EQ(w[1], "In section H1:Attribute <UseOutput> could not be found. Is set to FALSE (=0) !");
  EXPECT_EQ(w[2], "In section H1:Attribute <ErrorValue> could not be found. Set to -9999.999  !");
  EXPECT_EQ(w[8], "In section H1:Attribute <Interpretation> could not be found. Set to INTERPOL !");
  EXPECT_EQ(w.back(), "In section H1:Attribute <EndDate> could not be found. Set to 01.01.1901 01:00:00 !");
  ASSERT_TRUE(process(1, in, ""));
  const std::vector<std::string> s = sidecar(dir_.file("q.BININFO"));
  // The origin "?" is none of the catalogue's origins, which the header's
  // text check turns into "SONST".
  for (const char* line : {"Interpretation=INTERPOL", "Unit=?", "Origin=SONST", "TimeSeriesType=?",
                                  "Systemzustand=?", "Description=", "Station=", "DataPoints=    3"})
    EXPECT_TRUE(has(s, line)) << line;
  // Running it again gives the same sidecar.
  ASSERT_TRUE(process(1, in, ""));
  // Guards against a second run picking up something from the sidecar or header that the first one
  // wrote.
  EXPECT_EQ(sidecar(dir_.file("q.BININFO")), s);
}

// The keyword check is case-sensitive: "interpol" is not INTERPOL and ends up as "?". The
// section's ErrorValue of 0 is read but does not reach the sidecar, which keeps -9999.999.
TEST_F(BinHeaderJobTest, TheTextsAreCheckedAndTheNumbersStayOutOfTheSidecar) {
  const std::string in = write_series("q.bin", {1, 2}, t0_, 1.0);
  ASSERT_TRUE(allocate_header({"Interpretation=interpol", "ErrorValue=0", "Description=%3", "Station=Pegel A"}));
  // Set after the allocation: Description=%3 is resolved when the job is processed.
  TVARIA_LET_STRING(3, "Abfluss");
  ASSERT_TRUE(process(1, in, ""));
  const std::vector<std::string> s = sidecar(dir_.file("q.BININFO"));
  EXPECT_TRUE(has(s, "Interpretation=?"));
  EXPECT_TRUE(has(s, "Description=Abfluss"));
  EXPECT_TRUE(has(s, "Station=Pegel A"));
  bool error_value = false;
  // rfind with position 0 tests whether the line begins with the key. The number is searched for
  // within the line, so its padding does not matter.
  for (const std::string& l : s) error_value = error_value || (l.rfind("ErrorValue=", 0) == 0 &&
                                                               l.find("-9999.999") != std::string::npos);
  EXPECT_TRUE(error_value);
}

// The two series differ in length, 2 and 4 points, so DataPoints shows which one was used. No
// sidecar may appear for the input.
TEST_F(BinHeaderJobTest, UseOutputRewritesTheOutputSeriesHeader) {
  const std::string in = write_series("in.bin", {1, 2}, t0_, 1.0);
  const std::string out = write_series("out.bin", {5, 6, 7, 8}, t0_, 1.0);
  ASSERT_TRUE(allocate_header({"UseOutput=1"}));
  ASSERT_TRUE(process(1, in, out));
  EXPECT_TRUE(has(sidecar(dir_.file("out.BININFO")), "DataPoints=    4"));
  EXPECT_FALSE(std::filesystem::exists(dir_.file("in.BININFO")));
  // A blank Output keeps the failure.
  entries();
  // With UseOutput there is no falling back to the input: a blank Output is an error.
  EXPECT_FALSE(process(1, in, ""));
  EXPECT_EQ(errors(), std::vector<std::string>{"Output for variable \"%2\" not set! {TZHEADER_PROCESS}"});
}

TEST_F(BinHeaderJobTest, ABareNameWritesItsSidecarInTheWorkingFolder) {
  write_series("bare.bin", {1, 2, 3}, t0_, 1.0);
  const std::filesystem::path here = std::filesystem::current_path();
  // The series is named without a folder, so both it and its sidecar are resolved against the
  // working folder.
  std::filesystem::current_path(dir_.file(""));
  ASSERT_TRUE(allocate_header({}));
  // The result is kept until the working folder is restored, and checked after that.
  const bool ok = process(1, "bare.bin", "");
  std::filesystem::current_path(here);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(has(sidecar(dir_.file("bare.BININFO")), "DataPoints=    3"));
}

// Unreadable is different from missing. For Key it fails the allocation with two entries, one for
// the attribute and one from the read as a whole; Min and Unit log an error, keep their defaults,
// and the allocation succeeds.
TEST_F(BinHeaderJobTest, AnUnreadableKeyFailsTheReadAndAnUnreadableOptionalOneKeepsItsDefault) {
  // A value of control characters only is one the template readers cannot read.
  EXPECT_FALSE(allocate_header({"Key=\t"}));
  const std::vector<std::string> e = errors();
  // Makes sure that begin() + 2 below stays within the vector.
  ASSERT_GE(e.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(e.begin(), e.begin() + 2),
            (std::vector<std::string>{"In section H1: Attribute <Key> could not be read!",
                                      "H1:Attribute Key could not be read {TZHEADER_READ}!"}));
  terminate();
  series_reset();
  ASSERT_TRUE(allocate_header({"Min=\t", "Unit=\t"}));
  EXPECT_EQ(errors(), (std::vector<std::string>{"In section H1: Attribute <Min> could not be read! Set to 0.0 !",
                                                "In section H1: Attribute <Unit> could not be read!"}));
  EXPECT_EQ(TZHEADER_FIND(1)->Unit.view(), "?");
}

TEST_F(BinHeaderJobTest, FailuresOfTheInput) {
  EXPECT_FALSE(allocate({{"H1", "BINHEADER"}}, {"[H1]", "Input=q.bin", "Output=%2"}));
  EXPECT_EQ(errors().front(), "H1:Attribute {Input} must be a variable!");
  ASSERT_TRUE(allocate_header({}));
  entries();
  const std::string missing = dir_.file("none.bin");
  // A file that does not exist fails the run, but the log records it as a warning and not as an
  // error.
  EXPECT_FALSE(process(1, missing, ""));
  EXPECT_EQ(of_kind(lines(), "WARNING"),
            std::vector<std::string>{"Error while updat\xEDng ORVEL binary file " + missing +
                                     " ! {TZHEADER_PROCESS_CALC}"});
  // The next element is processed normally.
  EXPECT_TRUE(process(1, write_series("q.bin", {1}, t0_, 1.0), "", 2));
  EXPECT_FALSE(process(1, "", ""));
  EXPECT_EQ(errors().front(), "Input for variable \"%1\" not set! {TZHEADER_PROCESS}");
}

}  // namespace
}  // namespace qx::test
