// SMS_ZREREAD: one node of a dataset as a binary series, the dates built from
// StartDate and each step's time, the component of a VECTOR, and the
// refusals.
#include <gtest/gtest.h>

#include <filesystem>

#include "mesh_fixture.h"
#include "tasks/mesh/sms_zreread_job.h"
#include "timeseries/date_value.h"

namespace qx::test {
namespace {

// Runs the job end to end on small text datasets. run() writes the dataset to in.dat, allocates
// one job whose Input and Output are the variables %1 and %2, and processes it with in.dat and
// out.bin; series() then reads out.bin back as dates and values. Reading the log empties it, so a
// test collects the entries it needs in one go. Tests that loop over cases end the job with
// terminate() before the next case allocates its own.
class SmsZrereadTest : public MeshTest {
 protected:
  // The dataset written; one job (Input %1, Output %2) with the attribute
  // lines read and run.
  bool run(const std::vector<std::string>& dataset, const std::vector<std::string>& attributes) {
    const std::string in = write_lines("in.dat", dataset);
    std::vector<std::string> a = {"Input=%1", "Output=%2"};
    a.insert(a.end(), attributes.begin(), attributes.end());
    // An EXPECT and not an ASSERT, because the fatal form needs a function returning void and this
    // one returns the result of the processing.
    EXPECT_TRUE(allocate_one("SMS_ZREREAD", a));
    // Drops the entries of the allocation, such as the warnings for attributes left out. What a
    // test reads after run() therefore comes from the processing.
    entries();
    return process(1, in, dir_.file("out.bin"));
  }
  void series(std::vector<double>& dates, std::vector<float>& values) { read_series(dir_.file("out.bin"), dates, values); }
  // Scalar steps of one node at the times.
  static std::vector<std::string> steps(const std::vector<std::string>& times) {
    std::vector<std::string> out;
    for (size_t k = 0; k < times.size(); ++k) {
      // The value is the step's position counted from 1, so times {"0", "1"} give the values 1.0
      // and 2.0 and a value read back tells which step it came from.
      const auto b = block("SCALAR", times[k], {std::to_string(k + 1) + ".0"});
      out.insert(out.end(), b.begin(), b.end());
    }
    return out;
  }
};

// A step's time counts as an increment and not as an offset from StartDate: each date is the date
// before it plus the step's time, the first one starting from StartDate. Hourly times 1, 1, 1 thus
// give +1, +2 and +3 hours.
TEST_F(SmsZrereadTest, EachTimeIsAddedToThePreviousRecordsDate) {
  struct Case {
    std::string time_step;
    std::vector<std::string> times;
    std::vector<std::string> attributes;
    std::vector<DATE_VALUE> dates;
  };
  // Dates count in hours: one day is 24.0 and two minutes are 2.0 / 60.
  const DATE_VALUE t0 = DATE_JOIN(2000, 1, 1, 0, 0, 0);
  // Rounding to minutes happens per step, before adding: 90, 30 and 20 seconds give 2 + 1 + 0 = 3
  // minutes, while their sum of 140 seconds would round to 2. The last two records then share one
  // date. With StartTS the skipped steps add nothing; if the step at time 1 counted, the first
  // date would be +3 and not +2.
  const std::vector<Case> cases = {
      {"h", {"1", "1", "1"}, {}, {t0 + 1.0, t0 + 2.0, t0 + 3.0}},
      // 0, 1 and 2 days: 01.01., 02.01. and 04.01.2000.
      {"d=Tag", {"0", "1", "2"}, {}, {t0, t0 + 24.0, t0 + 72.0}},
      // Seconds become minutes: 1.5 rounds to 2, 0.5 to 1 and 0.33 to 0.
      {"s", {"90", "30", "20"}, {}, {t0 + 2.0 / 60, t0 + 3.0 / 60, t0 + 3.0 / 60}},
      // From StartTS 2 on: the steps at 2 and 3, dated +2 and then +3 more.
      {"h", {"0", "1", "2", "3"}, {"StartTS=2"}, {t0 + 2.0, t0 + 5.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time_step);
    std::vector<std::string> a = {"Node=1", "DirectionXY=M", "TimeStep=" + c.time_step,
                                  "StartDate=01.01.2000 00:00"};
    a.insert(a.end(), c.attributes.begin(), c.attributes.end());
    ASSERT_TRUE(run(steps(c.times), a));
    std::vector<double> dates;
    std::vector<float> values;
    series(dates, values);
    // Must stop the test on a mismatch, since the loop below indexes both vectors by the same i.
    ASSERT_EQ(dates.size(), c.dates.size());
    // Compared with a tolerance because minutes as fractions of an hour have no exact binary form
    // and the sums may differ in the last digits.
    for (size_t i = 0; i < dates.size(); ++i) EXPECT_NEAR(dates[i], c.dates[i], 1e-6) << i;
    terminate();
  }
}

// Node 2 is read while node 1 holds 9 9, so taking the wrong node shows up. M is the magnitude:
// (3, 4) gives 5 and (-6, 8) gives 10. The letter is case-sensitive, and the lower-case "x" yields
// the magnitude, not the X component.
TEST_F(SmsZrereadTest, TheComponentOfAVector) {
  const auto dataset = join({block("VECTOR", "0", {"9 9", "3 4"}), block("VECTOR", "1", {"9 9", "-6 8"})});
  const std::vector<std::pair<std::string, std::vector<float>>> cases = {
      {"X", {3, -6}}, {"Y", {4, 8}}, {"M", {5, 10}}, {"x", {5, 10}}};
  for (const auto& [direction, expected] : cases) {
    SCOPED_TRACE(direction);
    ASSERT_TRUE(run(dataset, {"Node=2", "DirectionXY=" + direction, "TimeStep=h", "StartDate=01.01.2000 00:00"}));
    std::vector<double> dates;
    std::vector<float> values;
    series(dates, values);
    EXPECT_EQ(values, expected);
    terminate();
  }
}

// Nodes count from 1, so 0 and 3 lie just outside a dataset of two nodes. The job still reports
// success; the only signs are one warning with the node and the node count, and a series without
// values.
TEST_F(SmsZrereadTest, ANodeOutsideTheDatasetWritesNothing) {
  for (const std::string node : {"0", "3"}) {
    SCOPED_TRACE(node);
    ASSERT_TRUE(run(join({block("SCALAR", "0", {"1", "2"}), block("SCALAR", "1", {"1", "2"})}),
                    {"Node=" + node, "DirectionXY=X", "TimeStep=h"}));
    std::vector<std::string> warnings;
    for (const LogEntry& e : entries())
      if (e.kind == "WARNING") warnings.push_back(e.text);
    // Guards warnings[0] below, and shows that the warning comes once for the job and not once for
    // each of the two steps.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("Node " + node), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("Knotenanzahl 2"), std::string::npos) << warnings[0];
    std::vector<double> dates;
    std::vector<float> values;
    series(dates, values);
    EXPECT_TRUE(values.empty());
    terminate();
  }
}

// Reads the section without processing it. The first part leaves out each attribute that has a
// default and checks the values and warnings; the second part takes sections that cannot be
// accepted.
TEST_F(SmsZrereadTest, Attributes) {
  ASSERT_TRUE(allocate_one("SMS_ZREREAD", {"Input=%1", "Output=%2", "Node=4", "DirectionXY=Y"}));
  const TSMSZRER& j = *TSMSZREREAD_GET(1);
  // The first two fields come from the section, the next two are defaults. TimeStep keeps a single
  // letter, 'd', although the warning names the default as "d=Tag".
  EXPECT_EQ(j.Node, 4);
  EXPECT_EQ(j.DirectionXY, 'Y');
  EXPECT_EQ(j.TimeStep, 'd');
  EXPECT_EQ(j.StartDate.view(), "01.01.1990 00:00");
  std::vector<std::string> warnings;
  for (const LogEntry& e : entries())
    if (e.kind == "WARNING") warnings.push_back(e.text);
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "J:Attribut \"Key\" ist nicht angegeben. Wird auf \"\" gesetzt!",
                          "J:Attribut \"StartTS\" ist nicht angegeben. Es wird ab 1.Zeitschritt gelesen!",
                          "J:Attribut \"EndTS\" ist nicht angegeben. Es wird bis zum letzten Zeitschritt gelesen!",
                          "J:Attribut \"TimeStep\" ist nicht angegeben. Er wird auf \"d=Tag\" gesetzt!",
                          "J:Attribut \"StartDate\" ist nicht angegeben. Wert wird auf \"01.01.1990 00:00\" gesetzt!"}));
  terminate();
  // Each section has one thing wrong: Node missing, DirectionXY missing, Node not an integer, or
  // Output a file name where a variable is needed.
  const std::vector<std::pair<std::vector<std::string>, std::string>> bad = {
      {{"Input=%1", "Output=%2", "DirectionXY=Y"}, "J:Attribut \"Node\" ist nicht angegeben."},
      {{"Input=%1", "Output=%2", "Node=1"}, "J:Attribut \"DirectionXY\" ist nicht angegeben."},
      {{"Input=%1", "Output=%2", "Node=1.5", "DirectionXY=Y"}, "Falsches Format bei \"Node"},
      {{"Input=%1", "Output=out.bin", "Node=1", "DirectionXY=Y"}, "J:Attribut \"Output\" kann nicht gelesen werden!"},
  };
  for (const auto& [lines, error] : bad) {
    SCOPED_TRACE(error);
    EXPECT_FALSE(allocate_one("SMS_ZREREAD", lines));
    const std::vector<std::string> e = errors();
    // front() on an empty vector is undefined, so this has to stop the test first. Just the first
    // entry is compared; others may follow it.
    ASSERT_FALSE(e.empty());
    EXPECT_EQ(e.front(), error);
    terminate();
  }
}

