// The control checks around an element step, the due test, the group step,
// the balance-linked actual values and the controls' state blocks.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_paths.h"
#include "core/domain_catalogue.h"
#include "core/file_units.h"
#include "model/control_fixture.h"
#include "model/functions.h"
#include "network/state_vector.h"
#include "network/system_state_file.h"
#include "timeseries/date_value.h"

namespace qx {
namespace {

class ControlStep : public test::ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    ASSERT_TRUE(DOMAIN_READ(std::string(QX_SOURCE_DIR) + "/data/OrvelDomain.ini"));
    ASSERT_TRUE(ZUST_ALLOCATE(0));
  }
  // A type-A control on the inflow of element `elem`, evaluated every step.
  static KTR_LINE control(int32_t id, int32_t elem, const char* typ = "A") {
    KTR_LINE l;
    l.ID = id;
    l.CID = ktr_cid_of_number(id);
    l.KEY.assign("A00" + std::to_string(elem));
    l.IELEM = elem;
    l.TYP.assign(typ);
    l.SYSZUST.assign("1ZU");
    l.SYSZUST2.assign("1ZU");
    l.CALCINTMODE = 0;
    return l;
  }
  // Creates the controls (with their companions) and starts them.
  void create(const std::vector<KTR_LINE>& lines, const char* start = "20010101 00:00:00", int32_t groups = 0) {
    int32_t nkakt = 0, nkbil = 0;
    for (const KTR_LINE& l : lines) {
      const std::string_view t = l.TYP.view();
      if (t == "B" || t == "C")
        ++nkbil;
      else
        ++nkakt;
    }
    ASSERT_TRUE(KTR_ALLOCATE(static_cast<int32_t>(lines.size())));
    if (nkakt > 0) {
      ASSERT_TRUE(KAKT_ALLOCATE(nkakt));
    }
    if (nkbil > 0) {
      ASSERT_TRUE(KBIL_ALLOCATE(nkbil));
    }
    if (groups > 0) {
      ASSERT_TRUE(KGRP_ALLOCATE(groups));
    }
    for (const KTR_LINE& l : lines) {
      const int32_t slot = KTR_NEWSLOT();
      ASSERT_TRUE(KTR_CREATE(slot, l));
      const std::string_view t = l.TYP.view();
      if (t == "B" || t == "C") {
        const int32_t k = KBIL_NEWSLOT();
        KTR_SETCOMPANION(slot, k);
        ASSERT_TRUE(KBIL_CREATE(k, l.SOLL, 0, l.ISTCALCMODE, l.ISTNZSCHR, l.ISTZSCHR, l.ISTFIXSTART_DAY,
                                l.ISTFIXSTART_MONTH, l.ISTFIXEND_DAY, l.ISTFIXEND_MONTH));
      } else {
        const int32_t k = KAKT_NEWSLOT();
        KTR_SETCOMPANION(slot, k);
        ASSERT_TRUE(KAKT_CREATE(k));
      }
    }
    start_ = start;
    if (groups == 0) {
      ASSERT_TRUE(KTR_START(start));
    }
  }
  // The step at hour h after the start (hourly steps).
  KTR_STEPINFO step_at(DATE_VALUE date, bool first = false, int32_t dt = 3600, int32_t pass = 1) {
    KTR_STEPINFO s;
    s.first = first;
    s.date = date;
    int32_t y = 0, mo = 0, d = 0, h = 0, mi = 0;
    DATE_SPLIT(date, y, mo, d, h, mi);
    s.month = mo;
    s.day = d;
    s.hour = h;
    s.weekday = 1;
    s.dt = dt;
    s.pass = pass;
    return s;
  }
  std::string start_;
};

