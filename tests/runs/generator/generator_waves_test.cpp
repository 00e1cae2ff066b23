// The Monte-Carlo sets of flood waves: the wave of a set, its shape tests,
// the output files, the set loop, the end of a generator and the run.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "core/console.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/random.h"
#include "generator_fixture.h"
#include "runs/waves/discharge_waves.h"
#include "runs/waves/wave_volumes.h"
#include "stats/stat_random.h"

namespace qx::test {
namespace {

using namespace qx::generator;

// Builds generator, parameters and waves directly in memory, without a settings file, so that each
// step from a single wave to the whole set loop can be called on its own.
class GenWaves : public GeneratorTest {
 protected:
  // The period is one day: 24 steps of 60 minutes. With an hourly step a rise time in hours equals
  // its step number, which the index checks below rely on.
  void SetUp() override {
    GeneratorTest::SetUp();
    console_redirect(console_, false);
    one_generator();
    GenRecord& g = gen();
    g.Mode = 1;
    g.Zschr_min = 60;
    g.NSteps = 24;
    g.tA_MinZeit_min = 60;
    g.tA_Multiplikator = 1.0f;
    g.dQ_HQ_QBasis = 0.5f;
    g.NCount = 3;
  }
  // Empties the script of random numbers before the base tear-down, so that no scripted value is
  // left for a later case.
  void TearDown() override {
    stat_rand_script({});
    GeneratorTest::TearDown();
  }
  GenRecord& gen() { return *GEN_GET(1); }
  // n parameters of rank 1..n drawn uniformly between min and max (kind 1,
  // distribution 99).
  void parameters(const std::vector<std::pair<double, double>>& ranges) {
    // Parameters count from 1 and the ranges from 0, hence k - 1 below.
    const int32_t n = static_cast<int32_t>(ranges.size());
    GenRecord& g = gen();
    g.NParameter = n;
    g.NRang = static_cast<int16_t>(n);
    ASSERT_EQ(PAR_INI(n), 1);
    for (int32_t k = 1; k <= n; ++k) {
      ASSERT_EQ(PAR_CREATE(), k);
      ParRecord& p = *PAR_GET(k);
      p.VerteilungID = 99;
      p.Rang = static_cast<int16_t>(k);
      p.MinGrenzwert = ranges[static_cast<size_t>(k - 1)].first;
      p.MaxGrenzwert = ranges[static_cast<size_t>(k - 1)].second;
      p.Name = "P" + std::to_string(k);
      p.FormelName = "F" + std::to_string(k);
      p.Dezimalstellen = 3;
      // One candidate per rank, so the set loop takes parameter k for rank k without a choice;
      // cases with several candidates overwrite this.
      g.I2ANZAHLRANG[static_cast<size_t>(k)] = 1;
    }
  }
  // A type-1 wave with ranks HQ 1, tA 2, Anstieg 3, Abstieg1 4, RETb 5.
  WelRecord& wave(int32_t n = 1) {
    // Creates wave n when it does not exist and puts the standard values back when it does, so a
    // second call is a reset. The container holds two waves, and WEL_CREATE has to return n, so
    // wave 1 must exist before wave 2 is asked for.
    if (WEL_GET(n) == nullptr) {
      if (generator_state().WELCONT.capacity() < n) {
        EXPECT_EQ(WEL_INI(2), 1);
      }
      EXPECT_EQ(WEL_CREATE(generator_state().wave_base), n);
    }
    WelRecord& w = *WEL_GET(n);
    w.Name = "W" + std::to_string(n);
    w.OutputFile = dir_.file("w" + std::to_string(n) + ".txt");
    w.WellenTyp = 1;
    w.HQ_Rang = 1;
    w.tA_Rang = 2;
    w.man_Rang = 3;
    w.mab1_Rang = 4;
    w.RETb_Rang = 5;
    w.QMax1_m3s = 80.0f;
    w.QBasis_m3s = 5.0f;
    // Only raises the count; a number a case has set higher, such as 3 for a wave that does not
    // exist, survives another call.
    gen().NWellen = std::max(gen().NWellen, n);
    return w;
  }
  // The set values: HQ, tA [h], a, B, C.
  std::array<float, 100> values(float HQ = 50.0f, float tA = 6.0f, float a = 2.0f, float B = 0.2f, float C = 3.0f) {
    // The index is the rank, so entry 0 stays unused and ranks without a value are 0.
    std::array<float, 100> v{};
    v[1] = HQ, v[2] = tA, v[3] = a, v[4] = B, v[5] = C;
    return v;
  }
  std::vector<std::string> file_lines(const std::string& path) {
    // The unit may still be open; flushing first makes the lines already written visible to the
    // read from disk.
    unit_flush_file(path);
    return lines_of(TempDir::read(path));
  }
  std::vector<std::string> listing() {
    std::vector<std::string> out;
    for (const std::string& l : log_lines())
      if (l.size() < 27 || l[5] != ';') out.push_back(l);
    return out;
  }
  int32_t rejections(GenRejection r) { return generator_state().rejections[r]; }
  std::ostringstream console_;
};

// --- Output files --------------------------------------------------------------

TEST_F(GenWaves, OpeningLinesHeadingsAndSetLines) {
  parameters({{10, 20}, {1, 2}, {1, 2}, {0.1, 0.2}, {1, 2}});
  wave();
  // The two overloads write different parts: this one the opening lines with the number of sets,
  // the one with `ids` the parameter list and the column headings.
  EXPECT_EQ(WEL_WRITE_HEADER(1, 250), 1);
  std::array<int16_t, 100> ids{};
  // Rank k uses parameter k; entry 0 is unused.
  for (int16_t k = 1; k <= 5; ++k) ids[static_cast<size_t>(k)] = k;
  EXPECT_EQ(WEL_WRITE_HEADER(1, 5, ids), 1);
  WelRecord& w = *WEL_GET(1);
  w.NRWERTOUT = 3;
  w.RWERTOUT = {0.0f, 1.5f, 0.25f, 3.0f};
  w.VolDirekt = 1234.5;
  w.VolAblauf = 0.0;
  w.VolGesamt = -2.5e7;
  // The last argument decides the sign of the closing set number: `false` writes -17 here, `true`
  // in the next case a positive 18.
  WEL_WRITE_SET(1, 17, 5, values(), false);
  FILE_CLOSE(gen_channel_unit(w.OutputUnit));
  const std::vector<std::string> l = file_lines(dir_.file("w1.txt"));
  ASSERT_EQ(l.size(), 12u);
  // '#' and the name padded to its full 512 characters make 513.
  EXPECT_EQ(l[0].size(), 513u);
  EXPECT_EQ(l[0], "#W1" + std::string(510, ' '));
  EXPECT_EQ(l[1], "#Werte generiert:     250");
  EXPECT_EQ(l[2], "#benutzt:");
  EXPECT_EQ(l[3], "#PARAMETER Name FormelName Rang");
  EXPECT_EQ(l[4], "#  1: P1 F1   1");
  EXPECT_EQ(l[8], "#  5: P5 F5   5");
  // \xB3 is the raised three as a single byte; the heading is compared in the file's one-byte
  // encoding, not as UTF-8.
  EXPECT_EQ(l[9], "# - [m\xB3/s] [h] [-] [-] [-] [m3] [m3] [m3] [-]");
  EXPECT_EQ(l[10], "*SCE1ZU SceNr HQ tA Anstieg Abstieg1 RETb VolDirekt VolAblauf VolGesamt SceNr");
  // I7, 2 + 3 × (1X, F12.3), 3 × E15.7, 1X, I7.
  EXPECT_EQ(l[11],
            "      17       50.000        6.000        1.500        0.250        3.000  0.1234500E+04  0.0000000E+00"
            " -0.2500000E+08     -17");
}

TEST_F(GenWaves, SetLineAndRejectedWaveLine) {
  parameters({{10, 20}, {1, 2}});
  WelRecord& w = wave();
  // Opened directly and not through WEL_WRITE_HEADER, so the file holds the two set lines and
  // nothing before them.
  EXPECT_EQ(FILE_OPEN_TEXT(gen_channel_unit(w.OutputUnit), dir_.file("w1.txt"), 3), 1);
  w.NRWERTOUT = 3;
  w.RWERTOUT = {0.0f, 1.5f, 0.25f, 3.0f};
  w.VolDirekt = 1234.5;
  w.VolGesamt = -2.5e7;
  WEL_WRITE_SET(1, 17, 2, values(), false);
  WEL_WRITE_SET(1, 18, 2, values(), true);
  FILE_CLOSE(gen_channel_unit(w.OutputUnit));
  const std::vector<std::string> l = file_lines(dir_.file("w1.txt"));
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0],
            "      17       50.000        6.000        1.500        0.250        3.000  0.1234500E+04  0.0000000E+00"
            " -0.2500000E+08     -17");
  EXPECT_EQ(l[1].substr(l[1].size() - 8), "      18");