TEST_F(SmsZrereadTest, Refusals) {
  // A TimeStep that is no unit and a StartDate that is no date: both
  // entries, and the dataset is not opened.
  EXPECT_FALSE(run(steps({"1"}), {"Node=1", "DirectionXY=X", "TimeStep=x", "StartDate=31.02.2000 00:00"}));
  EXPECT_EQ(errors(), (std::vector<std::string>{cp("Input für <TimeStep> ist unzulaessig! {TSMSZREREAD_PROCESS}"),
                                                 cp("Input für <StartDate> ist unzulaessig! {TSMSZREREAD_PROCESS}")}));
  // Has to come before the cases below, because a run that fails after its first record leaves an
  // out.bin behind.
  EXPECT_FALSE(std::filesystem::exists(dir_.file("out.bin")));
  terminate();
  // An empty dataset, a changing node count, values missing.
  const std::string in = dir_.file("in.dat");
  const auto step_msg = [&](const std::string& first, int k) {
    char s[16];
    // The step number is right-aligned in seven columns, so step 1 is preceded by six blanks. An
    // int needs at most 11 characters and the terminator, which fits the 16 bytes.
    std::snprintf(s, sizeof s, "%7d", k);
    return first + "\"" + in + "\" bei Zeitschritt " + s + " {TSMSZREREAD_PROCESS_READ}!";
  };
  // Steps count from 1 in the messages. The node count is compared between steps, so going from
  // one node to two is reported at step 2; ND 2 followed by a single value already fails at step
  // 1.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{}, step_msg("Fehler beim Lesen der ersten Headerzeile in Datei ", 1)},
      {join({steps({"0"}), block("SCALAR", "1", {"1", "2"})}), step_msg("Anzahl der Knoten ist nicht gleich in Datei ", 2)},
      {{"SCALAR", "ND 2", "ST  0", "TS 0", "1"}, step_msg("Fehler beim Lesen der Werte in Datei ", 1)},
  };
  for (const auto& [lines, error] : cases) {
    SCOPED_TRACE(error);
    EXPECT_FALSE(run(lines, {"Node=1", "DirectionXY=X", "TimeStep=h"}));
    EXPECT_EQ(errors(), std::vector<std::string>{error});
    terminate();
  }
  // The record written before a failure stays.
  EXPECT_FALSE(run(join({steps({"0"}), {"SCALAR"}}), {"Node=1", "DirectionXY=X", "TimeStep=h"}));
  std::vector<double> dates;
  std::vector<float> values;
  series(dates, values);
  EXPECT_EQ(values, std::vector<float>{1.0f});
}