TEST_F(ControlStep, OnlyTheFirstRunOfAnElementsControlsIsProcessed) {
  // Controls 1 and 2 of element 1 stand together; control 4 of element 1
  // stands after control 3 of element 2.
  create({control(1, 1), control(2, 1), control(3, 2), control(4, 1)});
  KTR_GETPTR(1)->NEXTSAMEELEM = true;
  ZUST_SETINFLOW(5.0f);
  ASSERT_TRUE(KTR_POSTSTEP(step_at(DATE_JOIN(2001, 1, 1, 0, 0), true), 1));
  EXPECT_FLOAT_EQ(KTR_GETPTR(1)->FAKTOR[1], 5.0f);
  EXPECT_FLOAT_EQ(KTR_GETPTR(2)->FAKTOR[1], 5.0f);
  EXPECT_FLOAT_EQ(KTR_GETPTR(3)->FAKTOR[1], 0.0f);
  EXPECT_FLOAT_EQ(KTR_GETPTR(4)->FAKTOR[1], 0.0f);
  // Start mode leaves every factor at the start factor.
  const KTR_RECORD& r = *KTR_GETPTR(1);
  EXPECT_EQ(r.FAKTOR[0], 5.0f);
  EXPECT_EQ(r.FAKTOR[2], 5.0f);
  EXPECT_EQ(r.FaktorOld, 5.0f);
  EXPECT_EQ(r.FAKTOR_ITER1, 5.0f);
  // An element without controls changes nothing.
  ASSERT_TRUE(KTR_PRESTEP(step_at(DATE_JOIN(2001, 1, 1, 1, 0)), 7));
  EXPECT_FLOAT_EQ(KTR_GETPTR(3)->FAKTOR[1], 0.0f);
}

TEST_F(ControlStep, DailyIntervalWithHourlyStepsIsDueOnceADayAtTheAnchorsTime) {
  KTR_LINE l = control(1, 1);
  l.CALCINTMODE = 1;
  l.CALCINTTYP = 4;
  l.CALCINTFAKTOR = 1;
  l.CALCINTDATUM.assign("01.01.2001 06:00");
  create({l});
  // The inflow of hour k is k + 1; the step starts at 01:00.
  const DATE_VALUE t0 = DATE_JOIN(2001, 1, 1, 0, 0);
  std::vector<float> factors;
  for (int32_t k = 1; k <= 48; ++k) {
    ASSERT_TRUE(KTR_SAVEFAKTOR());
    ZUST_SETINFLOW(static_cast<float>(k + 1));
    for (int32_t pass = 1; pass <= 2; ++pass) {
      KTR_STEPINFO s = step_at(t0 + k, false, 3600, pass);
      s.passreq = pass > 1;
      ASSERT_TRUE(KTR_PRESTEP(s, 1));
      ASSERT_TRUE(KTR_POSTSTEP(s, 1));
    }
    factors.push_back(KTR_GETPTR(1)->FAKTOR[1]);
    ASSERT_TRUE(KTR_STATEWRITE(false));
  }
  // Due at 06:00 (hour 6: inflow 7) and at 06:00 of the next day (hour 30:
  // inflow 31); in between the factor falls back to the step before's.
  for (int32_t k = 1; k <= 48; ++k) {
    const float expected = k < 6 ? 0.0f : (k < 30 ? 7.0f : 31.0f);
    EXPECT_EQ(factors[static_cast<size_t>(k - 1)], expected) << "hour " << k;
  }
  EXPECT_EQ(KTR_GETPTR(1)->R8WERTAENDERN_LASTUPDATE[2], DATE_JOIN(2001, 1, 2, 6, 0));
  EXPECT_EQ(KTR_GETPTR(1)->FAKTOR_ITER1, 31.0f);
}

