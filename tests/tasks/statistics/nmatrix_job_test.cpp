// The NMATRIX job: its attributes, its series reader and the evaluation of ten
// years of 5-minute rainfall into the report and the matrix result file.
#include <gtest/gtest.h>

#include <filesystem>

#include <cstdlib>

#include "core/cp1252.h"
#include "core/domain_catalogue.h"
#include "core/file_units.h"
#include "core/missing_values.h"
#include "statistics_fixture.h"
#include "support/catalogue_text.h"
#include "tasks/statistics/nmatrix_job.h"

namespace qx::test {
namespace {

constexpr double kStep = 5.0 / 60.0;  // hours

class NmatrixJobTest : public StatisticsTest {
 protected:
  void SetUp() override {
    StatisticsTest::SetUp();
    ASSERT_TRUE(DOMAIN_READ(dir_.write("OrvelDomain.ini", shipped_catalogue())));
  }
  bool start(const std::vector<std::string>& keys) {
    std::vector<std::string> section = {"[N]", "Input=%1", "Output=%2", "Key=K"};
    section.insert(section.end(), keys.begin(), keys.end());
    const bool ok = allocate({{"N", "NMATRIX"}}, section);
    entries();
    return ok;
  }
  std::string out() const { return dir_.file("nmx.txt"); }
  std::string report() const { return dir_.file("nmx_Report.txt"); }
  // Ten (or `years`) complete years of 5-minute values from 01.01.1991, zero
  // but for one 5-minute burst of 10 + y mm on 1 July 12:00 of year y (of
  // `last_burst` mm in the last year when that is given).
  std::string ten_years(int years = 10, int first_year = 1991, float last_burst = 0.0f) {
    std::vector<double> dates;
    std::vector<float> values;
    const DATE_VALUE a = DATE_JOIN(first_year, 1, 1, 0, 0, 0);
    const DATE_VALUE z = DATE_JOIN(first_year + years - 1, 12, 31, 23, 55, 0);
    const size_t n = static_cast<size_t>(std::llround((z - a) / kStep)) + 1;
    dates.reserve(n);
    values.assign(n, 0.0f);
    for (size_t i = 0; i < n; ++i) dates.push_back(a + kStep * static_cast<double>(i));
    for (int y = 1; y <= years; ++y) {
      const size_t i = static_cast<size_t>(std::llround((DATE_JOIN(first_year + y - 1, 7, 1, 12, 0, 0) - a) / kStep));
      values[i] = y == years && last_burst > 0.0f ? last_burst : static_cast<float>(10 + y);
    }
    return write_series_at("rain.bin", dates, values);
  }
  std::vector<std::string> warnings() {
    std::vector<std::string> w;
    for (const LogEntry& e : entries())
      if (e.kind == "WARNING") w.push_back(e.text);
    return w;
  }
  // The index of the first line equal to the text, -1 when none.
  static int find(const std::vector<std::string>& lines, const std::string& text, int from = 0) {
    for (size_t i = static_cast<size_t>(from); i < lines.size(); ++i)
      if (lines[i] == text) return static_cast<int>(i);
    return -1;
  }
};

TEST_F(NmatrixJobTest, ReadWithInputAndOutputOnlyTakesTheDefaults) {
  const std::string tpl = open_template({"[N]", "Input=%1", "Output=%2"});
  ASSERT_TRUE(TNSTAT_INI(1));
  ASSERT_EQ(TNSTAT_CREATE(), 1);
  entries();
  ASSERT_TRUE(TNSTAT_READ(1, "N", kTemplateUnit, tpl));
  const std::vector<std::string> w = warnings();
  ASSERT_EQ(w.size(), 16u);
  EXPECT_EQ(w[0], "N:Attribut \"Key\" ist nicht angegeben. Es wird der Input gesetzt.");
  EXPECT_EQ(w[1], "N:Attribut \"DVWK124\" ist nicht angegeben. Wird auf 1=TRUE\" gesetzt!");
  EXPECT_EQ(w[8], utf8_to_cp1252("N:Attribut \"Values\" ist nicht angegeben. Wird auf \"Anzahl Jahre (jährliche "
                                 "Serie)\" gesetzt!"));
  EXPECT_EQ(w[13], "N:Attribut \"Threshold\" ist nicht angegeben. Es wird das Attribut \"Values\" verwendet.");
  EXPECT_EQ(w[15], "N:Attribute \"Skip<DAY\" is not given. Will be set to 0=FALSE !");
  const NmatrixJob& j = *TNSTAT_FIND(1);
  EXPECT_TRUE(j.Key.empty());
  EXPECT_TRUE(j.DVWK124);
  EXPECT_EQ(j.Unit.view(), "mm");
  EXPECT_EQ(j.Interpretation, 5);
  EXPECT_TRUE(j.MakeSerie);
  EXPECT_EQ(j.Values, 0);
  EXPECT_EQ(j.RegressionType.view(), "KOSTRA");
  EXPECT_FALSE(j.PartielleSerie);
  EXPECT_FLOAT_EQ(j.Threshold, -9999.999f);
  EXPECT_FALSE(j.Skip5min);
  EXPECT_FALSE(j.SkipDay);
  EXPECT_FLOAT_EQ(j.factor_z / j.factor_n * 1000.0f, 1.0f);  // mm
}

TEST_F(NmatrixJobTest, ReadFlagsFormatsUnitsAndVariables) {
  struct Case {
    std::string line;
    bool ok;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"DVWK124=0", true, ""},
      {"DVWK124=2", true, ""},
      {"DVWK124=yes", false, "Falsches Format bei \"DVWK124"},
      {"Threshold=abc", false, "Falsches Format bei \"Threshold"},
      {"Skip<DAY=x", false, "Wrong format at \"Skip<DAY"},
      {"Unit=furlong", false, "N:Beim Attribut \"Unit\" ist die angegebene Einheit unbekannt!"},
      {"Values=%7", true, ""},
  };
  for (const Case& c : cases) {
    const std::string tpl = open_template({"[N]", "Input=%1", "Output=%2", c.line});
    ASSERT_TRUE(TNSTAT_INI(1));
    ASSERT_EQ(TNSTAT_CREATE(), 1);
    entries();
    EXPECT_EQ(TNSTAT_READ(1, "N", kTemplateUnit, tpl), c.ok) << c.line;
    EXPECT_EQ(errors(), c.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.error}) << c.line;
    const NmatrixJob& j = *TNSTAT_FIND(1);
    if (c.line == "DVWK124=0") {
      EXPECT_FALSE(j.DVWK124);
    }
    if (c.line == "DVWK124=2") {
      EXPECT_TRUE(j.DVWK124);
    }
    if (c.line == "Values=%7") {
      EXPECT_EQ(j.values_var, 7);
      EXPECT_EQ(j.Values, 0);
    }
  }
  const std::string tpl = open_template({"[N]", "Input=rain.bin", "Output=%2"});
  ASSERT_TRUE(TNSTAT_INI(1));
  ASSERT_EQ(TNSTAT_CREATE(), 1);
  EXPECT_FALSE(TNSTAT_READ(1, "N", kTemplateUnit, tpl));
  EXPECT_TRUE(TNSTAT_READ(5, "N", kTemplateUnit, tpl));  // no such job
}