  // Decimals 2 and 0 of the chosen parameters; out of range is held to 9.
  GeneratorState& s = generator_state();
  PAR_GET(1)->Dezimalstellen = 2;
  PAR_GET(2)->Dezimalstellen = 0;
  // IDPARARR leads from the rank to the chosen parameter, and that parameter's decimals format the
  // value of the rank: 1.25 with two places, 7 with none as "7.".
  s.IDPARARR[1] = 1;
  s.IDPARARR[2] = 2;
  s.RWERT[1] = 1.25f;
  s.RWERT[2] = 7.0f;
  s.last_volumes = {0.0, 0.0, 0.0};
  WEL_WRITE_REJECTED(1, 5, 2);
  EXPECT_EQ(listing().back(),
            "       5 1        1.25          7.   0.0000000E+00   0.0000000E+00   0.0000000E+00       5   1");
  PAR_GET(2)->Dezimalstellen = 12;
  // With nine decimals 7 becomes "7.000000000", 11 characters, which still fit the column of 12.
  // The substring takes both value columns.
  WEL_WRITE_REJECTED(1, 5, 2);
  EXPECT_EQ(listing().back().substr(10, 24), "        1.25 7.000000000");
}

// --- The wave of a set ---------------------------------------------------------

TEST_F(GenWaves, AnAcceptedWaveStoresTheVolumesOfItsExceedance) {
  // The one parameter only satisfies the set-up: WEL_GENERATE is given its values by values(), so
  // its range has no influence here.
  parameters({{0, 1}});
  WelRecord& w = wave();
  EXPECT_EQ(WEL_GENERATE(1, gen(), 5, values()), 1);

  EXPECT_EQ(w.NRWERTOUT, 6);  // a, B, C, QB, TPLAT 0, QsVersatz 0
  EXPECT_EQ(w.RWERTOUT[1], 2.0f);
  EXPECT_EQ(w.RWERTOUT[2], 0.2f);
  EXPECT_EQ(w.RWERTOUT[3], 3.0f);
  EXPECT_EQ(w.RWERTOUT[4], 5.0f);
  EXPECT_EQ(w.RWERTOUT[5], 0.0f);
  EXPECT_EQ(generator_state().PAR[5], 0.0f);  // no plateau
  // The same volumes from the wave in the work array.
  double d = 0, a = 0, t = 0;
  // Repeats the volume calculation with the case's numbers: step 60 min, peak 50, base flow 5,
  // peak at step 6 (6 h / 1 h), 24 ordinates. Input and function are the same, so the volumes have
  // to agree exactly.
  QWELLE_EXCEED(60, 50.0f, 5.0f, 6, 24, generator_state().RQZSCHR, d, a, t);
  EXPECT_EQ(w.VolDirekt, d);
  EXPECT_EQ(w.VolAblauf, a);
  EXPECT_EQ(w.VolGesamt, t);
  EXPECT_GT(d, 0.0);
  EXPECT_EQ(generator_state().RQZSCHR[5], 50.0f);  // the peak at step 6
}