TEST_F(ControlStep, MonthlyIntervalStaysOnTheClampedGridOfTheReferenceDay) {
  KTR_LINE l = control(1, 1);
  l.CALCINTMODE = 1;
  l.CALCINTTYP = 2;
  l.CALCINTFAKTOR = 1;
  l.CALCINTDATUM.assign("31.01.2001 00:00");
  create({l}, "20010201 00:00:00");
  KTR_RECORD& r = *KTR_GETPTR(1);
  // From 31 January: 28 February, then back to the 31st in March.
  ASSERT_EQ(r.R8WERTAENDERN_LASTUPDATE[2], DATE_JOIN(2001, 1, 31, 0, 0));
  EXPECT_FALSE(KTR_ISDUE(1, 3600, DATE_JOIN(2001, 2, 27, 23, 0), 2, 27, 23, 1));
  EXPECT_TRUE(KTR_ISDUE(1, 3600, DATE_JOIN(2001, 2, 28, 0, 0), 2, 28, 0, 1));
  EXPECT_EQ(r.R8WERTAENDERN_LASTUPDATE[1], DATE_JOIN(2001, 2, 28, 0, 0));
  r.R8WERTAENDERN_LASTUPDATE[2] = r.R8WERTAENDERN_LASTUPDATE[1];
  EXPECT_FALSE(KTR_ISDUE(1, 3600, DATE_JOIN(2001, 3, 28, 0, 0), 3, 28, 0, 1));
  EXPECT_TRUE(KTR_ISDUE(1, 3600, DATE_JOIN(2001, 3, 31, 0, 0), 3, 31, 0, 1));
  EXPECT_EQ(r.R8WERTAENDERN_LASTUPDATE[1], DATE_JOIN(2001, 3, 31, 0, 0));
}

TEST_F(ControlStep, VolumeIsDividedByAThousand) {
  KTR_LINE l = control(1, 1);
  l.SYSZUST.assign("VOL");
  l.SYSZUST2.assign("VOL");
  create({l});
  const KTR_RECORD& r = *KTR_GETPTR(1);
  ASSERT_GT(r.ZUSTINDEX[0], 0);
  state_vector_state().M_R4STD[static_cast<size_t>(r.ZUSTINDEX[0] - 1)] = 2500.0f;
  ASSERT_TRUE(KTR_POSTSTEP(step_at(DATE_JOIN(2001, 1, 1, 0, 0), true), 1));
  EXPECT_FLOAT_EQ(KTR_GETPTR(1)->FAKTOR[1], 2.5f);
}

// The function y = 2x + 1 on 0..200 as function 1, current from 1 January.
void linear_function() {
  functions_reset();
  ASSERT_TRUE(FKT_ALLOCATE(1));
  const int32_t slot = FKT_FREESLOT();
  const std::vector<double> mmtt = {DATE_JOIN(1990, 1, 1, 0, 0)};
  ASSERT_TRUE(FKT_NEW(slot, slot, 0, 0, false, 0.0, 3, true, false, 1, mmtt, false, "A001", "Q01"));
  const std::vector<double> x = {0.0, 200.0}, y = {1.0, 401.0};
  ASSERT_TRUE(FKT_SETTABLE(slot, 1, 2, x, y));
  ASSERT_TRUE(FKT_START(DATE_JOIN(1990, 1, 1, 0, 0)));
}

TEST_F(ControlStep, SummationOverTimeRestartsAtADueDate) {
  linear_function();
  KTR_LINE l = control(1, 1, "S");
  l.FKTID = 1;
  l.SUMZEIT = true;
  l.CALCINTMODE = 1;
  l.CALCINTTYP = 4;
  l.CALCINTFAKTOR = 1;
  l.CALCINTDATUM.assign("01.01.2001 03:00");
  create({l});
  ZUST_SETINFLOW(0.0f);  // F(0) = 1: every evaluation adds 3600 x 1
  const std::vector<float> expected = {3600.0f, 7200.0f, 3600.0f, 7200.0f, 10800.0f};
  for (int32_t k = 1; k <= 5; ++k) {
    ASSERT_TRUE(KTR_SAVEFAKTOR());
    // Two passes end where one pass would.
    for (int32_t pass = 1; pass <= 2; ++pass) {
      const KTR_STEPINFO s = step_at(DATE_JOIN(2001, 1, 1, k, 0), false, 3600, pass);
      ASSERT_TRUE(KTR_PRESTEP(s, 1));
      ASSERT_TRUE(KTR_POSTSTEP(s, 1));
    }
    EXPECT_EQ(KTR_GETPTR(1)->FAKTOR[1], expected[static_cast<size_t>(k - 1)]) << "hour " << k;
    ASSERT_TRUE(KTR_STATEWRITE(false));
  }
}