// The series holds single precision (at most 3.4e38): a value beyond it is
// refused with its node and step, the records before it stay.
TEST_F(SmsZrereadTest, AValueBeyondSinglePrecisionIsRefused) {
  const std::string in = dir_.file("in.dat");
  const auto refusal = [&](int node, int step) {
    char s[16];
    std::snprintf(s, sizeof s, "%7d", step);
    return "Wert an Knoten " + std::to_string(node) + " in Datei \"" + in + "\" bei Zeitschritt " + s +
           " liegt ausserhalb des Zahlenbereichs {TSMSZREREAD_PROCESS_READ}!";
  };
  struct Case {
    std::vector<std::string> dataset;
    std::string direction;
  };
  // Every case has 1.5 at node 2 in step 1 and a value too large in step 2, while node 1 stays
  // harmless. In the M case both components fit a float on their own, and only the magnitude, 3e38
  // times the square root of 2, does not; the range must be checked on the result.
  const std::vector<Case> cases = {
      {join({block("SCALAR", "0", {"7", "1.5"}), block("SCALAR", "1", {"7", "-1.0e300"})}), "X"},
      {join({block("VECTOR", "0", {"7 7", "0 1.5"}), block("VECTOR", "1", {"7 7", "0 4.0e38"})}), "Y"},
      // |(0.9, 1.2)| = 1.5; the magnitude of (3e38, 3e38) is 4.2e38.
      {join({block("VECTOR", "0", {"7 7", "0.9 1.2"}), block("VECTOR", "1", {"7 7", "3.0e38 3.0e38"})}), "M"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.direction);
    EXPECT_FALSE(run(c.dataset, {"Node=2", "DirectionXY=" + c.direction, "TimeStep=h"}));
    EXPECT_EQ(errors(), std::vector<std::string>{refusal(2, 2)});
    std::vector<double> dates;
    std::vector<float> values;
    series(dates, values);
    EXPECT_EQ(values, std::vector<float>{1.5f});
    terminate();
  }
  // The largest single value itself is written.
  ASSERT_TRUE(run(block("SCALAR", "0", {"7", "3.4e38"}), {"Node=2", "DirectionXY=X", "TimeStep=h"}));
  std::vector<double> dates;
  std::vector<float> values;
  series(dates, values);
  EXPECT_EQ(values, std::vector<float>{3.4e38f});
}