TEST_F(GenWaves, RiseTimeInHoursAndThePeriod) {
  parameters({{0, 1}});
  wave();
  // The period shrinks to 3 · 60 = 180 minutes. The rise time is rounded to whole steps before it
  // is compared, and a rise as long as the period is already rejected.
  gen().NSteps = 3;
  // 2.4 h: 120 minutes, within 180; 2.5 h: 180 minutes, the period.
  WEL_GENERATE(1, gen(), 5, values(50.0f, 2.4f));
  EXPECT_TRUE(listing().empty());
  EXPECT_EQ(WEL_GENERATE(1, gen(), 5, values(50.0f, 2.5f)), 0);
  EXPECT_EQ(listing(), std::vector<std::string>{"Welle: {W1} Simulationszeitraum kleiner als Anlaufzeit!"});
  gen().NSteps = 24;
  // 24 h = 1440 minutes is again exactly the period. The listing is cumulative, hence two lines.
  EXPECT_EQ(WEL_GENERATE(1, gen(), 5, values(50.0f, 24.0f)), 0);
  EXPECT_EQ(listing().size(), 2u);
  EXPECT_EQ(WEL_GENERATE(3, gen(), 5, values()), GEN_RC_INVALID);
  EXPECT_EQ(listing().back(), "ungueltiges Objekt!");
  // An inactive wave returns 1 before the period test, although the same 24 h were rejected above.
  WEL_GET(1)->Aktiv = false;
  EXPECT_EQ(WEL_GENERATE(1, gen(), 5, values(50.0f, 24.0f)), 1);
}

