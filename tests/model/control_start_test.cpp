// The start values of the controls.
#include <gtest/gtest.h>

#include "model/control_fixture.h"
#include "timeseries/date_value.h"

namespace qx {
namespace {

class ControlStart : public test::ControlsTest {
 protected:
  // A type-A control with an interval (mode 1) of `factor` units of `typ`
  // from the German reference date.
  static KTR_LINE interval(int32_t id, int16_t typ, int32_t factor, const char* ref, const char* key = "A001") {
    KTR_LINE l;
    l.ID = id;
    l.CID = ktr_cid_of_number(id);
    l.KEY.assign(key);
    l.TYP.assign("A");
    l.CALCINTMODE = 1;
    l.CALCINTTYP = typ;
    l.CALCINTFAKTOR = factor;
    l.CALCINTDATUM.assign(ref);
    return l;
  }
  void create(const std::vector<KTR_LINE>& lines) {
    ASSERT_TRUE(KTR_ALLOCATE(static_cast<int32_t>(lines.size())));
    for (const KTR_LINE& l : lines) ASSERT_TRUE(KTR_CREATE(KTR_NEWSLOT(), l));
  }
};

// Each anchor by hand: the start is 15.04.2001 06:00.
TEST_F(ControlStart, IntervalAnchors) {
  KTR_LINE none = interval(10, 4, 1, "01.01.2001 00:00", "A002");
  none.CALCINTMODE = 0;
  const std::vector<std::pair<KTR_LINE, DATE_VALUE>> cases = {
      // Years: 01.06.2001 12:00 lies after the start, one year back.
      {interval(1, 1, 1, "01.06.2000 12:00"), DATE_JOIN(2000, 6, 1, 12, 0)},
      // 29 February in a year without it falls on the 28th, before the start.
      {interval(2, 1, 1, "29.02.2000 00:00"), DATE_JOIN(2001, 2, 28, 0, 0)},
      // Months: 31.12.2001 back one month is the 30 November, still after the start.
      {interval(3, 2, 1, "31.12.2000 00:00"), DATE_JOIN(2001, 11, 30, 0, 0)},
      {interval(4, 2, 3, "20.12.2000 00:00"), DATE_JOIN(2001, 9, 20, 0, 0)},
      // Days: 15.04. 18:00 back two days.
      {interval(5, 4, 2, "15.01.2001 18:00"), DATE_JOIN(2001, 4, 13, 18, 0)},
      // Hours: 06:30 back one hour.
      {interval(6, 5, 1, "01.01.2001 06:30"), DATE_JOIN(2001, 4, 15, 5, 30)},
      // Equal to the start: kept.
      {interval(7, 4, 1, "15.01.2001 06:00"), DATE_JOIN(2001, 4, 15, 6, 0)},
      // Weeks: day 31 of April is the 30th, after the start: one week back.
      {interval(8, 3, 1, "31.01.2001 00:00"), DATE_JOIN(2001, 4, 23, 0, 0)},
      // Minutes: 06:00:00 with the reference's minute 45 back 30 minutes.
      {interval(9, 6, 30, "01.01.2001 00:45"), DATE_JOIN(2001, 4, 15, 6, 15)},
      // No interval: the start.
      {none, DATE_JOIN(2001, 4, 15, 6, 0)},
  };
  std::vector<KTR_LINE> lines;
  for (const auto& c : cases) lines.push_back(c.first);
  create(lines);
  ASSERT_TRUE(KTR_START("20010415 06:00:00"));
  const int32_t n = static_cast<int32_t>(cases.size());
  for (int32_t i = 1; i <= n; ++i) {
    const KTR_RECORD* r = KTR_GETPTR(i);
    for (size_t k = 0; k < 3; ++k)
      EXPECT_EQ(r->R8WERTAENDERN_LASTUPDATE[k], cases[static_cast<size_t>(i - 1)].second) << i;
    EXPECT_EQ(r->FAKTOR, (std::array<float, 3>{}));
    EXPECT_EQ(r->NEXTSAMEELEM, i < n - 1) << i;
  }
}

// A monthly grid from the 31st stays on the month's last day where the
// month is shorter, and returns to the 31st: 31.01., 28.02., 31.03.2001.
TEST_F(ControlStart, MonthlyGridKeepsTheReferenceDay) {
  const DATE_VALUE ref = DATE_JOIN(2001, 1, 31, 0, 0);
  EXPECT_EQ(ktr_grid_date(ref, 2, 1, 0), DATE_JOIN(2001, 1, 31, 0, 0));
  EXPECT_EQ(ktr_grid_date(ref, 2, 1, 1), DATE_JOIN(2001, 2, 28, 0, 0));
  EXPECT_EQ(ktr_grid_date(ref, 2, 1, 2), DATE_JOIN(2001, 3, 31, 0, 0));
  EXPECT_EQ(ktr_grid_date(ref, 2, 1, -2), DATE_JOIN(2000, 11, 30, 0, 0));
  const DATE_VALUE leap = DATE_JOIN(2000, 2, 29, 6, 0);
  EXPECT_EQ(ktr_grid_date(leap, 1, 1, 1), DATE_JOIN(2001, 2, 28, 6, 0));
  EXPECT_EQ(ktr_grid_date(leap, 1, 2, 2), DATE_JOIN(2004, 2, 29, 6, 0));
  EXPECT_EQ(ktr_grid_date(ref, 4, 3, 2), DATE_JOIN(2001, 2, 6, 0, 0));
}

// Periods and registers of the balance-linked records.
TEST_F(ControlStart, BalancePeriods) {
  struct Case {
    const char* start;
    int32_t mode, nzschr, zschr, d1, m1, d2, m2;
    const char* period_start;
    int32_t period_min;
    float first, summe;
  };
  const Case cases[] = {
      // 1 Nov to 1 Mar: 30 + 31 + 31 + 28 days, 29 in a leap February.
      {"20011215 00:00:00", 2, 1, 1, 1, 11, 1, 3, "20011101 00:00:00", 120 * 1440, 0.0f, 0.0f},
      {"20031215 00:00:00", 2, 1, 1, 1, 11, 1, 3, "20031101 00:00:00", 121 * 1440, 0.0f, 0.0f},
      // Monthly: from the 15th the next 1st (May: 31 days); from the 1st at 06:00 that day.
      {"20010415 06:00:00", 3, 1, 1, 1, 1, 1, 1, "20010501 00:00:00", 31 * 1440, 0.0f, 0.0f},
      {"20010401 06:00:00", 3, 1, 1, 1, 1, 1, 1, "20010401 00:00:00", 30 * 1440, 0.0f, 0.0f},
      // Running values start at the target (2.5, no annual cycle).
      {"20010415 06:00:00", 1, 3, 1, 1, 1, 1, 1, "20010415 00:00", 0, 2.5f, 2.5f},
      {"20010415 06:00:00", 4, 1, 10, 1, 1, 1, 1, "20010415 00:00", 0, 2.5f, 0.0f},
  };
  for (const Case& c : cases) {
    reset();
    ASSERT_TRUE(KBIL_ALLOCATE(1));
    ASSERT_TRUE(KBIL_CREATE(KBIL_NEWSLOT(), 2.5f, 0, c.mode, c.nzschr, c.zschr, c.d1, c.m1, c.d2, c.m2));
    KBIL_GETPTR(1)->ISTWERT.fill(9.0f);
    ASSERT_TRUE(KTR_START(c.start));
    const KBIL_RECORD* b = KBIL_GETPTR(1);
    EXPECT_EQ(b->PERIODSTART.view(), c.period_start) << c.start << " " << c.mode;
    EXPECT_EQ(b->PERIODMIN, c.period_min) << c.start << " " << c.mode;
    for (int32_t k = 0; k < b->ISTNZ; ++k) EXPECT_EQ(b->ISTWERT[static_cast<size_t>(k)], c.first) << c.mode;
    EXPECT_EQ(b->ISTWERT[static_cast<size_t>(b->ISTNZ)], 0.0f);
    EXPECT_EQ(b->ISTSUMME, c.summe) << c.mode;
  }
}

// The counts are checked unless the run is cut to a sub-system; a second
// start gives the same values as the first.
TEST_F(ControlStart, CountsAndRepeatedStarts) {
  ASSERT_TRUE(KTR_ALLOCATE(2));
  ASSERT_TRUE(KTR_CREATE(KTR_NEWSLOT(), interval(1, 2, 1, "31.01.2001 00:00")));
  EXPECT_FALSE(KTR_START("20010415 06:00:00"));
  EXPECT_EQ(errors(), std::vector<int>({2127}));
  KTR_SETSUBSYSTEM(true);
  ASSERT_TRUE(KTR_START("20010415 06:00:00"));
  const KTR_RECORD first = *KTR_GETPTR(1);
  KTR_RECORD& r = *KTR_GETPTR(1);
  r.FAKTOR = {3.0f, 3.0f, 3.0f};
  r.R8SUM[1] = 7.0;
  r.R8WERTAENDERN_LASTUPDATE[1] = 0.0;
  ASSERT_TRUE(KTR_START("20010415 06:00:00"));
  EXPECT_EQ(r.FAKTOR, first.FAKTOR);
  EXPECT_EQ(r.R8SUM, first.R8SUM);
  EXPECT_EQ(r.R8WERTAENDERN_LASTUPDATE, first.R8WERTAENDERN_LASTUPDATE);
  EXPECT_EQ(r.R4TARGET, first.R4TARGET);
}

// A group's own control takes its members' common state type, 7 when they
// differ.
TEST_F(ControlStart, GroupStateType) {
  KTR_LINE own1 = interval(10, 4, 1, "01.01.2001 00:00", "KGRP");
  KTR_LINE own2 = interval(11, 4, 1, "01.01.2001 00:00", "KGRP");
  create({interval(1, 4, 1, "01.01.2001 00:00"), interval(2, 4, 1, "01.01.2001 00:00"),
          interval(3, 4, 1, "01.01.2001 00:00"), own1, own2});
  KTR_GETPTR(1)->SYSZUSTID = 4;
  KTR_GETPTR(2)->SYSZUSTID = 4;
  KTR_GETPTR(3)->SYSZUSTID = 5;
  ASSERT_TRUE(KGRP_ALLOCATE(2));
  ASSERT_TRUE(KGRP_SETMEMBER(KGRP_NEWSLOT(), 4, 1, 1, 1.0f, 1));
  ASSERT_TRUE(KGRP_SETMEMBER(1, 4, 2, 1, 1.0f, 2));
  ASSERT_TRUE(KGRP_SETMEMBER(KGRP_NEWSLOT(), 5, 1, 1, 1.0f, 1));
  ASSERT_TRUE(KGRP_SETMEMBER(2, 5, 2, 1, 1.0f, 3));
  KTR_SETGROUP(4, 1);
  KTR_SETGROUP(5, 2);
  ASSERT_TRUE(KTR_START("20010101 00:00:00"));
  EXPECT_EQ(KTR_GETPTR(4)->SYSZUSTID, 4);
  EXPECT_EQ(KTR_GETPTR(5)->SYSZUSTID, 7);
  EXPECT_EQ(KTR_GETSYSZUSTID(11), 7);
  EXPECT_EQ(KTR_GETSYSZUSTID(12), 0);
}

}  // namespace
}  // namespace qx