TEST_F(ControlStep, TypeBTakesThePercentDeviationFromItsTarget) {
  // Mean over one step, so the actual value is the inflow 5.
  for (const auto& [soll, expected] : std::vector<std::pair<float, float>>{
           {0.0f, 1.0f},       // no target: F(0)
           {-1.0f, 1.0f},      // a negative target too
           {2.0f, 301.0f}}) {  // (5 - 2) / 2 x 100 = 150, F(150) = 301
    reset();
    linear_function();
    KTR_LINE l = control(1, 1, "B");
    l.FKTID = 1;
    l.SOLL = soll;
    l.ISTCALCMODE = 1;
    l.ISTNZSCHR = 1;
    create({l});
    ZUST_SETINFLOW(5.0f);
    ASSERT_TRUE(KTR_POSTSTEP(step_at(DATE_JOIN(2001, 1, 1, 0, 0), true), 1));
    EXPECT_FLOAT_EQ(KTR_GETPTR(1)->FAKTOR[1], expected) << soll;
  }
}

TEST_F(ControlStep, TestLineOfAnEvaluation) {
  KTR_LINE l = control(12, 1);
  l.WEL = true;
  l.BESCHREIBUNG.assign("inflow rule");
  create({l});
  const std::string path = dir_.file("TSTKTR.TMP");
  ASSERT_EQ(unit_connect(9944, path, unit_request_write()), UnitError::None);
  KTR_SETTESTUNIT(9944);
  ZUST_SETINFLOW(2.5f);
  KTR_STEPINFO s = step_at(DATE_JOIN(2001, 1, 1, 1, 0), false, 3600, 3);
  s.date_text = "20010101 01:00:00";
  ASSERT_TRUE(KTR_POSTSTEP(s, 1));
  FILE_CLOSE(9944);
  // Date; tag; ID I5; description A20; pass I2; FaktorOld, FAKTOR(0), FAKTOR(1) F15.3.
  EXPECT_EQ(test::TempDir::read(path), "20010101 01:00:00;KTR_POSTWEL;   12;inflow rule         ; 3;" +
                                           std::string(10, ' ') + "0.000;" + std::string(10, ' ') +
                                           "0.000;" + std::string(10, ' ') + "2.500\n");
}

// --- Group step ----------------------------------------------------------------

class GroupStep : public ControlStep {
 protected:
  // Members 1..n with the given factors and a group (ID 9) over them.
  void group(const std::vector<float>& factors, const std::vector<const char*>& ops,
             const std::vector<float>& multis, bool limits = false) {
    std::vector<KTR_LINE> lines;
    for (size_t i = 0; i < factors.size(); ++i) lines.push_back(control(static_cast<int32_t>(i + 1), 1));
    KTR_LINE g = control(9, 0);
    g.KEY.assign("KGRP");
    g.IELEM = 0;
    g.GRENZEN = limits;
    g.R4MIN = 0.2f;
    g.R4MAX = 1.0f;
    lines.push_back(g);
    create(lines, "20010101 00:00:00", 1);
    const int32_t slot = KGRP_NEWSLOT();
    const int32_t ktr = static_cast<int32_t>(lines.size());
    std::vector<int32_t> codes, ids;
    for (size_t i = 0; i < factors.size(); ++i) {
      codes.push_back(KGRP_OPCODE(ops[i]));
      ids.push_back(static_cast<int32_t>(i + 1));
    }
    ASSERT_TRUE(KGRP_CREATE(slot, ktr, static_cast<int32_t>(factors.size()), codes, multis, ids));
    KTR_SETGROUP(ktr, slot);
    ASSERT_TRUE(KTR_START(start_));
    for (size_t i = 0; i < factors.size(); ++i) KTR_GETPTR(static_cast<int32_t>(i + 1))->FAKTOR[1] = factors[i];
  }
  float value() {
    EXPECT_TRUE(KGRP_STEP(false, step_at(DATE_JOIN(2001, 1, 1, 1, 0))));
    return KTR_GETPTR(KTR_COUNT())->FAKTOR[1];
  }
};