TEST_F(GenWaves, BaseFlowAtThePeakIsRejectedSilently) {
  parameters({{0, 1}});
  // Base flow equals the peak of 50, so the wave has no height left.
  wave().QBasis_m3s = 50.0f;
  EXPECT_EQ(WEL_GENERATE(1, gen(), 5, values()), 0);
  EXPECT_TRUE(listing().empty());
  // Either counter may take the rejection; what is fixed is that it is counted once.
  EXPECT_EQ(rejections(REJ_QS_SMALL) + rejections(REJ_QS_BELOW_BASE), 1);
}

TEST_F(GenWaves, TwoSections) {
  parameters({{0, 1}});
  WelRecord& w = wave();
  // A second section needs its own recession value, here rank 6 with 0.4, and its own upper
  // discharge QMax2, here 30.
  w.NScheitel = 2;
  w.mab2_Rang = 6;
  w.QMax2_m3s = 30.0f;
  std::array<float, 100> v = values();
  v[6] = 0.4f;
  // Below the limit: the whole wave from the second section.
  w.QGrz_m3s = 60.0f;
  WEL_GENERATE(1, gen(), 6, v);
  EXPECT_EQ(w.NRWERTOUT, 7);
  EXPECT_EQ(w.RWERTOUT[7], 0.4f);
  // PAR holds the discharge of the second section, 30, and not the 80 of the first.
  EXPECT_EQ(generator_state().PAR[1], 30.0f);
  std::vector<float> whole(24);
  // The parameter vector of the second section written out: a = 2.0, QMax2 = 30, its recession
  // value 0.4, C = 3.0, and zero for plateau and shift.
  const std::array<float, 7> second{2.0f, 30.0f, 0.4f, 1.0f, 3.0f, 0.0f, 0.0f};
  ASSERT_TRUE(QWELLE_CALC_N(1, false, 60, 5.0f, 50.0f, 6, 5, second, 24, whole));
  // Only the first 24 ordinates are compared; the work array may be longer than the period.
  EXPECT_EQ(std::vector<float>(generator_state().RQZSCHR.begin(), generator_state().RQZSCHR.begin() + 24), whole);

  // Above the limit: the first section up to the last step at or above it.
  w.QGrz_m3s = 45.0f;
  WEL_GENERATE(1, gen(), 6, v);
  const std::vector<float>& q1 = generator_state().RQZSCHR1;
  int32_t k0 = 1;
  // Searches backwards from the last step and stops at the first hit, so k0 is the last step whose
  // discharge is still at least 45. It stays 1 if there is none.
  for (int32_t k = 24; k >= 2 && k0 == 1; --k)
    if (q1[static_cast<size_t>(k - 1)] >= 45.0f) k0 = k;
  // The change has to lie behind the peak at step 6 and before the last step; otherwise one of the
  // two sections would not show in the comparison.
  ASSERT_GT(k0, 6);
  ASSERT_LT(k0, 24);
  std::vector<float> tail(24);
  // The second section starts with the discharge the first has reached at step k0, which joins the
  // two without a jump.
  ASSERT_TRUE(QWELLE_CALC_N(1, false, 60, 5.0f, q1[static_cast<size_t>(k0 - 1)], k0, 5, second, 24, tail));
  const std::vector<float>& q = generator_state().RQZSCHR;
  // Step k has index k - 1. Step k0 - 1 still comes from the first section, while step k0 itself
  // already comes from the second.
  EXPECT_EQ(q[static_cast<size_t>(k0 - 2)], q1[static_cast<size_t>(k0 - 2)]);
  EXPECT_EQ(q[static_cast<size_t>(k0 - 1)], tail[static_cast<size_t>(k0 - 1)]);
  EXPECT_EQ(q[23], tail[23]);
}