// The reader on short series: the first-year rule, the step and the units.
class NmatrixReaderTest : public NmatrixJobTest {
 protected:
  NmatrixJob job(const std::string& input) {
    NmatrixJob j;
    j.Input = input;
    j.Interpretation = 5;
    j.factor_z = 0.001f;
    j.factor_n = 1.0f;
    j.section = "N";
    stat_set_units(TNSTAT_UNIT_BASE, 1);
    return j;
  }
  // 5-minute values from the start to the end, every one 1.5.
  std::string series(DATE_VALUE a, DATE_VALUE z, float value = 1.5f) {
    std::vector<double> d;
    std::vector<float> v;
    for (DATE_VALUE t = a; t <= z + 1e-6; t += kStep) {
      d.push_back(t);
      v.push_back(value);
    }
    return write_series_at("short.bin", d, v);
  }
  StatisticsWork& work() { return statistics_state().work; }
};

TEST_F(NmatrixReaderTest, IncompleteFirstYearMovesTheStart) {
  // 05.03.1990 is after 01.02.: reading starts at 01.01.1991.
  NmatrixJob j = job(series(DATE_JOIN(1990, 3, 5, 0, 0, 0), DATE_JOIN(1991, 1, 3, 0, 0, 0)));
  entries();
  ASSERT_TRUE(TNSTAT_PROCESS_READBIN(j, 6, 5));
  EXPECT_EQ(warnings(), std::vector<std::string>{utf8_to_cp1252(
                            "Die Zeitreihe beginnt am 05.03.1990 00:00! Das erste Jahr ist nicht vollständig. Beginn "
                            "der Auswertung ab dem nächsten Jahr. Als vollständig gilt: Erster Wert 01.02.")});
  EXPECT_DOUBLE_EQ(work().M_R8ARR[0], DATE_JOIN(1991, 1, 1, 0, 0, 0));
  // 01.01. 00:00 to 03.01. 00:00: the opening record and 576 steps.
  EXPECT_GE(work().value_count, 576);
  EXPECT_FLOAT_EQ(work().M_R4ARR[1], 1.5f);
  // 01.02. 00:00 counts as complete, 00:05 not.
  NmatrixJob k = job(series(DATE_JOIN(1995, 2, 1, 0, 0, 0), DATE_JOIN(1995, 2, 2, 0, 0, 0)));
  ASSERT_TRUE(TNSTAT_PROCESS_READBIN(k, 6, 5));
  EXPECT_TRUE(warnings().empty());
  NmatrixJob l = job(series(DATE_JOIN(1995, 2, 1, 0, 5, 0), DATE_JOIN(1996, 1, 2, 0, 0, 0)));
  ASSERT_TRUE(TNSTAT_PROCESS_READBIN(l, 6, 5));
  EXPECT_EQ(warnings().size(), 1u);
  EXPECT_DOUBLE_EQ(work().M_R8ARR[0], DATE_JOIN(1996, 1, 1, 0, 0, 0));
}