TEST_F(GroupStep, CombinesItsMembers) {
  struct Case {
    std::vector<float> f;
    std::vector<const char*> ops;
    std::vector<float> m;
    bool limits;
    float expected;
  };
  const std::vector<Case> cases = {
      // One member at 0.8 with multiplier 0.5.
      {{0.8f}, {"+"}, {0.5f}, false, 0.4f},
      // max(0.2*1 + 0.3*2, 0.5*2) = max(0.8, 1.0).
      {{0.2f, 0.3f, 0.5f}, {"+", "+", "mx"}, {1.0f, 2.0f, 2.0f}, false, 1.0f},
      // max(0.8, 0.3*2) = 0.8.
      {{0.2f, 0.3f, 0.3f}, {"+", "+", "mx"}, {1.0f, 2.0f, 2.0f}, false, 0.8f},
      // Division by a member factor of 0 gives 0.
      {{0.5f, 0.0f}, {"+", "/"}, {1.0f, 1.0f}, false, 0.0f},
      // "<" lets the value through only while it lies below the term.
      {{0.5f, 0.6f}, {"+", "<"}, {1.0f, 1.0f}, false, 0.5f},
      {{0.7f, 0.6f}, {"+", "<"}, {1.0f, 1.0f}, false, 0.0f},
      // Limits 0.2 / 1.0: 1.3 becomes 1.0 and 0.1 becomes 0.
      {{1.3f}, {"+"}, {1.0f}, true, 1.0f},
      {{0.1f}, {"+"}, {1.0f}, true, 0.0f},
  };
  for (size_t k = 0; k < cases.size(); ++k) {
    test::fresh_job();
    messages_to_files();
    ASSERT_TRUE(DOMAIN_READ(std::string(QX_SOURCE_DIR) + "/data/OrvelDomain.ini"));
    ASSERT_TRUE(ZUST_ALLOCATE(0));
    const Case& c = cases[k];
    group(c.f, c.ops, c.m, c.limits);
    EXPECT_FLOAT_EQ(value(), c.expected) << "case " << k;
  }
}

// --- Balance-linked actual values ---------------------------------------------

class ActualValue : public ControlStep {
 protected:
  void balance(int32_t mode, int32_t nz, int32_t delay, float soll, const char* start, int32_t d1 = 0,
               int32_t m1 = 0, int32_t d2 = 0, int32_t m2 = 0) {
    KTR_LINE l = control(1, 1, "C");
    l.ISTCALCMODE = mode;
    l.ISTNZSCHR = nz;
    l.ISTZSCHR = delay;
    l.SOLL = soll;
    l.ISTFIXSTART_DAY = d1;
    l.ISTFIXSTART_MONTH = m1;
    l.ISTFIXEND_DAY = d2;
    l.ISTFIXEND_MONTH = m2;
    create({l}, start);
  }
  // One evaluation per pass of the step at `date`, then the roll-over.
  float step(DATE_VALUE date, float x, int32_t passes = 1, int32_t dt = 3600) {
    float v = 0.0f, t = 0.0f;
    int32_t y = 0, mo = 0, d = 0, h = 0, mi = 0;
    DATE_SPLIT(date, y, mo, d, h, mi);
    for (int32_t p = 0; p < passes; ++p) v = KBIL_ISTWERT(1, date, mo, d, 1, h, dt, false, x, 1.0f, t);
    EXPECT_TRUE(KTR_STATEWRITE(false));
    return v;
  }
};

TEST_F(ActualValue, MovingMeanAndDelayedValue) {
  struct Case {
    int32_t mode, nz, delay;
    std::vector<float> x, expected;
  };
  // Start target 6 fills the registers.
  const std::vector<Case> cases = {
      {1, 1, 1, {3.0f, 9.0f}, {3.0f, 9.0f}},
      // (3+6+6)/3, (9+3+6)/3, (0+9+3)/3.
      {1, 3, 1, {3.0f, 9.0f, 0.0f}, {5.0f, 6.0f, 4.0f}},
      // Two steps back: the start target twice, then the first value.
      {4, 1, 2, {1.0f, 2.0f, 3.0f, 4.0f}, {6.0f, 6.0f, 1.0f, 2.0f}},
  };
  for (const Case& c : cases) {
    reset();
    balance(c.mode, c.nz, c.delay, 6.0f, "20010101 00:00:00");
    for (size_t k = 0; k < c.x.size(); ++k)
      EXPECT_FLOAT_EQ(step(DATE_JOIN(2001, 1, 1, static_cast<int32_t>(k), 0), c.x[k]), c.expected[k])
          << "mode " << c.mode << " step " << k;
  }
}