TEST_F(GenWaves, ParameterVectorIsFilledAfreshAndTheShiftIsInSteps) {
  parameters({{0, 1}});
  WelRecord& w = wave();
  WEL_GENERATE(1, gen(), 5, values());
  EXPECT_EQ(generator_state().PAR[2], 0.2f);
  // Rank 0 means the wave does not use the value: PAR[2] has to fall back to 0, and the number of
  // written values drops from 6 to 5.
  w.mab1_Rang = 0;
  WEL_GENERATE(1, gen(), 5, values());
  EXPECT_EQ(generator_state().PAR[2], 0.0f);  // nothing left from the call before
  EXPECT_EQ(w.NRWERTOUT, 5);
  // Type 3, form 7: the plateau from its rank, the shift of 2 h as 8 steps of 15 min.
  w.WellenTyp = 3;
  w.QsDauer_Rang = 6;
  w.QsVersatz_Rang = 7;
  gen().Zschr_min = 15;
  std::array<float, 100> v = values();
  v[6] = 90.0f;
  v[7] = 2.0f;
  // The vector gets the shift in steps, 2 · 60 / 15 = 8, while the output keeps the 2 hours as
  // drawn.
  WEL_GENERATE(1, gen(), 7, v);
  EXPECT_EQ(generator_state().PAR[5], 90.0f);
  EXPECT_EQ(generator_state().PAR[6], 8.0f);
  EXPECT_EQ(w.RWERTOUT[w.NRWERTOUT], 2.0f);  // the hours
}

TEST_F(GenWaves, CriticalDischargeTests) {
  parameters({{0, 1}});
  wave();
  GenRecord& g = gen();
  // The critical discharge is (HQ - QB) · dQ_HQ_QBasis + QB, with HQ = 50 and QB = 5. The factor
  // alone moves it from the peak down to the base flow.
  g.QKritAbCheck = true;
  // Qkrit = 45 · 1.0 + 5 = 50: the wave never lies above its peak.
  g.dQ_HQ_QBasis = 1.0f;
  EXPECT_EQ(WEL_GENERATE(1, g, 5, values()), 1);
  // Qkrit = 5: at 6 h the wave is at its peak.
  g.dQ_HQ_QBasis = 0.0f;
  EXPECT_EQ(WEL_GENERATE(1, g, 5, values()), 0);
  EXPECT_EQ(rejections(REJ_QKRIT), 1);
}

// --- Shape tests ----------------------------------------------------------------

TEST_F(GenWaves, RiseTimeBoundAtTheHeightScale) {
  Text512 mark;
  // dQ = 25.424: spread 0, L90 = 0.66745 · 25.424^0.35038 = 2.0739.
  const float L90 = 0.66745f * std::pow(25.424f, 0.35038f);
  EXPECT_NEAR(L90, 2.0739f, 1e-4);
  // 90 % first reached at step 4: r90 = 3 h / 1 h above the bound.
  const std::vector<float> slow{1.0f, 10.0f, 20.0f, 28.0f, 30.424f};
  // Step 4 counts as 3 h because the time runs from step 1, so 3 is compared with 2.07 and passes.
  EXPECT_TRUE(WEL_TEST_T90(60, 60, 30.424f, 5.0f, mark, 5, slow));
  EXPECT_EQ(rejections(REJ_T90) + rejections(REJ_EXCEPTIONS), 0);
  // At step 3: r90 = 2 below the bound, rejected unless |z| > 2.33.
  const std::vector<float> fast{1.0f, 10.0f, 28.0f, 30.0f, 30.424f};
  // The result is not checked, since a violating set may pass as a random exception. The sum of
  // the two counters is 1 either way.
  WEL_TEST_T90(60, 60, 30.424f, 5.0f, mark, 5, fast);
  EXPECT_EQ(rejections(REJ_T90) + rejections(REJ_EXCEPTIONS), 1);
  // No height: rejected under its own label.
  EXPECT_FALSE(WEL_TEST_T90(60, 60, 5.0f, 5.0f, mark, 5, fast));
  // A rise time of 0 would be the divisor of r50 = steps · 60 / rise time; the set is rejected and
  // counted under REJ_T50.
  EXPECT_FALSE(WEL_TEST_T50(60, 0, 30.0f, 5.0f, mark, 5, fast));
  EXPECT_EQ(rejections(REJ_T50), 1);
}