TEST_F(NmatrixReaderTest, StepsSkipsUnitsAndRefusals) {
  const std::string in = series(DATE_JOIN(2001, 1, 1, 0, 0, 0), DATE_JOIN(2001, 1, 4, 0, 0, 0));
  NmatrixJob j = job(in);
  ASSERT_TRUE(TNSTAT_PROCESS_READBIN(j, 6, 1440));
  // Three whole days of 288 values of 1.5 after the opening record.
  ASSERT_EQ(work().value_count, 4);
  EXPECT_FLOAT_EQ(work().M_R4ARR[1], 432.0f);
  j.Skip5min = true;
  ASSERT_TRUE(TNSTAT_PROCESS_READBIN(j, 6, 120));
  EXPECT_EQ(work().value_count, 2);
  EXPECT_NEAR(work().M_R8ARR[1], DATE_JOIN(2001, 1, 4, 0, 0, 0), 1e-6);
  // "max. Intervall" always reads the values.
  j.DVWK124 = false;
  ASSERT_TRUE(TNSTAT_PROCESS_READBIN(j, 6, 5));
  EXPECT_EQ(work().value_count, 865);
  // A unit of 1/100: 1.5 becomes 15.0; missing values stay missing.
  std::vector<double> d;
  std::vector<float> v;
  for (int i = 0; i < 20; ++i) {
    d.push_back(DATE_JOIN(2001, 1, 1, 0, 0, 0) + kStep * i);
    v.push_back(i == 7 ? MISSING_VALUE : 1.5f);
  }
  NmatrixJob c = job(write_series_at("cm.bin", d, v));
  c.factor_z = 0.01f;
  ASSERT_TRUE(TNSTAT_PROCESS_READBIN(c, 6, 5));
  EXPECT_FLOAT_EQ(work().M_R4ARR[3], 15.0f);
  entries();
  struct Case {
    std::string start, end, error;
  };
  const std::vector<Case> cases = {
      {"31.02.2001 00:00", "", "Attribut \"StartDate\" ist unzulaessig!"},
      {"31.12.2000 00:00", "", "Startdatum \"31.12.2000 00:00\" nicht in der Datei \"" + in + "\" enthalten!"},
      {"02.01.2001 00:00", "01.01.2001 12:00", "Attribut \"EndDate\" ist unzulaessig!"},
  };
  for (const Case& k : cases) {
    NmatrixJob b = job(in);
    b.StartDate = k.start;
    b.EndDate = k.end;
    EXPECT_FALSE(TNSTAT_PROCESS_READBIN(b, 6, 5));
    EXPECT_EQ(errors(), std::vector<std::string>{k.error});
  }
  // The first-year move empties a period of February to December.
  NmatrixJob e = job(series(DATE_JOIN(2002, 3, 1, 0, 0, 0), DATE_JOIN(2002, 3, 2, 0, 0, 0)));
  EXPECT_FALSE(TNSTAT_PROCESS_READBIN(e, 6, 5));
  EXPECT_EQ(errors().size(), 1u);
}

