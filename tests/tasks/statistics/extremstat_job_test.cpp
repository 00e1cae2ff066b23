// The EXTREMSTAT job: its attributes and return-period rows, the sample of
// yearly maxima or valid values, the fit's rows against the fit itself, and
// the result file's sections.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include "core/edit_descriptor.h"
#include "core/missing_values.h"
#include "statistics_fixture.h"
#include "stats/stat_extreme.h"
#include "stats/stat_names.h"
#include "stats/stat_single_fit.h"
#include "tasks/statistics/extremstat_job.h"

namespace qx::test {
namespace {

class ExtremstatJobTest : public StatisticsTest {
 protected:
  bool run_on(const std::string& input, const std::vector<std::string>& keys) {
    std::vector<std::string> section = {"[E]", "Input=%1", "Output=%2", "Key=K"};
    section.insert(section.end(), keys.begin(), keys.end());
    if (!allocate({{"E", "EXTREMSTAT"}}, section)) return false;
    entries();
    return process(1, input, out());
  }
  std::string out() const { return dir_.file("extrem.txt"); }
  ExtremstatJob& job() { return *TSTAT_FIND(1); }
  // The lines of the file's section that begins with the line `head`, up to
  // the next empty line.
  std::vector<std::string> section_of(const std::string& head) {
    const std::vector<std::string> lines = lines_of(out());
    std::vector<std::string> s;
    auto it = std::find(lines.begin(), lines.end(), head);
    if (it == lines.end()) return s;
    for (++it; it != lines.end() && !it->empty(); ++it) s.push_back(*it);
    return s;
  }
  // A daily series over ten hydrological years from 1 November 2000: each
  // value the days since the 1 November before it, so that every
  // hydrological year peaks on 31 October.
  std::string ten_years() {
    std::vector<float> v;
    const DATE_VALUE t0 = DATE_JOIN(2000, 11, 1, 0, 0, 0);
    const DATE_VALUE t1 = DATE_JOIN(2010, 11, 1, 0, 0, 0);
    for (DATE_VALUE t = t0; t < t1; t += 24.0) {
      const int32_t y = DATE_YEAR(t) - (DATE_MONTH(t) >= 11 ? 0 : 1);
      v.push_back(static_cast<float>((t - DATE_JOIN(y, 11, 1, 0, 0, 0)) / 24.0 + 1.0));
    }
    return write_series("daily.bin", v, t0);
  }
};

constexpr const char* kDefaults[] = {"InputFormat=BIN", "FilterMinMax=1", "TnPartielleSerie=0", "SimBlock=13",
                                     "Interpretation=1", "ProbabilityMode=0", "CountYears=10"};
std::vector<std::string> keys_with(std::vector<std::string> changes, std::vector<std::string> tn = {"Tn=0"}) {
  std::vector<std::string> keys;
  for (const char* d : kDefaults) {
    const std::string k = std::string(d).substr(0, std::string(d).find('=') + 1);
    auto c = std::find_if(changes.begin(), changes.end(), [&](const std::string& x) { return x.rfind(k, 0) == 0; });
    keys.push_back(c == changes.end() ? d : *c);
  }
  keys.insert(keys.end(), tn.begin(), tn.end());
  return keys;
}

TEST_F(ExtremstatJobTest, ReturnPeriodsFromARowSectionOrAfterStartTn) {
  const std::string tpl = open_template({"[A]", "Input=%1", "Output=%2", "Tn={R}", "[B]", "Input=%1", "Output=%2",
                                         "Tn=2", "StartTn=", "5", "", "25", "[R]", "Count=3", "* Jaehrlichkeiten",
                                         "2", "# Hochwasser", "10", "100", "[C]", "Input=%1", "Output=%2", "Tn={Z}",
                                         "[Z]", "Count=51", "[D]", "Input=%1", "Output=%2", "Tn=3", "StartTn=",
                                         "2", "5", "Key=x"});
  ASSERT_TRUE(TSTAT_INI(4));
  for (int i = 0; i < 4; ++i) TSTAT_CREATE();
  ASSERT_TRUE(TSTAT_READ(1, "A", kTemplateUnit, tpl));
  ASSERT_TRUE(TSTAT_READ(2, "B", kTemplateUnit, tpl));
  EXPECT_EQ(std::vector<float>(TSTAT_FIND(1)->R4TN, TSTAT_FIND(1)->R4TN + TSTAT_FIND(1)->tn_count),
            (std::vector<float>{2, 10, 100}));
  EXPECT_EQ(std::vector<float>(TSTAT_FIND(2)->R4TN, TSTAT_FIND(2)->R4TN + TSTAT_FIND(2)->tn_count),
            (std::vector<float>{5, 25}));
  errors();
  EXPECT_FALSE(TSTAT_READ(3, "C", kTemplateUnit, tpl));
  EXPECT_FALSE(TSTAT_READ(4, "D", kTemplateUnit, tpl));
  EXPECT_EQ(errors(), (std::vector<std::string>{"C:Attribut \"Tn\" Anzahl zu hoch! Erlaubt sind maximal:   50",
                                                "Fehler beim Lesen der Tn-Zeilen"}));
}

TEST_F(ExtremstatJobTest, ANegativeNumberOfReturnPeriodsIsNone) {
  const std::string tpl = open_template({"[A]", "Input=%1", "Output=%2", "Tn=-3", "[B]", "Input=%1", "Output=%2",
                                         "Tn={R}", "[R]", "Count=-2", "5"});
  ASSERT_TRUE(TSTAT_INI(2));
  TSTAT_CREATE();
  TSTAT_CREATE();
  ASSERT_TRUE(TSTAT_READ(1, "A", kTemplateUnit, tpl));
  ASSERT_TRUE(TSTAT_READ(2, "B", kTemplateUnit, tpl));
  EXPECT_EQ(TSTAT_FIND(1)->tn_count, 0);
  EXPECT_EQ(TSTAT_FIND(2)->tn_count, 0);
  EXPECT_TRUE(errors().empty());
}

TEST_F(ExtremstatJobTest, ReadDefaultsAndTheLogicalAttributes) {
  const std::string tpl = open_template({"[A]", "Input=%1", "Output=%2", "SimBlock=%5", "Tn=0", "[B]", "Input=%1",
                                         "Output=%2", "FilterMinMax=0", "TnPartielleSerie=2", "Tn=0", "[C]",
                                         "Input=%1", "Output=%2", "FilterMinMax=ja"});
  ASSERT_TRUE(TSTAT_INI(3));
  for (int i = 0; i < 3; ++i) TSTAT_CREATE();
  entries();
  ASSERT_TRUE(TSTAT_READ(1, "A", kTemplateUnit, tpl));
  const std::vector<LogEntry> e = entries();
  const std::vector<LogEntry> expected = {
      {"PROGRESS", " - ---{TSTAT_READ}"},
      {"WARNING", "A:Attribut \"Key\" ist nicht angegeben."},
      {"WARNING", "A:Attribut \"InputFormat\" ist nicht angegeben. Wird gesetzt zu \"BIN\"."},
      {"WARNING", "A:Attribut \"FilterMinMax\" ist nicht angegeben und wird auf 1=TRUE gesetzt"},
      {"WARNING", "A:Attribut \"TnPartielleSerie\" ist nicht angegeben und wird auf 0=FALSE  (keine Tn Anpassung) gesetzt"},
      {"WARNING", "A:Attribut \"Interpretation\" ist nicht angegeben. Wird zu 1 (Interpolieren) gesetzt!"},
      {"WARNING", "A:Attribut \"ProbabilityMode\" ist nicht angegeben. Wird zu 0 (Ueberschreitg.) gesetzt!"},
      {"WARNING", "A:Attribut \"CountYears\" ist nicht angegeben. Wird zu 0 gesetzt!"},
  };
  EXPECT_EQ(e, expected);
  const ExtremstatJob& a = *TSTAT_FIND(1);
  EXPECT_EQ(a.simblock_var, 5);
  EXPECT_EQ(a.SimBlock, 0);
  EXPECT_TRUE(a.FilterMinMax);
  EXPECT_EQ(a.InputFormat.view(), "BIN");
  EXPECT_EQ(a.Interpretation, 1);
  ASSERT_TRUE(TSTAT_READ(2, "B", kTemplateUnit, tpl));
  EXPECT_FALSE(TSTAT_FIND(2)->FilterMinMax);
  EXPECT_FALSE(TSTAT_FIND(2)->TnPartielleSerie);
  errors();
  EXPECT_FALSE(TSTAT_READ(3, "C", kTemplateUnit, tpl));
  EXPECT_EQ(errors(), std::vector<std::string>{"Falsches Format bei \"FilterMinMax"});
}

TEST_F(ExtremstatJobTest, YearlyMaximaOfHydrologicalAndCalendarYears) {
  const std::string input = ten_years();
  ASSERT_TRUE(run_on(input, keys_with({"SimBlock=13"}, {"Tn=1", "StartTn=", "10"})));
  const std::vector<std::string> sample = section_of(" [Input]");
  ASSERT_EQ(sample.size(), 10u);
  for (size_t k = 0; k < sample.size(); ++k) {
    std::string expected;
    ListWriter(expected).item(static_cast<int32_t>(k + 1)).item("31.10." + std::to_string(2001 + k) + " 00:00")
        .item(k == 3 || k == 7 ? 366.0f : 365.0f);  // the hydrological years holding 29 February
    EXPECT_EQ(sample[k], expected) << k;
  }
  EXPECT_TRUE(errors().empty());
  // CountYears (10 here) plays no part in the moments of the maxima: with 4
  // the fit is the same, the mean (8 x 365 + 2 x 366) / 10 = 365.2 and the
  // SD sqrt((8 x 0.2^2 + 2 x 0.8^2) / 9) = 0.42164.
  const std::vector<std::string> normal = {"Mittelwert=      365.20000", "StdAbw=        0.42164"};
  EXPECT_EQ(section_of(" [Normal]"), normal);
  fresh_job();
  SetUp();
  ASSERT_TRUE(run_on(input, keys_with({"SimBlock=13", "CountYears=4"}, {"Tn=1", "StartTn=", "10"})));
  EXPECT_EQ(section_of(" [Normal]"), normal);

  fresh_job();
  SetUp();
  ASSERT_TRUE(run_on(input, keys_with({"SimBlock=14"}, {"Tn=1", "StartTn=", "10"})));
  EXPECT_EQ(section_of(" [Input]").size(), 11u);
  // A winter (16) keeps its blocks from 1 November: ten blocks, each peaking
  // on 30 April.
  fresh_job();
  SetUp();
  ASSERT_TRUE(run_on(input, keys_with({"SimBlock=16"}, {"Tn=1", "StartTn=", "10"})));
  const std::vector<std::string> winter = section_of(" [Input]");
  ASSERT_EQ(winter.size(), 10u);
  EXPECT_NE(winter[0].find("30.04.2001 00:00"), std::string::npos) << winter[0];
}

TEST_F(ExtremstatJobTest, TheSampleOfValidValuesAndItsFailures) {
  const std::string gaps = write_series("gaps.bin", {3, MISSING_VALUE, 5, 4, MISSING_VALUE, 6},
                                        DATE_JOIN(2001, 1, 1, 0, 0, 0));
  ASSERT_TRUE(run_on(gaps, keys_with({"FilterMinMax=0"}, {"Tn=0"})));
  EXPECT_EQ(section_of(" [Input]").size(), 4u);

  const std::vector<std::pair<std::vector<float>, std::string>> cases = {
      {{MISSING_VALUE, MISSING_VALUE}, "FilterMinMax=0"}, {{7}, "FilterMinMax=1"}};
  for (const auto& [values, filter] : cases) {
    fresh_job();
    SetUp();
    const std::string in = write_series("bad.bin", values, DATE_JOIN(2001, 1, 1, 0, 0, 0));
    EXPECT_FALSE(run_on(in, keys_with({filter}))) << filter;
    EXPECT_EQ(errors(), std::vector<std::string>{"Fehler beim Filtern der Max-Werte! Fehlernr:    0"}) << filter;
  }
}

TEST_F(ExtremstatJobTest, APartialSeriesCountsItsReturnPeriodsInEvents) {
  std::vector<float> v;
  for (int i = 1; i <= 60; ++i) v.push_back(static_cast<float>(10 + (i * 7) % 31));
  const std::string in = write_series("partial.bin", v, DATE_JOIN(2001, 1, 1, 0, 0, 0));
  ASSERT_TRUE(run_on(in, keys_with({"FilterMinMax=0", "TnPartielleSerie=1", "CountYears=20"},
                                   {"Tn=3", "StartTn=", "2", "10", "100"})));
  // 60 events in 20 years: 60 x 2 / 20 = 6, 30, 300.
  const float* tn = statistics_state().MYR4TN;
  EXPECT_EQ(std::vector<float>(tn, tn + 3), (std::vector<float>{6, 30, 300}));

  const std::vector<std::pair<std::string, std::string>> refusals = {
      {"CountYears=0",
       "Wenn <TnPartielleSerie> gesetzt ist (=1) dann muss CountYears >1 angegeben sein {TSTAT_PROCESS}"},
      {"CountYears=60", "Anzahl der Werte ist kleiner als Anzahl der Jahre! Bei partieller Serie dadurch keine "
                        "Auswertung sinnvoll {TSTAT_PROCESS}."}};
  for (const auto& [years, error] : refusals) {
    fresh_job();
    SetUp();
    std::remove(out().c_str());
    const std::string again = write_series("partial.bin", v, DATE_JOIN(2001, 1, 1, 0, 0, 0));
    EXPECT_FALSE(run_on(again, keys_with({"FilterMinMax=0", "TnPartielleSerie=1", years})));
    EXPECT_EQ(errors(), std::vector<std::string>{error});
    EXPECT_TRUE(TempDir::read(out()).empty());
  }
}

TEST_F(ExtremstatJobTest, APartialSeriesIsFittedToItsOwnEvents) {
  // Six events 10, 20, ..., 60 in two years. The fit takes their own
  // moments: mean 35, SD sqrt(1750 / 5) = 18.70829, skew 0. The years only
  // turn the return periods into events: 3 events a year, so T = 2 and 10
  // years are 6 and 30 events, P = 5/6 and 29/30. By hand (scipy.stats.norm
  // for z): Normal 35 + 18.70829 z = 53.099 (z 0.967422) and 69.309
  // (z 1.833915); Pearson III of skew 0 the same; Gumbel a = 3.1415927 /
  // (2.4494898 x 18.70829) = 0.06856, xo = 35 - 0.57721 / a = 26.58036,
  // xo - ln(-ln P) / a = 51.407 and 75.946. Weibull of skew 0 (scipy brentq
  // on the exact gamma function): c = 0.2775966, beta = 35 + s 0.3557911 =
  // 41.656242, gamma = beta - s 3.5988474 = -25.672028, so gamma + (beta -
  // gamma) (ln T_events)^c = 53.488 and 68.903.
  const std::string in = write_series("events.bin", {10, 20, 30, 40, 50, 60}, DATE_JOIN(2001, 1, 1, 0, 0, 0));
  ASSERT_TRUE(run_on(in, keys_with({"FilterMinMax=0", "TnPartielleSerie=1", "CountYears=2"},
                                   {"Tn=2", "StartTn=", "2", "10"})));
  const std::vector<std::string> lines = lines_of(out());
  ASSERT_GT(lines.size(), 20u);
  EXPECT_EQ(lines[18], "          Normal\t    53.099\t    69.309");
  EXPECT_EQ(lines[19], "          Gumbel\t    51.407\t    75.946");
  EXPECT_EQ(lines[20], "        Pearson3\t    53.099\t    69.309");
  EXPECT_EQ(lines[21], "         Weibull\t    53.488\t    68.903");
  EXPECT_EQ(section_of(" [Normal]"), (std::vector<std::string>{"Mittelwert=       35.00000", "StdAbw=       18.70829"}));
  EXPECT_EQ(section_of(" [Gumbel]"), (std::vector<std::string>{"Gumbel_a=        0.06856", "Gumbel_xo=       26.58036"}));
}

TEST_F(ExtremstatJobTest, ModeAndFormatOutsideTheirValuesAreRefused) {
  const std::string in = write_series("s.bin", {1, 2, 3}, DATE_JOIN(2001, 1, 1, 0, 0, 0));
  EXPECT_FALSE(run_on(in, keys_with({"ProbabilityMode=2"})));
  EXPECT_EQ(errors(), std::vector<std::string>{"E:Attribut \"ProbabilityMode\" ist unzulaessig! {TSTAT_PROCESS}"});
  fresh_job();
  SetUp();
  EXPECT_FALSE(run_on(in, keys_with({"InputFormat=ZRE"})));
  EXPECT_EQ(errors(), std::vector<std::string>{"E:Attribut \"InputFormat\" ist unzulaessig! {TSTAT_PROCESS}"});
}

TEST_F(ExtremstatJobTest, TheRowsAreTheFitsOwnResults) {
  std::vector<float> v;
  for (int i = 1; i <= 25; ++i) v.push_back(static_cast<float>(50 + (i * 13) % 37) + 0.5f * static_cast<float>(i % 3));
  const std::string in = write_series("fit.bin", v, DATE_JOIN(2001, 1, 1, 0, 0, 0));
  ASSERT_TRUE(run_on(in, keys_with({"FilterMinMax=0", "CountYears=25"}, {"Tn=3", "StartTn=", "2", "10", "100"})));
  const std::vector<std::string> lines = lines_of(out());
  std::vector<std::string> head = matrix_header("EXTREMSTAT", "K", 12, 3, "STRING", "SNGL");
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 17), head);
  EXPECT_EQ(lines[17], "              Tn\t     2.000\t    10.000\t   100.000");