TEST_F(GenWaves, RecessionThatNeverFallsBack) {
  Text512 mark;
  // The discharge stays at its peak of 40 up to the last ordinate, so there is no step at which it
  // has fallen back.
  const std::vector<float> high{10.0f, 40.0f, 40.0f, 40.0f};
  EXPECT_FALSE(WEL_TEST_T50(60, 120, 40.0f, 5.0f, mark, 4, high));
  EXPECT_EQ(rejections(REJ_RECESSION_LONG), 1);
  EXPECT_EQ(rejections(REJ_T50), 1);
  // A start beyond the ordinates.
  EXPECT_FALSE(WEL_TEST_T50(60, 600, 40.0f, 5.0f, mark, 4, high));
  EXPECT_EQ(rejections(REJ_RECESSION_LONG), 2);
  EXPECT_EQ(rejections(REJ_T50), 2);
  // No random exception is granted here; such waves fail each time.
  EXPECT_EQ(rejections(REJ_EXCEPTIONS), 0);
  // Falls back at step 3 after a peak at step 1: r50 = 2 within the bound.
  // Falls back at step 3 after the peak at step 2: r50 = 2 · 60 / 120 = 1,
  // within U50 = 1.8514 · 40^0.00355 · (1 + (1 − 40/25.424) · 0.5) = 1.338.
  const std::vector<float> quick{10.0f, 40.0f, 10.0f};
  EXPECT_TRUE(WEL_TEST_T50(60, 120, 40.0f, 5.0f, mark, 3, quick));
}

TEST_F(GenWaves, AboutTwoPercentOfViolatingSetsPassMarked) {
  // The fixed seed makes the number of passes the same in each run.
  rand_seed(5, 7);
  Text512 mark;
  // The first ordinate already is the peak, so r90 = 0 and all 5000 sets violate the bound;
  // passing depends on the random number alone.
  const std::vector<float> first{30.0f, 20.0f};
  int32_t passed = 0;
  constexpr int32_t n = 5000;
  for (int32_t i = 0; i < n; ++i) {
    if (WEL_TEST_T90(60, 60, 30.0f, 5.0f, mark, 2, first)) {
      ++passed;
      // The same mark is reused through the loop, so each call has to write it, including the
      // empty text for a rejected set.
      EXPECT_EQ(mark.view(), "*");
    } else {
      EXPECT_EQ(mark.view(), "");
    }
  }
  // P(|z| > 2.33) = 0.0198; the share's standard error over 5000 sets is
  // 0.002, so 1 % .. 3 % is five of them.
  EXPECT_GT(passed, n / 100);
  EXPECT_LT(passed, 3 * n / 100);
  // Each set lands in exactly one of the two counters, so together they make n.
  EXPECT_EQ(rejections(REJ_EXCEPTIONS), passed);
  EXPECT_EQ(rejections(REJ_T90), n - passed);
}

// --- The set loop ---------------------------------------------------------------

TEST_F(GenWaves, SetCountsZeroAndBelow) {
  parameters({{10, 20}});
  gen().NCount = 0;
  // No set is generated and no progress shown, but the parameters per rank are chosen before the
  // loop, as IDPARARR shows. A negative count is accepted in the same way.
  EXPECT_EQ(GEN_MONTECARLO_SETS(gen(), true), 1);
  EXPECT_EQ(console_.str().find("Aktuelle Generierung"), std::string::npos);
  EXPECT_EQ(generator_state().IDPARARR[1], 1);
  gen().NCount = -1;
  EXPECT_EQ(GEN_MONTECARLO_SETS(gen(), true), 1);
}

TEST_F(GenWaves, ThreeCandidatesOfARank) {
  parameters({{10, 20}, {10, 20}, {10, 20}});
  // All three share rank 1, so the loop has to draw which one is used; with no sets to generate,
  // only this choice runs.
  for (int k = 1; k <= 3; ++k) PAR_GET(k)->Rang = 1;
  gen().NRang = 1;
  gen().I2ANZAHLRANG[1] = 3;
  gen().NCount = 0;
  // D = nint(2u + 1): u below 0.25 gives 1, up to 0.75 gives 2, above 3.
  for (const auto& [u, chosen] : std::vector<std::pair<float, int>>{{0.24f, 1}, {0.26f, 2}, {0.74f, 2}, {0.76f, 3}}) {
    // A script of one number fixes the draw: 2 · 0.24 + 1 = 1.48 rounds to 1, 2 · 0.26 + 1 = 1.52
    // to 2, and 2 · 0.76 + 1 = 2.52 to 3.
    const std::vector<float> script{u};
    stat_rand_script(script);
    EXPECT_EQ(GEN_MONTECARLO_SETS(gen(), false), 1);
    EXPECT_EQ(generator_state().IDPARARR[1], chosen) << u;
  }
  // Rank 1 is still required by NRang but has no parameter left. The loop fails before any set,
  // which is why the message names value 0.
  gen().I2ANZAHLRANG[1] = 0;
  PAR_GET(1)->Rang = PAR_GET(2)->Rang = PAR_GET(3)->Rang = 2;
  EXPECT_EQ(GEN_MONTECARLO_SETS(gen(), false), GEN_RC_INVALID);
  EXPECT_EQ(listing().back(), "Bei der Generierung des Wertes        0 konnte kein Parameter ermittelt werden!");
}