TEST_F(NmatrixJobTest, TenYearsWithDefaults) {
  const std::string in = ten_years();
  ASSERT_TRUE(start({}));
  ASSERT_TRUE(process(1, in, out()));
  EXPECT_TRUE(errors().empty());
  const std::vector<std::string> r = lines_of(report());
  ASSERT_GT(r.size(), 10u);
  EXPECT_EQ(r[0], "[TASK-SERVER]");
  EXPECT_EQ(r[1], "Version=2.1.0  ");
  EXPECT_EQ(r[2], "REPORT= Intensity-Duration-Frequency Curves");
  EXPECT_EQ(r[5], "Identification     =K");
  EXPECT_EQ(r[7], "Evaluation type    =DVWK 124");
  EXPECT_EQ(r[8], "Evaluation         =Annual series");
  EXPECT_EQ(r[9], "Type of evaluation =Number of Values");
  // Each duration lists the ten bursts 20, 19, ..., 11 mm times its factor.
  const int labels[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2};
  const int intervals[] = {1, 2, 3, 4, 6, 9, 12, 18, 2, 3, 4, 6, 9, 12, 18, 1, 2, 3, 4, 5, 6};
  const float factors[] = {1.14f, 1.07f, 1.04f, 1.03f, 1.02f, 1.0f, 1.0f, 1.0f, 1.07f, 1.04f, 1.03f,
                           1.02f, 1.0f,  1.0f,  1.0f,  1.14f, 1.07f, 1.04f, 1.03f, 1.025f, 1.02f};
  const char* names[] = {"5 Min", "1 hour", "1 Day"};
  int at = 10;
  for (int i = 0; i < 21; ++i) {
    char d[32];
    std::snprintf(d, sizeof d, " Duration   [min] : %5d", IDAUER[i]);
    at = find(r, d, at);
    ASSERT_GE(at, 0) << d;
    EXPECT_EQ(r[at + 1], std::string(" Evaluation basis : ") + names[labels[i]]);
    char k[32];
    std::snprintf(k, sizeof k, " Intervall        : %5d", intervals[i]);
    EXPECT_EQ(r[at + 2], k);
    // A window is dated at its first value: the earliest window holding the
    // burst, whose 5-minute and hourly sums are stamped at 12:00 and whose
    // daily sum at 02.07. 00:00 (the end of each step).
    const int D = IDAUER[i];
    const double step = D <= 90 ? kStep : D < 1440 ? 1.0 : 24.0;
    const int w = D <= 90 ? D / 5 : D < 1440 ? D / 60 : D / 1440;
    for (int j = 1; j <= 10; ++j) {
      const int year = 2001 - j;
      const DATE_VALUE stamp = D < 1440 ? DATE_JOIN(year, 7, 1, 12, 0, 0) : DATE_JOIN(year, 7, 2, 0, 0, 0);
      int32_t yy = 0, mo = 0, dd = 0, hh = 0, mi = 0;
      DATE_SPLIT(stamp - step * (w - 1), yy, mo, dd, hh, mi);
      char row[64];
      std::snprintf(row, sizeof row, " %02d.%02d.%04d %02d:%02d %10.4f %5.3f", dd, mo, yy, hh, mi,
                    (21 - j) * factors[i], factors[i]);
      EXPECT_EQ(r[at + 2 + j], row) << D << " " << j;
    }
  }
  // u and w of x_j = f (21 - j) against y_j = -ln(ln(10.2 / (10.6 - j))),
  // worked in double precision: u = 14.140242 f, w = 2.539447 f.
  const int t = find(r, utf8_to_cp1252(" u(j) und w(j) aus jährlicher Serie "));
  ASSERT_GE(t, 0);
  EXPECT_EQ(r[t + 1], " ----------------------------------- ");
  EXPECT_EQ(r[t + 2], "    I Dauerstufe I   u   I   w   I   ");
  for (int i = 0; i < 21; ++i) {
    const std::string& row = r[t + 3 + i];
    EXPECT_EQ(std::atoi(row.substr(11, 4).c_str()), IDAUER[i]);
    EXPECT_NEAR(std::atof(row.substr(18, 10).c_str()), 14.140242 * factors[i], 0.0015) << row;
    EXPECT_NEAR(std::atof(row.substr(30, 10).c_str()), 2.539447 * factors[i], 0.0015) << row;
  }
  const std::vector<std::string> m = lines_of(out());
  EXPECT_EQ(m[3], "Job=NMATRIX");
  EXPECT_EQ(m[7], "CountRow=        21");
  EXPECT_EQ(m[9], "RowHeaderType=INT");
  EXPECT_EQ(m[11], "Delimiter=");
  EXPECT_EQ(m[17], "# Duration_min    0.5    1.0    2.0    5.0   10.0   20.0   50.0  100.0");
  EXPECT_EQ(m[18], "     0    0.5    1.0    2.0    5.0   10.0   20.0   50.0  100.0");
  EXPECT_EQ(m.size(), 40u);

  // The matrix rows against hN(T, D) worked from the report's own final
  // formulas (F9.3 coefficients, so within 0.5 % and one place of F6.1): the
  // double-logarithmic forms of "KOSTRA", 5 and 10 minutes from range 1's
  // hyperbola of u and its double-logarithmic w.
  double fin[3][4];
  for (int k = 0; k < 3; ++k) {
    const int h = find(r, "BEREICH " + std::to_string(k + 1) + (k == 0   ? "    [ 5 min  <  D  <   3 h ]  - dd"
                                                                 : k == 1 ? "    [ 3 h    <  D  <  48 h ]  - dd"
                                                                          : "    [ 48 h   <  D  <   6 d ]  - dd"));
    ASSERT_GE(h, 0) << k;
    const std::string& f = r[h + 1];
    ASSERT_EQ(f.substr(0, 15), " N(Tn,D) = exp[");
    fin[k][0] = std::atof(f.substr(15, 9).c_str());
    fin[k][1] = std::atof(f.substr(27, 9).c_str());
    fin[k][2] = std::atof(f.substr(51, 9).c_str());
    fin[k][3] = std::atof(f.substr(63, 9).c_str());
  }
  const int hy = find(r, "            - hyperbolischer Ansatz :           ");
  ASSERT_GE(hy, 0);
  const double ha = std::atof(r[hy + 1].substr(21, 9).c_str());
  const double hb = std::atof(r[hy + 1].substr(38, 9).c_str());
  const double hc = std::atof(r[hy + 2].substr(25, 9).c_str());
  const double hd = std::atof(r[hy + 2].substr(37, 9).c_str());
  const double periods[] = {0.5, 1, 2, 5, 10, 20, 50, 100};
  for (int i = 0; i < 21; ++i) {
    const double D = IDAUER[i];
    const int k = D <= 180 ? 0 : D <= 2880 ? 1 : 2;
    const std::string& row = m[19 + i];
    EXPECT_EQ(std::atoi(row.substr(0, 6).c_str()), IDAUER[i]);
    for (int t = 0; t < 8; ++t) {
      const double lT = std::log(periods[t]);
      double h = std::exp(fin[k][0] + fin[k][1] * std::log(D)) + std::exp(fin[k][2] + fin[k][3] * std::log(D)) * lT;
      if (i < 2) h = ha * D / (D + hb) + std::exp(hc + hd * std::log(D)) * lT;
      const double shown = std::atof(row.substr(6 + 7 * t, 7).c_str());
      EXPECT_NEAR(shown, std::max(h, 0.0), 0.06 + 0.005 * std::fabs(h)) << D << " T=" << periods[t];
    }
  }
}