  // The same fit called directly on the same sample.
  const std::array<float, 3> tn = {2, 10, 100};
  const std::array<int16_t, 12> asked = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  std::array<int16_t, 12> computed{};
  std::array<float, 48> result{};
  ASSERT_EQ(STAT_EXTREM_CALC(12, asked, 0, 1.0f, 3, tn, 25, 25, v, computed, 48, result), 1);
  const std::vector<std::string> ks = section_of(" [Kolmogorov-Smirnov Test]");
  ASSERT_EQ(ks.size(), 12u);
  for (int16_t t = 1; t <= 12; ++t) {
    std::string row = " ";
    const std::string name(stat_dist_name_text(t));
    row += std::string(15 - name.size(), ' ') + name;
    std::string ksrow = row + "\t";
    for (int i = 0; i < 3; ++i) {
      row += '\t';
      put_F(row, computed[t - 1] == 1 ? result[(t - 1) * 4 + i] : MISSING_VALUE, 10, 3);
    }
    put_F(ksrow, computed[t - 1] == 1 ? result[t * 4 - 1] : MISSING_VALUE, 10, 3);
    EXPECT_EQ(lines[17 + t], row) << name;
    EXPECT_EQ(ks[t - 1], ksrow) << name;

    std::array<double, 5> p{};
    std::array<FixedText<20>, 5> n{};
    std::array<TextOut, 5> nout = {n[0], n[1], n[2], n[3], n[4]};
    std::vector<std::string> params;
    if (STAT_DISTPARAM(t, 25, 25, v, STAT_DIST_NPARAM(t), p, nout)) {
      for (int32_t k = 0; k < STAT_DIST_NPARAM(t); ++k) {
        std::string line(n[k].view());
        line += '=';
        put_F(line, p[k], 15, 5);
        params.push_back(line);
      }
    } else {
      params.push_back("keine Berechnung moeglich!");
    }
    EXPECT_EQ(section_of(" [" + name + "]"), params) << name;
  }
  // The writer leaves the computed flags cleared.
  EXPECT_EQ(std::count(job().I2PROBFUNCTIONCALC, job().I2PROBFUNCTIONCALC + 12, 0), 12);
}