TEST_F(GenWaves, SetsWithWavesTheirHeadingsAndProgress) {
  // The ranges keep the rise time, 5 to 7 h, well inside the 24 h period; the case expects all
  // three sets to be accepted without a rejection.
  parameters({{40, 60}, {5, 7}, {1.5, 2.5}, {0.1, 0.3}, {2, 4}});
  wave();
  EXPECT_EQ(GEN_MONTECARLO_SETS(gen(), true), 1);
  const std::vector<std::string> l = file_lines(dir_.file("w1.txt"));
  // Two opening lines, the list of five, two headings, three sets.
  ASSERT_EQ(l.size(), 2u + 2u + 5u + 2u + 3u);
  EXPECT_EQ(l[1], "#Werte generiert:       3");
  for (int s = 1; s <= 3; ++s) {
    // Sets start at index 11, behind 2 + 2 + 5 + 2 lines. The set number stands at both ends, and
    // a positive one at the end marks acceptance.
    const std::string& line = l[static_cast<size_t>(10 + s)];
    EXPECT_EQ(line.substr(0, 8), "       " + std::to_string(s));
    EXPECT_EQ(line.substr(line.size() - 8), "       " + std::to_string(s));  // accepted
  }
  EXPECT_NE(console_.str().find("Aktuelle Generierung:       3 von       3"), std::string::npos);
  EXPECT_EQ(rejections(REJ_SUM), 0);
}

TEST_F(GenWaves, GivenUpSetsAfterMaxIteration) {
  parameters({{40, 60}, {30, 40}, {1.5, 2.5}, {0.1, 0.3}, {2, 4}});  // tA beyond the day
  wave();
  wave(2);
  gen().NSteps = 24;
  gen().NCount = 1;
  // A limit of 0 still allows a repetition: the set is given up only after the second attempt.
  gen().MaxIteration = 0;
  gen().WriteErrorWellen = true;
  EXPECT_EQ(GEN_MONTECARLO_SETS(gen(), false), 1);
  // Two attempts; wave 1 rejected in each, wave 2 generated in the last.
  std::vector<std::string> period, rejected;
  for (const std::string& s : listing()) {
    if (s.find("Simulationszeitraum") != std::string::npos) period.push_back(s);
    // Picks the lines of rejected waves by their first column, set number 1 in seven places behind
    // a blank.
    if (s.size() > 9 && s[0] == ' ' && s.substr(1, 7) == "      1") rejected.push_back(s);
  }
  // Wave 2 is skipped in the first attempt once wave 1 has failed, but is generated in the last so
  // that its file gets a line too: 2 + 1 = 3 messages.
  EXPECT_EQ(period.size(), 3u);
  ASSERT_EQ(rejected.size(), 3u);
  EXPECT_EQ(rejected[0].substr(8, 2), " 1");
  EXPECT_EQ(rejected[2].substr(8, 2), " 2");
  // The line ends with the attempt in which the wave was rejected.
  EXPECT_EQ(rejected[2].substr(rejected[2].size() - 3), "  2");
  for (const std::string f : {"w1.txt", "w2.txt"}) {
    const std::vector<std::string> l = file_lines(dir_.file(f));
    ASSERT_FALSE(l.empty());
    // Both files end with the given-up set, marked by the negative number, and so stay in step
    // with each other.
    EXPECT_EQ(l.back().substr(l.back().size() - 8), "      -1");
  }
  // The sum counts attempts and not waves: two, although three waves were rejected. The set itself
  // is given up once.
  EXPECT_EQ(rejections(REJ_SUM), 2);
  EXPECT_EQ(rejections(REJ_MAX_ITERATION), 1);
}