TEST_F(ActualValue, AnnualPeriodReturnsLastYearsTotalUntilThePeriodEnds) {
  // 1 April to 1 October, daily steps of 1 each from 1 March.
  for (int32_t passes : {1, 2}) {
    reset();
    balance(2, 1, 1, 0.0f, "20010301 00:00:00", 1, 4, 1, 10);
    const DATE_VALUE t0 = DATE_JOIN(2001, 3, 1, 0, 0);
    const DATE_VALUE oct1 = DATE_JOIN(2001, 10, 1, 0, 0);
    for (DATE_VALUE t = t0; t < oct1; t += 24.0) ASSERT_EQ(step(t, 1.0f, passes, 86400), 0.0f);
    // 1 April counts the step before the period (1) and the period from
    // 2 April to 30 September 182 days: 183.
    EXPECT_EQ(step(oct1, 1.0f, passes, 86400), 183.0f) << passes;
    EXPECT_EQ(step(oct1 + 24.0, 1.0f, passes, 86400), 183.0f);
    EXPECT_EQ(KBIL_GETPTR(1)->PERIODSTART_R8, DATE_JOIN(2002, 4, 1, 0, 0));
  }
}

TEST_F(ActualValue, MonthlyPeriodReturnsTheCompletedMonthAndRestarts) {
  balance(3, 1, 1, 0.0f, "20010101 00:00:00");
  const DATE_VALUE feb1 = DATE_JOIN(2001, 2, 1, 0, 0), mar1 = DATE_JOIN(2001, 3, 1, 0, 0);
  for (DATE_VALUE t = DATE_JOIN(2001, 1, 1, 0, 0); t < feb1; t += 24.0) ASSERT_EQ(step(t, 1.0f, 1, 86400), 0.0f);
  // January's 31 steps; then February's 28 from a restart at zero.
  EXPECT_EQ(step(feb1, 1.0f, 2, 86400), 31.0f);
  for (DATE_VALUE t = feb1 + 24.0; t < mar1; t += 24.0) ASSERT_EQ(step(t, 1.0f, 1, 86400), 31.0f);
  EXPECT_EQ(step(mar1, 1.0f, 1, 86400), 28.0f);
}

TEST_F(ActualValue, RateCountsOnlyTheMinutesInsideThePeriod) {
  balance(3, 1, 1, 0.0f, "20010101 00:00:00");
  // A rate of 1 per second: a 3-hour step ending 90 minutes after the start
  // of the period counts 90 minutes, the next 180.
  float t = 0.0f;
  const DATE_VALUE s = DATE_JOIN(2001, 1, 1, 0, 0);
  KBIL_ISTWERT(1, s + 1.5, 1, 1, 1, 1, 10800, true, 1.0f, 1.0f, t);
  EXPECT_EQ(KBIL_GETPTR(1)->ISTWERT[0], 90.0f * 60.0f);
  ASSERT_TRUE(KTR_STATEWRITE(false));
  KBIL_ISTWERT(1, s + 4.5, 1, 1, 1, 4, 10800, true, 1.0f, 1.0f, t);
  EXPECT_EQ(KBIL_GETPTR(1)->ISTWERT[0], 270.0f * 60.0f);
}

// --- States ----------------------------------------------------------------------

class ControlStates : public ControlStep {
 protected:
  std::vector<std::string> lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  void two_controls() {
    KTR_LINE b = control(2, 2, "B");
    b.ISTCALCMODE = 1;
    b.ISTNZSCHR = 3;
    b.SOLL = 2.0f;
    create({control(1, 1), b});
  }
};