// Variables are resolved when the job is processed, not when it is allocated: allocation succeeds
// with %3 and %4 unset, the first run fails, and the same job runs once they are set.
TEST_F(SmsZrereadTest, VariablesAtRunTime) {
  const std::string in = write_lines("in.dat", steps({"0"}));
  ASSERT_TRUE(allocate_one("SMS_ZREREAD", {"Input=%3", "Output=%7", "Node=%4", "DirectionXY=X", "TimeStep=h"}));
  entries();
  EXPECT_FALSE(TASK_JOB_PROCESS(0, 1, 1));
  EXPECT_EQ(errors(), std::vector<std::string>{cp("Input für Variable <%3> nicht gesetzt! {TSMSZREREAD_PROCESS}")});
  TVARIA_LET_STRING(3, in);
  TVARIA_LET_INT(4, 1);
  const std::filesystem::path here = std::filesystem::current_path();
  // Output's variable %7 is never set here, so the job makes up a file name without a folder. The
  // working folder is moved to the test's own so that the file lands there, and is put back before
  // the results are checked.
  std::filesystem::current_path(dir_.path());
  const bool ok = TASK_JOB_PROCESS(0, 1, 1);
  std::filesystem::current_path(here);
  EXPECT_TRUE(ok);
  // The job stores the name it made up in the variable, where a later reader can find the file.
  EXPECT_EQ(TVARIA_GET_STRING(7).view(), "%7tasksmsOut.tmp$");
  std::vector<double> dates;
  std::vector<float> values;
  read_series(dir_.file("%7tasksmsOut.tmp$"), dates, values);
  EXPECT_EQ(values, std::vector<float>{1.0f});
}

}  // namespace
}  // namespace qx::test