TEST_F(GenWaves, ParameterFileLinesPerSet) {
  parameters({{0, 100}});
  ParRecord& p = *PAR_GET(1);
  // A parameter of kind 4 takes its value from the column of a reader, found by the name "X",
  // instead of drawing it.
  p.Berechnungsart = 4;
  p.PafReaderID = 1;
  p.ParaName = "X";
  gen().NPafReader = 1;
  gen().NCount = 10;
  ASSERT_EQ(PAF_INI(1), 1);
  ASSERT_EQ(PAF_CREATE(generator_state().paf_base), 1);
  PafRecord& r = *PAF_GET(1);
  r.Aktiv = true;
  // Five values for ten requested sets, so the file ends before the loop does.
  r.PafFile = dir_.write("p.txt", "*SCE1ZU X\n1\n2\n3\n4\n5\n");
  r.NColumns = 1;
  r.PTRPARA.resize(9);
  r.PTRPARA[0].ColumnName = "X";
  ASSERT_EQ(FILE_OPEN_TEXT(gen_channel_unit(r.ReaderChannel), std::string(r.PafFile.view()), 1), 1);
  std::string header;
  // The heading is read here by hand so that the first set gets the value 1; with is_open set, the
  // reader counts as opened.
  unit_read_line(gen_channel_unit(r.ReaderChannel), header);
  r.is_open = true;
  EXPECT_EQ(GEN_MONTECARLO_SETS(gen(), false), 1);
  // The end of the file ends the loop without making the call fail. SceNr stays at the set that
  // found no line, and RWERT keeps the value of the fifth.
  EXPECT_EQ(generator_state().SceNr, 6);  // five sets, the sixth line missing
  EXPECT_EQ(generator_state().RWERT[1], 5.0f);
  EXPECT_EQ(new_texts("ERROR").back(), "Dateiende beim Lesen einer Wertezeile in " + dir_.file("p.txt") + " !");

  // Exhausted before the first set: the reader's code, no set.
  r.header_status = GEN_RC_END_OF_FILE;
  EXPECT_EQ(GEN_MONTECARLO_SETS(gen(), false), GEN_RC_END_OF_FILE);
  EXPECT_EQ(generator_state().SceNr, 1);
}

TEST_F(GenWaves, OutputFileThatCannotBeOpenedEndsBeforeAnySet) {
  parameters({{0, 1}});
  // The folder "no" does not exist, so the file cannot be created.
  wave().OutputFile = dir_.file("no/w1.txt");
  EXPECT_EQ(GEN_MONTECARLO_SETS(gen(), false), GEN_RC_CANNOT_OPEN);
  EXPECT_EQ(listing().back(), dir_.file("no/w1.txt") + w(" kann nicht geöffnet werden!"));
  // Three waves are announced but only wave 1 exists. wave() repairs its path and leaves the count
  // at 3, so the failure comes from the missing wave 2.
  gen().NWellen = 3;
  wave().OutputFile = dir_.file("w1.txt");
  EXPECT_EQ(GEN_MONTECARLO_SETS(gen(), false), GEN_RC_INVALID);
}

// --- The end of a generator and the choice of the stage --------------------------

TEST_F(GenWaves, RejectionListingAndRelease) {
  parameters({{0, 1}});
  wave();
  // Set directly, since only the listing and the release are of interest here.
  generator_state().rejections[REJ_SUM] = 7;
  GEN_REJECT_STATS(1);
  const std::vector<std::string> l = listing();
  ASSERT_GE(l.size(), 15u);
  // The listing is a closing block of 14 lines, heading first, so the sum is found 13 lines from
  // the end.
  EXPECT_EQ(l[l.size() - 14], " Anzahl abgelehnter Parameter: ");
  EXPECT_EQ(l[l.size() - 13], " Summe:                      7");
  EXPECT_EQ(l.back(), " Max-Iteration:            0");
  // The call also releases the objects: waves and generator are gone, which is why a new generator
  // is created below.
  EXPECT_EQ(generator_state().WELCONT.count(), 0);
  EXPECT_EQ(generator_state().GENCONT.count(), 0);

  one_generator();
  // In mode 4 the listing is left out, but the parameters are released all the same.
  gen().Mode = 4;
  parameters({{0, 1}});
  const size_t before = listing().size();
  GEN_REJECT_STATS(1);
  EXPECT_EQ(listing().size(), before);
  EXPECT_EQ(generator_state().PARCONT.count(), 0);
  GEN_REJECT_STATS(1);  // no generator: nothing
}

TEST_F(GenWaves, GenerationByMode) {
  int32_t first = 0, last = 0;
  bool first_call = true;
  // Modes 0 and 7 have no generation of their own; the call succeeds and does nothing that would
  // need parameters or waves. Only a missing generator is an error.
  for (const int16_t mode : {int16_t{0}, int16_t{7}}) {
    gen().Mode = mode;
    EXPECT_EQ(GEN_GENERATE(1, true, first, last, first_call, false), 1);
  }
  EXPECT_EQ(GEN_GENERATE(2, true, first, last, first_call, false), GEN_RC_INVALID);
}

}  // namespace
}  // namespace qx::test