TEST_F(NmatrixJobTest, MaxIntervallAppliesNoCorrectionFactor) {
  // Two years of 5-minute values, zero but for 1 July: 0.1 mm in every step
  // of that day in 1991 (28.8 mm in the day, 2.4 mm in any two hours of it),
  // 0.2 mm in 1992 (57.6 and 4.8 mm). The sliding windows of the 5-minute
  // series are no maxima of fixed intervals: the depths stand as they are,
  // each with the factor 1.000.
  std::vector<double> dates;
  std::vector<float> values;
  const DATE_VALUE a = DATE_JOIN(1991, 1, 1, 0, 0, 0);
  const DATE_VALUE z = DATE_JOIN(1992, 12, 31, 23, 55, 0);
  const size_t n = static_cast<size_t>(std::llround((z - a) / kStep)) + 1;
  for (size_t i = 0; i < n; ++i) dates.push_back(a + kStep * static_cast<double>(i));
  values.assign(n, 0.0f);
  for (int y = 0; y < 2; ++y) {
    const size_t first = static_cast<size_t>(std::llround((DATE_JOIN(1991 + y, 7, 1, 0, 0, 0) - a) / kStep));
    for (size_t k = 0; k < 288; ++k) values[first + k] = 0.1f * static_cast<float>(y + 1);
  }
  const std::string in = write_series_at("day.bin", dates, values);
  ASSERT_TRUE(start({"DVWK124=0"}));
  ASSERT_TRUE(process(1, in, out()));
  const std::vector<std::string> r = lines_of(report());
  EXPECT_EQ(r[7], "Evaluation type    =max. Intervall");
  struct Block {
    const char* head;
    const char* rows[2];
  };
  const Block blocks[] = {{" Duration   [min] :  1440", {"    57.6000 1.000", "    28.8000 1.000"}},
                          {" Duration   [min] :   120", {"     4.8000 1.000", "     2.4000 1.000"}},
                          {" Duration   [min] :     5", {"     0.2000 1.000", "     0.1000 1.000"}}};
  for (const Block& b : blocks) {
    const int at = find(r, b.head);
    ASSERT_GE(at, 0) << b.head;
    for (int j = 0; j < 2; ++j) EXPECT_EQ(r[at + 3 + j].substr(17), b.rows[j]) << b.head;
  }
}

