// The TRANSFORMATION job: its attributes, the function file and the values
// mapped through the functions.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "calc_fixture.h"
#include "core/file_units.h"
#include "postproc/task_server/task_variables.h"
#include "tasks/calc/transformation_job.h"
#include "timeseries/date_value.h"

namespace qx::test {
namespace {

// Checks the TRANSFORMATION job in three steps that build on each other: read() makes job 1 from a
// section, readfunc() loads the points of func.txt into it, and run() or process() maps a whole
// series to a result file. The function file is needed from the second step on; a job reads well
// without it. The two comparison tests go below the job and hold the fast segment search and the
// array pass against a plain scan. Log, job and func.txt are shared, so tests empty the log before
// the step they look at.
constexpr float kLow = -1.0e15f;
// These two are the bounds of a job that sets none of Min, Max, MinYFunc and MaxYFunc, wide enough
// to leave the values of these tests alone.
constexpr float kHigh = 1.0e15f;

class TransformationJobTest : public CalcTest {
 protected:
  // The job's section: Input %1, Output %2, Function F in func.txt, then the
  // lines given.
  bool read(const std::vector<std::string>& keys, const std::string& input = "%1") {
    // F names the section inside the function file, T the job's own section. Keys given by the
    // test come last.
    std::vector<std::string> section = {"[T]", "Input=" + input, "Output=%2", "Function=F",
                                        "FunctionInput=" + func_path()};
    section.insert(section.end(), keys.begin(), keys.end());
    return allocate({{"T", "TRANSFORMATION"}}, section, 12);
  }
  // A function file of the lines (joined by CR LF).
  void function_file(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    dir_.write("func.txt", text);
  }
  std::string func_path() const { return dir_.file("func.txt"); }
  // A yearly function of the points "x y".
  void points(const std::vector<std::string>& pts) {
    // Count is taken from the list, so it agrees with the points. Tests that need a mismatch write
    // the file through function_file().
    std::vector<std::string> lines = {"[F]", "Count=" + std::to_string(pts.size())};
    lines.insert(lines.end(), pts.begin(), pts.end());
    function_file(lines);
  }
  // Uses up the log, messages of other kinds included, so a test that needs two kinds has to go
  // through entries() once itself.
  std::vector<std::string> kinds(const std::string& kind) {
    std::vector<std::string> w;
    for (const LogEntry& e : entries())
      if (e.kind == kind) w.push_back(e.text);
    return w;
  }
  TransformationJob& job() { return *TTRANS_FIND(1); }
  // Loads the function without processing a series. Job 1 must have been read before, and the file
  // is read from disk again at each call.
  bool readfunc() { return TTRANS_READFUNC(job(), 99); }