TEST_F(ControlStates, RollOverWithoutStateDate) {
  two_controls();
  KTR_RECORD& r = *KTR_GETPTR(1);
  r.FAKTOR[1] = 0.75f;
  r.R8WERTAENDERN_LASTUPDATE[1] = 12.0;
  KBIL_RECORD& b = *KBIL_GETPTR(1);
  b.ISTWERT[0] = 1.0f;
  b.ISTWERT[1] = 2.0f;
  b.ISTWERT[2] = 3.0f;
  b.ISTWERT[3] = 9.0f;
  b.LSTART[0] = true;
  ASSERT_TRUE(KTR_STATEWRITE(false));
  EXPECT_EQ(r.FaktorOld, 0.75f);
  EXPECT_EQ(r.FAKTOR[2], 0.75f);
  EXPECT_EQ(r.R8WERTAENDERN_LASTUPDATE[2], 12.0);
  // Register of length 3: entry 4 untouched, entry 1 kept.
  EXPECT_EQ(b.ISTWERT[0], 1.0f);
  EXPECT_EQ(b.ISTWERT[1], 1.0f);
  EXPECT_EQ(b.ISTWERT[2], 2.0f);
  EXPECT_EQ(b.ISTWERT[3], 9.0f);
  EXPECT_TRUE(b.LSTART[1]);
}

TEST_F(ControlStates, WritesAndReadsTheBlocks) {
  two_controls();
  KTR_RECORD& r = *KTR_GETPTR(1);
  r.FAKTOR[1] = 1.25f;
  r.FAKTOR[0] = 0.5f;
  r.R8WERTAENDERN_LASTUPDATE[0] = 1.0;
  r.R8WERTAENDERN_LASTUPDATE[1] = 101.5;
  KBIL_GETPTR(1)->LSTART = {true, false};
  const std::string path = dir_.file("Sys.abz");
  STATE_MODE_WRITE();
  ASSERT_EQ(STATE_OPEN(61, path, 3), 1);
  ASSERT_TRUE(KTR_STATEWRITE(true));
  FILE_CLOSE(61);
  const std::vector<std::string> l = lines(path);
  std::vector<std::string> heads;
  for (const std::string& s : l)
    if (!s.empty() && s[0] == '[') heads.push_back(s);
  EXPECT_EQ(heads, (std::vector<std::string>{"[KTR]", "[KTR1]", "[KTR2]", "[KTRA1]", "[KTRB1]"}));
  const std::string ist = l[l.size() - 2], lstart = l.back();
  EXPECT_EQ(ist.substr(0, 17), "IstWert          ");
  EXPECT_EQ(ist.size(), 17u + 3 * 21);
  // The start target 2 filled the register; the roll-over kept it.
  EXPECT_EQ(ist.substr(17, 21), "  2.0000000000000E+00");
  // The roll-over copied the first flag into the second.
  EXPECT_EQ(lstart, "LStart           " + std::string(20, ' ') + "T" + std::string(20, ' ') + "T");
  // FAKTOR(1) became the end-of-step factor in the roll-over.
  EXPECT_EQ(l[2], "FaktorOld          1.2500000000000E+00");

  // Changed values come back as written.
  const KTR_RECORD saved = r;
  r.FAKTOR = {9.0f, 9.0f, 9.0f};
  r.FaktorOld = 9.0f;
  r.R8WERTAENDERN_LASTUPDATE = {0.0, 0.0, 0.0};
  KBIL_GETPTR(1)->LSTART = {false, true};
  STATE_MODE_READ();
  ASSERT_EQ(STATE_OPEN(61, path, 1), 1);
  ASSERT_TRUE(KTR_STATEREAD());
  FILE_CLOSE(61);
  EXPECT_EQ(r.FAKTOR, saved.FAKTOR);
  EXPECT_EQ(r.FaktorOld, saved.FaktorOld);
  EXPECT_EQ(r.R8WERTAENDERN_LASTUPDATE, saved.R8WERTAENDERN_LASTUPDATE);
  EXPECT_EQ(KBIL_GETPTR(1)->LSTART, (std::array<bool, 2>{true, true}));

  // A run with three controls finds [KTRA1] where it expects [KTR3].
  reset();
  state_file_reset();
  create({control(1, 1), control(2, 2), control(3, 3)});
  STATE_MODE_READ();
  ASSERT_EQ(STATE_OPEN(61, path, 1), 1);
  EXPECT_FALSE(KTR_STATEREAD());
  FILE_CLOSE(61);
}

}  // namespace
}  // namespace qx