TEST_F(NmatrixJobTest, SkipDayWritesOnlyTheEvaluatedDurations) {
  // Skip<DAY evaluates 1440 to 8640 minutes: the matrix and the report's IDF
  // table hold those six rows only, and 1440 minutes lies in range 2 in both.
  // With no range 1 there is no 3 h limit, and range 2 begins at 1440
  // minutes with its own fit, which runs through both of its durations: at
  // T = 1 (ln T = 0) the depth at 1440 minutes is u(1440) = 14.140242 x 1.14
  // = 16.12 (the ten bursts 11 to 20 mm, see TenYearsWithDefaults).
  ASSERT_TRUE(start({"Skip<DAY=1"}));
  ASSERT_TRUE(process(1, ten_years(), out()));
  EXPECT_TRUE(errors().empty());
  const std::vector<std::string> m = lines_of(out());
  ASSERT_EQ(m.size(), 25u);
  EXPECT_EQ(m[7], "CountRow=         6");
  const char* kept[] = {"  1440", "  2880", "  4320", "  5760", "  7200", "  8640"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(m[19 + i].substr(0, 6), kept[i]);
  EXPECT_EQ(m[19].substr(13, 7), "   16.1");

  const std::vector<std::string> r = lines_of(report());
  const int lim = find(r, " Parameter u und w an den Bereichsgrenzen ");
  ASSERT_GE(lim, 0);
  EXPECT_EQ(r[lim + 1], " D =  3 h  :   u = -9999.999  ;  w = -9999.999");
  EXPECT_LT(find(r, "BEREICH 1    [ 5 min  <  D  <   3 h ]  - dd"), 0);
  // The matrix against the report's final formulas of ranges 2 and 3.
  double fin[2][4];
  const char* heads[] = {"BEREICH 2    [ 3 h    <  D  <  48 h ]  - dd", "BEREICH 3    [ 48 h   <  D  <   6 d ]  - dd"};
  for (int k = 0; k < 2; ++k) {
    const int h = find(r, heads[k]);
    ASSERT_GE(h, 0) << heads[k];
    const size_t at[4] = {15, 27, 51, 63};
    for (int c = 0; c < 4; ++c) fin[k][c] = std::atof(r[h + 1].substr(at[c], 9).c_str());
  }
  const double periods[] = {0.5, 1, 2, 5, 10, 20, 50, 100};
  for (int i = 0; i < 6; ++i) {
    const double D = std::atof(kept[i]);
    const int k = D <= 2880 ? 0 : 1;
    for (int t = 0; t < 8; ++t) {
      const double h = std::exp(fin[k][0] + fin[k][1] * std::log(D)) +
                       std::exp(fin[k][2] + fin[k][3] * std::log(D)) * std::log(periods[t]);
      EXPECT_NEAR(std::atof(m[19 + i].substr(6 + 7 * t, 7).c_str()), h, 0.06 + 0.005 * h) << D << " T=" << periods[t];
    }
  }
  // The IDF table: the same six durations, 1 to 6 days.
  const int idf = find(r, " I    Durat     I     N    R      N    R      N    R      N    R      N    R      N    R      N    R      N    R     I");
  ASSERT_GE(idf, 0);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(r[idf + 2 + i].substr(0, 17), " I     " + std::to_string(i + 1) + "   d    I");
  EXPECT_EQ(r[idf + 8].substr(0, 3), " I-");
}

TEST_F(NmatrixJobTest, ThresholdPartialSeriesAndValuesRaisedToTheYears) {
  const std::string in = ten_years(3);
  ASSERT_TRUE(start({"PartielleSerie=1", "Threshold=11.5", "Values=30"}));
  ASSERT_TRUE(process(1, in, out()));
  EXPECT_EQ(warnings(), std::vector<std::string>{"N:Attribut \"Threshold\" ist gesetzt! Das Attribut \"Values\" wird "
                                                 "nicht verwendet."});
  EXPECT_EQ(TNSTAT_FIND(1)->Values, 0);
  std::vector<std::string> r = lines_of(report());
  EXPECT_EQ(r[7], "Evaluation type    =DVWK 124");
  EXPECT_EQ(r[8], "Evaluation         =Partiel series");
  EXPECT_EQ(r[9], "Evaluation         =Threshold   >   11.500");
  // Only the bursts of 12 and 13 mm lie above 11.5.
  const int at = find(r, " Duration   [min] :     5");
  ASSERT_GE(at, 0);
  EXPECT_EQ(r[at + 3].substr(17), "    14.8200 1.140");
  EXPECT_EQ(r[at + 4].substr(17), "    13.6800 1.140");
  EXPECT_EQ(r[at + 5], "");
  EXPECT_EQ(nmatrix_jobs().count(), 1);

  // Values 2 with 3 years is raised to 3 for the element only.
  fresh_job();
  SetUp();
  ASSERT_TRUE(start({"Values=2", "PartielleSerie=0"}));
  ASSERT_TRUE(process(1, ten_years(3), out()));
  EXPECT_EQ(warnings(), (std::vector<std::string>{
                            "N:Attribute \"Values\" is >0 but attribute \"PartielleSerie\" is FALSE(=0)! Calculuation "
                            "will use an annual series.",
                            "N: Attribut \"Values\" ist < Anzahl der Jahre \" und wird auf Anzahl der Jahre:    3 "
                            "gesetzt!"}));
  r = lines_of(report());
  const int b = find(r, " Duration   [min] :     5");
  EXPECT_EQ(r[b + 5].substr(17), "    12.5400 1.140");
  EXPECT_EQ(r[b + 6], "");
  EXPECT_EQ(TNSTAT_FIND(1)->Values, 2);
}

TEST_F(NmatrixJobTest, Refusals) {
  const std::string in = ten_years(1);
  ASSERT_TRUE(start({"MakeSerie=0", "Serie_5min=a", "Serie_1d=c"}));
  EXPECT_FALSE(process(1, in, out()));
  EXPECT_EQ(errors(), std::vector<std::string>{"N:Attribut \"MakeSerie\" ist 0=FALSE, aber \"Serie_5min\", "
                                               "\"Serie_1h\" oder \"Serie_1d\" ist nicht angegeben!"});
  // One year: one value per duration leaves u and w undefined.
  fresh_job();
  SetUp();
  ASSERT_TRUE(start({}));
  EXPECT_FALSE(process(1, in, out()));
  EXPECT_EQ(errors(), (std::vector<std::string>{"Fewer than 2 values in the extreme series of duration 5 min! "
                                                "{TNSTAT_NMATRIX}",
                                                " N-Matrix Calculation without results!"}));
  // Bursts whose magnitudes sum to more than 1e18 mm: the depths' sums and
  // squares would leave single precision.
  fresh_job();
  SetUp();
  ASSERT_TRUE(start({}));
  const std::string huge = ten_years(2, 1991, 2e18f);
  std::filesystem::remove(report());
  EXPECT_FALSE(process(1, huge, out()));
  EXPECT_EQ(errors(), std::vector<std::string>{"Die Werte aus Datei \"" + huge +
                                               "\" sind zu gross fuer die Auswertung (Summe der Betraege ueber 1e18, "
                                               "groesster Wert 0.2000E+19 am 01.07.1992 12:00) {TNSTAT_PROCESS_READBIN}!"});
  EXPECT_FALSE(std::filesystem::exists(report()));
  // A report in a folder that does not exist.
  fresh_job();
  SetUp();
  ASSERT_TRUE(start({}));
  const std::string missing = dir_.file("nowhere/nmx.txt");
  EXPECT_FALSE(process(1, ten_years(2), missing));
  EXPECT_EQ(errors(), (std::vector<std::string>{"Error while trying to open the file \"" + dir_.file("nowhere/nmx") +
                                                    "_Report.txt\"!",
                                                " N-Matrix Calculation without results!"}));
}


TEST_F(NmatrixJobTest, EveryRunChecksTheDatesOfItsInput) {
  // A run reads its input for the 5-minute series and again for each hourly
  // and daily duration; a second run of the job on the same file, now with
  // record 1000 dated as record 998 (the file's size unchanged), refuses it.
  const DATE_VALUE a = DATE_JOIN(1991, 1, 1, 0, 0, 0);
  const size_t n = static_cast<size_t>(std::llround((DATE_JOIN(1992, 12, 31, 23, 55, 0) - a) / kStep)) + 1;
  std::vector<double> dates(n);
  std::vector<float> values(n, 0.0f);
  for (size_t i = 0; i < n; ++i) dates[i] = a + kStep * static_cast<double>(i);
  values[100] = 11.0f;
  values[n - 100] = 12.0f;
  const std::string in = write_series_at("rain.bin", dates, values);
  ASSERT_TRUE(start({}));
  ASSERT_TRUE(process(1, in, out()));
  EXPECT_TRUE(errors().empty());
  dates[999] = dates[997];
  ASSERT_EQ(write_series_at("rain.bin", dates, values), in);
  EXPECT_FALSE(process(1, in, out()));
  EXPECT_EQ(errors(), std::vector<std::string>{"Ungueltiges Datum in Binaerdatei \"" + in +
                                               "\", Datensatz 1000: nicht aufsteigend!"});
}

TEST_F(NmatrixJobTest, TheHeadSaysWhatTheSkipsDid) {
  // Skip<DAY leaves the durations below a day out and extrapolates none;
  // Skip5min alone extrapolates those below 120 minutes from range 2.
  struct Case {
    std::vector<std::string> keys;
    std::vector<std::string> head;  // the lines after "Type of evaluation"
  };
  const Case cases[] = {
      {{"Skip<DAY=1"}, {"Additional Settings: Skip<DAY", "Durations <1440 minutes were omitted!", ""}},
      {{"Skip5min=1"},
       {"Additional Settings: Skip5min",
        "Durations <120 minutes were omitted and IDF curve were extrapolated for durations <120 min!", ""}},
      {{"Skip<DAY=1", "Skip5min=1"},
       {"Additional Settings: Skip<DAY", "Durations <1440 minutes were omitted!", "",
        "Additional Settings: Skip5min", "Durations <120 minutes were omitted!", ""}},
  };
  const std::string in = ten_years(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys.back());
    fresh_job();
    SetUp();
    ASSERT_TRUE(start(c.keys));
    ASSERT_TRUE(process(1, in, out()));
    const std::vector<std::string> r = lines_of(report());
    const int at = find(r, "Type of evaluation =Number of Values");
    ASSERT_GE(at, 0);
    ASSERT_GE(r.size(), at + 1 + c.head.size());
    EXPECT_EQ(std::vector<std::string>(r.begin() + at + 1, r.begin() + at + 1 + c.head.size()), c.head);
  }
}