  // Runs the job on daily values from `start`; the result values.
  std::vector<float> run(const std::vector<float>& values, const std::vector<std::string>& keys,
                         DATE_VALUE start = DATE_JOIN(2001, 1, 1, 0, 0)) {
    const std::string in = write_series("in.bin", values, start);
    // EXPECT and not ASSERT, since ASSERT may only stand in functions that return void. After a
    // failure the run therefore goes on to the end.
    EXPECT_TRUE(read(keys));
    entries();
    EXPECT_TRUE(process(1, in, out()));
    return read_series(out()).values;
  }
};

TEST_F(TransformationJobTest, NoOptionalAttributesReadsSilentlyWithTheDefaults) {
  ASSERT_TRUE(read({}));
  EXPECT_TRUE(kinds("WARNING").empty());
  const TransformationJob& j = job();
  EXPECT_EQ(j.input_var, 1);
  EXPECT_EQ(j.output_var, 2);
  EXPECT_EQ(j.Function.view(), "F");
  EXPECT_EQ(j.FunctionInput.view(), func_path());
  EXPECT_EQ(j.FunctionFactor, 1.0f);
  EXPECT_FALSE(j.Monthly);
  // -1 marks that no mode was recognised. Such a job still maps like TRANSFORM, as the first case
  // of ValuesThroughTheFunction shows.
  EXPECT_EQ(j.calc_code, -1);
  EXPECT_EQ(j.MinYFunc, kLow);
  EXPECT_EQ(j.Min, kLow);
  EXPECT_EQ(j.MaxYFunc, kHigh);
  EXPECT_EQ(j.Max, kHigh);
  EXPECT_EQ(j.section.view(), "T");
}

struct TransReadCase {
  std::string line;
  // Looks at the job after the reading and tells whether the line had its effect, and where useful
  // that a related field kept its default.
  std::function<bool(const TransformationJob&)> check;
};

TEST_F(TransformationJobTest, CalcModeMonthlyAndNumbers) {
  // A mode in lower case counts as none and logs no error. A value such as %4 is kept as a
  // variable number, with the field at a preliminary value until the job is processed. Numbers
  // other than 0 switch Monthly on.
  const TransReadCase cases[] = {
      {"CalcMode=SCALE", [](const TransformationJob& j) { return j.calc_code == 1; }},
      {"CalcMode=TRANSFORM", [](const TransformationJob& j) { return j.calc_code == 0; }},
      {"CalcMode=scale", [](const TransformationJob& j) { return j.calc_code == -1; }},
      {"CalcMode=%4", [](const TransformationJob& j) { return j.calc_code == 0 && j.calcmode_var == 4; }},
      {"Monthly=WAHR", [](const TransformationJob& j) { return j.Monthly; }},
      {"Monthly=1", [](const TransformationJob& j) { return j.Monthly; }},
      {"Monthly=2", [](const TransformationJob& j) { return j.Monthly; }},
      {"Monthly=0", [](const TransformationJob& j) { return !j.Monthly; }},
      {"FunctionFactor=2.5", [](const TransformationJob& j) { return j.FunctionFactor == 2.5f; }},
      {"FunctionFactor=%5",
       [](const TransformationJob& j) { return j.FunctionFactor == 1.0f && j.functionfactor_var == 5; }},
      {"Max=100", [](const TransformationJob& j) { return j.Max == 100.0f && j.MaxYFunc == kHigh; }},
      {"MinYFunc=-3", [](const TransformationJob& j) { return j.MinYFunc == -3.0f && j.Min == kLow; }},
  };
  for (const TransReadCase& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_TRUE(read({c.line}));
    EXPECT_TRUE(c.check(job()));
    EXPECT_TRUE(kinds("ERROR").empty());
  }
}

TEST_F(TransformationJobTest, ANumberThatIsNoneKeepsItsDefault) {
  // A malformed number is logged as an error, yet the reading succeeds and the job stays usable
  // with its default.
  ASSERT_TRUE(read({"FunctionFactor=abc", "Max=x"}));
  EXPECT_EQ(kinds("ERROR"), (std::vector<std::string>{"Falsches Format bei \"FunctionFactor", "Falsches Format bei \"Max"}));
  EXPECT_EQ(job().FunctionFactor, 1.0f);
  EXPECT_EQ(job().Max, kHigh);
}

TEST_F(TransformationJobTest, InputAndFunctionMustBeGiven) {
  EXPECT_FALSE(read({}, "in.bin"));
  EXPECT_EQ(kinds("ERROR").front(), "T:Attribute {Input} must be a variable!");

  ASSERT_FALSE(allocate({{"T", "TRANSFORMATION"}}, {"[T]", "Input=%1", "Output=%2", "FunctionInput=f.txt"}, 4));
  // Warnings and errors are collected together because their order matters here: the warning about
  // the absent attribute comes before the error that ends the reading. The errors of the first
  // attempt were already taken out by kinds().
  std::vector<LogEntry> told;
  for (const LogEntry& e : entries())
    if (e.kind == "WARNING" || e.kind == "ERROR") told.push_back(e);
  ASSERT_GE(told.size(), 2u);
  EXPECT_EQ(told[0], (LogEntry{"WARNING", "In section T:Attribute <Function> could not be found.Attribute {Function} "
                                          "must be set!"}));
  EXPECT_EQ(told[1], (LogEntry{"ERROR", "T:Attribute {Function} must be set!"}));
}

TEST_F(TransformationJobTest, CommentAndEmptyLinesDoNotCountAsPoints) {
  // The numbers may be parted by a blank or by a comma and a blank, and text after the second
  // number is passed over.
  function_file({"[F]", "Count=3", "# the points", "", "0 0", "10, 100", "20 150 further text"});
  ASSERT_TRUE(read({}));
  ASSERT_TRUE(readfunc());
  EXPECT_EQ(job().Count, 3);
  EXPECT_EQ(job().R4X[0][1], 10.0f);
  EXPECT_EQ(job().R4Y[0][1], 100.0f);
  EXPECT_EQ(job().R4X[0][2], 20.0f);
  EXPECT_EQ(job().R4Y[0][2], 150.0f);
}

TEST_F(TransformationJobTest, FunctionFactorScalesTheY) {
  points({"0 0", "10 4"});
  ASSERT_TRUE(read({"FunctionFactor=2.0"}));
  ASSERT_TRUE(readfunc());
  EXPECT_EQ(job().R4X[0][1], 10.0f);
  // The factor is applied while loading, 4 * 2 = 8, so the stored points are already scaled; x
  // stays as written.
  EXPECT_EQ(job().R4Y[0][1], 8.0f);
}

TEST_F(TransformationJobTest, FunctionFileFailures) {
  const std::string file = func_path();
  const std::string open = "Error while trying to open the file \"" + file + "\" !";
  struct FileCase {
    std::string name;
    std::vector<std::string> lines;  // empty: no file
    std::vector<std::string> keys;
    std::string error;
  };
  // Both ends need different x because values beyond them are carried on along the first or last
  // segment, whose slope divides by the difference in x.
  const std::string two = "T:Function \"F\" in file \"" + file + "\" needs at least two points with different x at both ends!";
  // The case of 10001 has no points at all and still reports the limit, so Count is checked before
  // any point is read. An absent section ends in the message about two points, not in a file
  // error.
  const FileCase cases[] = {
      {"no file", {}, {}, open},
      {"two of three points", {"[F]", "Count=3", "0 0", "1 1"}, {},
       open + " Error while reading the function in section \"F\" in file:" + file},
      {"no number pair", {"[F]", "Count=2", "0 0", "1"}, {},
       open + " Error while reading the function in section \"F\" in file:" + file},
      {"10001 points", {"[F]", "Count=10001"}, {},
       "T:Attribute \"Function\" Number of entries exceeds maximum. Possible entries are:10000"},
      {"one point", {"[F]", "Count=1", "0 0"}, {}, two},
      {"no section", {"[G]", "Count=2", "0 0", "1 1"}, {}, two},
      {"equal x first", {"[F]", "Count=3", "5 0", "5 1", "6 2"}, {}, two},
      {"equal x last", {"[F]", "Count=3", "4 0", "5 1", "5 2"}, {}, two},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Keeps a case without lines from finding the file of an earlier one.
    std::filesystem::remove(file);
    if (!c.lines.empty()) function_file(c.lines);
    // The job itself reads in each case; a bad function file shows up only when the function is
    // loaded.
    ASSERT_TRUE(read(c.keys));
    entries();
    EXPECT_FALSE(readfunc());
    EXPECT_EQ(kinds("ERROR"), std::vector<std::string>{c.error});
  }
}

// 10000 is the highest count allowed, one less than the failing case above. The last point is 9999
// with y = 19998.
TEST_F(TransformationJobTest, TenThousandPointsAreAccepted) {
  std::vector<std::string> pts;
  for (int i = 0; i < 10000; ++i) pts.push_back(std::to_string(i) + " " + std::to_string(2 * i));
  points(pts);
  ASSERT_TRUE(read({}));
  ASSERT_TRUE(readfunc());
  EXPECT_EQ(job().Count, 10000);
  EXPECT_EQ(job().R4Y[0][9999], 19998.0f);
  EXPECT_TRUE(job().rising[0]);
}

// Twelve monthly functions y = m * x (two points each), month m's key left
// out when m is `skip`.
std::vector<std::string> monthly_lines(int skip = 0) {
  // One Count holds for all twelve months.
  std::vector<std::string> lines = {"[F]", "Count=2"};
  for (int m = 1; m <= 12; ++m) {
    // Leaves out the key line alone; the month's two points stay in the file.
    if (m != skip) lines.push_back("Month" + std::to_string(m) + "=");
    lines.push_back("0 0");
    lines.push_back("1 " + std::to_string(m));
  }
  return lines;
}

TEST_F(TransformationJobTest, MonthlyFunctionsAndAMissingMonthKey) {
  function_file(monthly_lines());
  ASSERT_TRUE(read({"Monthly=1"}));
  ASSERT_TRUE(readfunc());
  // The months lie at index 1 to 12; index 0 belongs to the yearly function.
  for (size_t m = 1; m <= 12; ++m) EXPECT_EQ(job().R4Y[m][1], static_cast<float>(m)) << m;

  // Without the key, July would take August's key line as a point.
  function_file(monthly_lines(7));
  // The job is not read again: the second readfunc() works on the same job with the rewritten
  // file, so old messages have to go first.
  entries();
  EXPECT_FALSE(readfunc());
  EXPECT_EQ(kinds("ERROR"), (std::vector<std::string>{"T:Attribute \"Month7\" not found in file \"" + func_path() +
                                                      "\" but \"Monthly is set as TRUE!"}));
}

TEST_F(TransformationJobTest, MonthlyReadingMessageNamesTheMonth) {
  std::vector<std::string> lines = monthly_lines();
  // Two head lines, three lines each for January and February, then March's key and first point:
  // index 10. The reader then meets the line "Month4=" where it expects a pair of numbers.
  lines.erase(lines.begin() + 2 + 3 * 2 + 2);  // March's second point
  function_file(lines);
  ASSERT_TRUE(read({"Monthly=1"}));
  entries();
  EXPECT_FALSE(readfunc());
  // Each piece follows the text without its trailing blanks: "forMonth3".
  EXPECT_EQ(kinds("ERROR"),
            (std::vector<std::string>{"Error while trying to open the file \"" + func_path() +
                                      "\" ! Error while reading the function forMonth3 in section \"F\" in file:" +
                                      func_path()}));
}

// The function (0, 0), (10, 100), (20, 150) and the bounds of its value and
// of the result.
struct MapCase {
  std::string name;
  std::vector<std::string> keys;
  std::vector<float> in, out;
};

TEST_F(TransformationJobTest, ValuesThroughTheFunction) {
  // Between points the map is linear: 15 gives 100 + 50 * 5 / 10 = 125. Beyond them the end
  // segments go on: 30 gives 200 and -5 gives -50. SCALE multiplies by the input, so -5 * -50 =
  // 250. MaxYFunc cuts the function value, Max the finished product, 5 * 50 = 250 down to 100.
  // Where the bounds cross, the lower one is applied last and wins.
  const MapCase cases[] = {
      {"transform", {}, {5, 10, 15, 20, 30, -5}, {50, 100, 125, 150, 200, -50}},
      {"scale", {"CalcMode=SCALE"}, {5, 0, -5}, {250, 0, 250}},
      {"MaxYFunc", {"MaxYFunc=120"}, {15, 5}, {120, 50}},
      {"Max with scale", {"Max=100", "CalcMode=SCALE"}, {5, 1}, {100, 10}},
      {"MinYFunc over MaxYFunc", {"MinYFunc=80", "MaxYFunc=60"}, {0, 15, 30}, {80, 80, 80}},
      {"Min over Max", {"Min=80", "Max=60"}, {0, 15, 30}, {80, 80, 80}},
  };
  for (const MapCase& c : cases) {
    SCOPED_TRACE(c.name);
    points({"0 0", "10 100", "20 150"});
    EXPECT_EQ(run(c.in, c.keys), c.out);
  }
}

TEST_F(TransformationJobTest, MonthlyJobTakesTheFunctionOfTheValuesMonth) {
  // Month m maps x to m * x: 15 March (function 4) and 31 December (13),
  // also at the month's last second and the next month's first hour.
  function_file(monthly_lines());
  // 2 maps to twice the month's number. The last second of 31 March still gives 6, midnight of 1
  // April already 8, and the new year returns to January with 2.
  const std::vector<double> dates = {DATE_JOIN(2001, 3, 15, 12, 0), DATE_JOIN(2001, 3, 31, 23, 59, 59),
                                     DATE_JOIN(2001, 4, 1, 0, 0), DATE_JOIN(2001, 12, 31, 0, 0),
                                     DATE_JOIN(2002, 1, 1, 1, 0)};
  const std::string in = write_series_at("in.bin", dates, {2, 2, 2, 2, 2});
  ASSERT_TRUE(read({"Monthly=1"}));
  ASSERT_TRUE(process(1, in, out()));
  EXPECT_EQ(read_series(out()).values, (std::vector<float>{6, 6, 8, 24, 2}));
}

TEST_F(TransformationJobTest, FallingXTakesTheFirstPointBeyondTheValue) {
  // x 0, 20, 10, 30: 15 lies before the first x above it (20), on the
  // segment (0, 0)-(20, 200): 150; 25 passes 20 and 10 and stops at 30, on
  // (10, 0)-(30, 300): 300 * 15 / 20 = 225.
  points({"0 0", "20 200", "10 0", "30 300"});
  EXPECT_EQ(run({15, 25}, {}), (std::vector<float>{150, 225}));
  // A single fall in x, here from 20 to 10, is enough to clear the flag.
  EXPECT_FALSE(job().rising[0]);
}

// The x of two rising functions of 1,000 points: random steps from -50, and
// points crowded towards the first (x = k^3 / 10^6).
std::vector<std::vector<float>> rising_functions(std::mt19937& gen) {
  // The smallest step is above zero, so x rises strictly, as the search requires.
  std::uniform_real_distribution<float> step(0.01f, 3.0f);
  std::vector<float> random_x(1000);
  float at = -50.0f;
  for (float& v : random_x) {
    v = at;
    at += step(gen);
  }
  std::vector<float> crowded_x(1000);
  // The gaps grow from a millionth at the start to about 3 at the end, which makes evenly sized
  // buckets very unequally filled. 999 cubed is just under 10^9 and fits the integer type.
  for (size_t k = 0; k < crowded_x.size(); ++k) crowded_x[k] = 1e-6f * static_cast<float>(k * k * k);
  return {random_x, crowded_x};
}

TEST_F(TransformationJobTest, SearchedSegmentsAreThoseOfTheScan) {
  // Rising functions of uneven spacing (random steps, and points crowded
  // towards the first), values in random order, in runs and on the points,
  // each against the segment that the plain scan finds.
  std::mt19937 gen(7);
  for (const std::vector<float>& x : rising_functions(gen)) {
    std::vector<float> y(x.size());
    // The point's number is added to the wave so that neighbouring segments lie on different lines
    // and a wrong choice shows in the result.
    for (size_t k = 0; k < x.size(); ++k) y[k] = std::sin(x[k] / 7.0f) * 100.0f + static_cast<float>(k);
    const int32_t n = static_cast<int32_t>(x.size());
    TransSearch search;
    ttrans_build_search(x.data(), n, search);
    ASSERT_EQ(search.first.size(), x.size() + 1);
    // Ten units on either side also test the segments that are carried on beyond the ends.
    std::uniform_real_distribution<float> value(x.front() - 10.0f, x.back() + 10.0f);
    float v = 0.0f;
    for (int i = 0; i < 20000; ++i) {
      v = i % 2 == 0 ? value(gen) : v + 0.05f;  // a jump, then a close value
      // Overrides the value just chosen. As 7 and 1,000 have no common factor, i reaches each of
      // the points within the first 7,000 rounds; a value equal to a point's x tests which
      // neighbour is taken.
      if (i % 7 == 0) v = x[static_cast<size_t>(i) % x.size()];  // on a point
      // A null search selects the plain scan. Exact equality can be asked for because the same
      // segment leads to the same arithmetic.
      ASSERT_EQ(ttrans_function_value(x.data(), y.data(), n, &search, v),
                ttrans_function_value(x.data(), y.data(), n, nullptr, v))
          << v;
    }
  }
}

TEST_F(TransformationJobTest, APassOverASeriesGivesEveryValueTheBitsOfThePlainScan) {
  // The pass over the work arrays against each value on its own: the
  // segment by the plain scan, the y bounds, the product of SCALE, the
  // result bounds. Functions of uneven spacing, crowded towards the first
  // point (buckets that are searched by halving) and of two points; values
  // at random, on the points and on both ends, beyond either end, infinite
  // and no number; hourly dates across month ends; a count that leaves a
  // rest short of a full group of lanes.
  std::mt19937 gen(11);
  std::vector<std::vector<float>> functions = rising_functions(gen);
  // Two points are the fewest a function may have, so a single segment serves all values.
  functions.push_back({-3.0f, 7.0f});
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  constexpr size_t kCount = 6007;
  const DATE_VALUE t0 = DATE_JOIN(2001, 1, 30, 0, 0);
  for (const std::vector<float>& x : functions) {
    const auto n = static_cast<int32_t>(x.size());
    std::uniform_real_distribution<float> value(x.front() - 10.0f, x.back() + 10.0f);
    std::vector<double> dates(kCount);
    std::vector<float> values(kCount);
    for (size_t i = 0; i < kCount; ++i) {
      dates[i] = t0 + static_cast<double>(i) / 24.0;
      values[i] = i % 5 == 0 ? x[i % x.size()] : value(gen);
    }
    for (const float v : {x.front(), x.back(), nan, inf, -inf, x.front() - 1.0f, x.back() + 1.0f})
      values[gen() % kCount] = v;
    // y of function f: f + 1 times a wave on the point's number, so that
    // every month maps apart; the bounds bite within the function's range.
    TTRANS_INI(1);
    // The job is made without section or file, so the count, points, flags and search that loading
    // would provide are filled in by hand below.
    TransformationJob& j = *TTRANS_FIND(TTRANS_CREATE());
    j.Count = n;
    for (size_t f = 0; f < static_cast<size_t>(TTRANS_FUNCTIONS); ++f) {
      j.R4X[f] = x;
      j.R4Y[f].resize(x.size());
      for (size_t k = 0; k < x.size(); ++k)
        j.R4Y[f][k] = static_cast<float>(f + 1) * (std::sin(x[k] / 7.0f) * 100.0f + static_cast<float>(k));
      j.rising[f] = true;
      // Built from the stored x of the same function, hence after R4X is set.
      ttrans_build_search(j.R4X[f].data(), n, j.search[f]);
    }
    struct Bounds {
      float min_y, max_y, min_r, max_r;
    };
    // The narrow set cuts at both levels. With y held between -60 and 400, the result bounds can
    // act on the products of SCALE but not on plain function values.
    for (const Bounds b : {Bounds{kLow, kHigh, kLow, kHigh}, Bounds{-60.0f, 400.0f, -2000.0f, 3000.0f}})
      for (const bool monthly : {false, true})
        for (const int16_t code : {int16_t{0}, int16_t{1}}) {
          SCOPED_TRACE(testing::Message() << "points " << n << " monthly " << monthly << " scale " << code
                                          << " max_y " << b.max_y);
          j.Monthly = monthly;
          j.calc_code = code;
          j.MinYFunc = b.min_y;
          j.MaxYFunc = b.max_y;
          j.Min = b.min_r;
          j.Max = b.max_r;
          CalcModuleState& s = calc_state();
          // The pass takes its dates, values and count from the module's shared state and leaves
          // its results there in M_R4TRANS, so the input is filled in afresh for each combination.
          s.M_R8ARR.assign(dates.begin(), dates.end());
          s.M_R4ARR.assign(values.begin(), values.end());
          s.M_NARR = static_cast<int32_t>(kCount);
          ASSERT_TRUE(TTRANS_PROCESS_CALC(j));
          ASSERT_EQ(s.M_R4TRANS.size(), kCount);
          for (size_t i = 0; i < kCount; ++i) {
            // The month's number is the index of its function, and 0 is the yearly one.
            const size_t f = monthly ? static_cast<size_t>(DATE_MONTH(dates[i])) : 0;
            const float v = values[i];
            float y = ttrans_function_value(j.R4X[f].data(), j.R4Y[f].data(), n, nullptr, v);
            // The upper bound comes before the lower, and the order counts when they cross. A
            // value that is no number fails both comparisons and passes unchanged.
            if (y >= b.max_y) y = b.max_y;
            if (y <= b.min_y) y = b.min_y;
            float r = code == 1 ? v * y : y;
            if (r >= b.max_r) r = b.max_r;
            if (r <= b.min_r) r = b.min_r;
            // Bits are compared because a NaN never equals itself with ==, while 0 and -0 would
            // pass as equal.
            ASSERT_EQ(std::bit_cast<uint32_t>(s.M_R4TRANS[i]), std::bit_cast<uint32_t>(r))
                << "value " << i << ": " << v << " gives " << s.M_R4TRANS[i] << ", the scan " << r;
          }
        }
  }
}

TEST_F(TransformationJobTest, BlankOutputMakesTheWorkFileName) {
  points({"0 0", "10 100"});
  const std::string in = write_series("in.bin", {1, 2}, DATE_JOIN(2001, 1, 1, 0, 0));
  ASSERT_TRUE(allocate({{"T", "TRANSFORMATION"}},
                       {"[T]", "Input=%1", "Output=%12", "Function=F", "FunctionInput=" + func_path()}, 12));
  // The job is started directly through TASK_JOB_PROCESS, so the test sets its variables itself.
  TVARIA_LET_STRING(1, in);
  TVARIA_LET_STRING(12, "");
  const std::string cwd = std::filesystem::current_path().string();
  // The made name has no directory and is resolved against the current one. The result has to be
  // read before the old directory is restored.
  std::filesystem::current_path(dir_.file(""));
  const bool ok = TASK_JOB_PROCESS(0, 1, 1);
  const CalcSeries made = read_series("%12taskcalcOut.tmp$");
  std::filesystem::current_path(cwd);
  EXPECT_TRUE(ok);
  EXPECT_EQ(made.values, (std::vector<float>{10, 20}));
  EXPECT_EQ(TVARIA_GET_STRING(12).view(), "%12taskcalcOut.tmp$");
}

TEST_F(TransformationJobTest, FunctionChosenThroughVariablesAndABlankInput) {
  // F and G differ in slope, so the result tells which was used: F would give 2 * 2 = 4 under
  // SCALE, G gives 12.
  function_file({"[F]", "Count=2", "0 0", "1 1", "[G]", "Count=2", "0 0", "1 3"});
  const std::string in = write_series("in.bin", {2}, DATE_JOIN(2001, 1, 1, 0, 0));
  ASSERT_TRUE(allocate({{"T", "TRANSFORMATION"}},
                       {"[T]", "Input=%1", "Output=%2", "Function=%3", "FunctionInput=%4", "CalcMode=%5"}, 5));
  // The variables are set after the job is read, so section, file and mode are looked up when it
  // is processed.
  TVARIA_LET_STRING(3, "G");
  TVARIA_LET_STRING(4, func_path());
  TVARIA_LET_STRING(5, "SCALE");
  ASSERT_TRUE(process(1, in, out()));
  EXPECT_EQ(read_series(out()).values, (std::vector<float>{12}));  // 2 * (3 * 2)

  entries();
  EXPECT_FALSE(process(1, "", out()));
  // \xFC is the single cp1252 byte for the umlaut, the encoding in which the log texts are kept.
  EXPECT_EQ(kinds("ERROR").front(), "Input f\xFCr Variable \"%1\" nicht gesetzt! {TCALC_PROCESS}");
}

}  // namespace
}  // namespace qx::test