TEST_F(ExtremstatJobTest, ASampleHoldingZeroRefusesTheLogDistributions) {
  std::vector<float> v = {0, 3, 5, 2, 8, 4, 6, 7, 1, 9};
  const std::string in = write_series("zero.bin", v, DATE_JOIN(2001, 1, 1, 0, 0, 0));
  ASSERT_TRUE(run_on(in, keys_with({"FilterMinMax=0"}, {"Tn=2", "StartTn=", "2", "10"})));
  const std::vector<std::string> lines = lines_of(out());
  for (int16_t t = 5; t <= 8; ++t) {
    const std::string name(stat_dist_name_text(t));
    EXPECT_EQ(lines[17 + t], " " + std::string(15 - name.size(), ' ') + name + "\t -9999.999\t -9999.999");
    EXPECT_EQ(section_of(" [" + name + "]"), std::vector<std::string>{"keine Berechnung moeglich!"});
  }
}

TEST_F(ExtremstatJobTest, ADistributionBeyondSinglePrecisionIsNotComputed) {
  // Ten values from 1.0e38 to 3.25e38 in even steps: mean 2.125e38, standard
  // deviation 0.757e38, skew 0, so Pearson3 is the Normal; its quantile for
  // 100 years, 2.125e38 + 2.326 * 0.757e38 = 3.89e38, lies beyond single
  // precision (3.4e38), so the distribution counts as not computed and no
  // cell holds a non-finite number.
  std::vector<float> v;
  for (int k = 0; k < 10; ++k) v.push_back((1.0f + 0.25f * static_cast<float>(k)) * 1e38f);
  const std::string in = write_series("huge.bin", v, DATE_JOIN(2001, 1, 1, 0, 0, 0));
  ASSERT_TRUE(run_on(in, keys_with({"FilterMinMax=0"}, {"Tn=2", "StartTn=", "10", "100"})));
  const std::vector<std::string> lines = lines_of(out());
  for (const std::string& l : lines) {
    EXPECT_EQ(l.find("Inf"), std::string::npos) << l;
    EXPECT_EQ(l.find("NaN"), std::string::npos) << l;
  }
  const std::string name(stat_dist_name_text(3));
  ASSERT_EQ(name, "Pearson3");
  EXPECT_EQ(lines[20], "        Pearson3\t -9999.999\t -9999.999");
}

TEST_F(ExtremstatJobTest, WithoutReturnPeriodsTheFileHoldsNamesOnly) {
  const std::string in = write_series("s.bin", {4, 2, 7, 5, 3, 6}, DATE_JOIN(2001, 1, 1, 0, 0, 0));
  ASSERT_TRUE(run_on(in, keys_with({"FilterMinMax=0"}, {"Tn=0"})));
  const std::vector<std::string> lines = lines_of(out());
  EXPECT_EQ(lines[8], "CountCol=         0");
  EXPECT_EQ(lines[17], "              Tn");
  EXPECT_EQ(lines[18], "          Normal");
  EXPECT_EQ(section_of(" [Input]").size(), 6u);
}

}  // namespace
}  // namespace qx::test