TEST_F(NmatrixJobTest, AnEarlierJobLeavesNothingBehind) {
  // A Skip<DAY job alone, and after a default job of the same task.
  const std::string in = ten_years(2);
  ASSERT_TRUE(start({"Skip<DAY=1"}));
  ASSERT_TRUE(process(1, in, out()));
  const std::vector<std::string> alone = lines_of(report());
  const std::vector<std::string> alone_matrix = lines_of(out());
  EXPECT_GE(find(alone, "Additional Settings: Skip<DAY"), 0);
  EXPECT_LT(find(alone, " Duration   [min] :  1080"), 0);
  fresh_job();
  SetUp();
  std::vector<std::string> section = {"[D]", "Input=%1", "Output=%3", "Key=K", "[N]", "Input=%1", "Output=%2",
                                      "Key=K", "Skip<DAY=1"};
  ASSERT_TRUE(allocate({{"D", "NMATRIX"}, {"N", "NMATRIX"}}, section));
  TVARIA_LET_STRING(3, dir_.file("first.txt"));
  ASSERT_TRUE(process(1, in, out()));
  ASSERT_TRUE(process(2, in, out()));
  EXPECT_EQ(lines_of(report()), alone);
  EXPECT_EQ(lines_of(out()), alone_matrix);
  EXPECT_TRUE(errors().empty());
}

}  // namespace
}  // namespace qx::test
