#include <gtest/gtest.h>

#include <string>

#include "timeseries/date_text.h"
#include "timeseries/date_value.h"

namespace qx {
namespace {

// Runs a conversion into a text of n characters prefilled with fill.
template <typename F>
std::string into(size_t n, F f, char fill = ' ') {
  std::string s(n, fill);
  f(MutableText(s));
  return s;
}

TEST(DateText, ValueToInternalAndIso) {
  const DATE_VALUE v = DATE_TEXT2R8("20200201 10:30:45") + 0.6 / 3600;
  EXPECT_EQ(into(17, [&](MutableText t) { DATE_R82TEXT(0.0, t); }), "16010101 00:00:00");
  EXPECT_EQ(into(17, [&](MutableText t) { DATE_R82TEXT(DATE_ERROR_VALUE, t); }),
            "00010101 00:00:00");
  EXPECT_EQ(into(17, [&](MutableText t) { DATE_R82TEXT(v, t); }), "20200201 10:30:46");
  EXPECT_EQ(into(14, [&](MutableText t) { DATE_R82TEXT(v, t); }), "20200201 10:30");
  EXPECT_EQ(into(20, [&](MutableText t) { DATE_R82TEXT(v, t); }, 'x'), "20200201 10:30:46   ");
  EXPECT_EQ(into(20, [&](MutableText t) { DATE_R82TEXT17(v, t); }, 'x'), "20200201 10:30:46xxx");
  EXPECT_EQ(DATE_R82ISO(DATE_TEXT2R8("20200201 10:30:45")).full(), "2020-02-01T10:30:45 ");
  EXPECT_EQ(into(17, [&](MutableText t) { DATE_R82TEXT(DATE_TEXT2R8("00990305"), t); }),
            "00990305 00:00:00");
}

TEST(DateText, GermanBothWays) {
  EXPECT_EQ(into(19, [](MutableText t) { DATE_INTERN2GER("20200201 10:30:45", t); }),
            "01.02.2020 10:30:45");
  EXPECT_EQ(into(16, [](MutableText t) { DATE_INTERN2GER("20200201 10:30:45", t); }),
            "01.02.2020 10:30");
  EXPECT_EQ(into(19, [](MutableText t) { DATE_INTERN2GER("20200201 10:30", t); }),
            "01.02.2020 10:30:00");
  EXPECT_EQ(into(18, [](MutableText t) { DATE_INTERN2GER("20200201 10:30", t); }, 'x'),
            "01.02.2020 10:30xx");
  // Each character moved by its place: blanks beyond a short text, a year
  // without digits as it is, the target's characters past 19 untouched.
  EXPECT_EQ(into(16, [](MutableText t) { DATE_INTERN2GER("202002", t); }), "  .02.2020   :  ");
  EXPECT_EQ(into(10, [](MutableText t) { DATE_INTERN2GER("20200201 10:30:45", t); }), "01.02.2020");
  EXPECT_EQ(into(21, [](MutableText t) { DATE_INTERN2GER("****0102 00:00:59", t); }, 'x'),
            "02.01.**** 00:00:59xx");
  EXPECT_EQ(into(19, [](MutableText t) { DATE_INTERN2GER("20200201 10:30:4", t); }), "01.02.2020 10:30:00");
  EXPECT_EQ(into(17, [](MutableText t) { DATE_GER2INTERN("01.02.2020 10:30", t); }, 'x'),
            "20200201 10:30:00");
  EXPECT_EQ(into(14, [](MutableText t) { DATE_GER2INTERN("01.02.2020 10:30", t); }),
            "20200201 10:30");
  EXPECT_EQ(into(20, [](MutableText t) { DATE_GER2INTERN("01.02.2020 10:30:45", t); }, 'x'),
            "20200201 10:30:45   ");
  EXPECT_EQ(DATE_GER2INTERN_F("01.02.2020 10:30:45").full(), "20200201 10:30:45");
  EXPECT_EQ(DATE_GER2ISO("01.02.2020 10:30").full(), "2020-02-01T10:30:00 ");
  EXPECT_EQ(DATE_GER2ISO("01.02.2020 10:30:45", true).full(), "2020-02-01T10:30    ");
  EXPECT_EQ(DATE_GER2ISO("   ").full(), std::string(20, ' '));
  EXPECT_EQ(into(16, [](MutableText t) { DATE_INTERN2CSV("20200201 10:30:45", t); }),
            "01.02.2020 10:30");
  EXPECT_EQ(into(15, [](MutableText t) { DATE_INTERN2CSV("20200201 10:30:45", t); }, 'x'),
            "01.02.2020     ");
}

// The German text formed from a date's calendar fields is the one its
// internal text gives: the seconds left out, not rounded into the minute; a
// value 0.6 s before midnight rounds to the next day's first second.
TEST(DateText, GermanTextFromTheDateIsThatOfItsInternalText) {
  const auto german = [](DATE_VALUE d) {
    char g[16];
    date_german_text16(d, g);
    return std::string(g, 16);
  };
  EXPECT_EQ(german(DATE_TEXT2R8("20200201 10:30:45")), "01.02.2020 10:30");
  EXPECT_EQ(german(DATE_TEXT2R8("20201231 23:59:59") + 0.4 / 3600), "31.12.2020 23:59");
  EXPECT_EQ(german(DATE_TEXT2R8("20201231 23:59:59") + 0.6 / 3600), "01.01.2021 00:00");
  EXPECT_EQ(german(DATE_TEXT2R8("00010101 00:00:00")), "01.01.0001 00:00");
  EXPECT_EQ(german(DATE_TEXT2R8("99991231 23:59:00")), "31.12.9999 23:59");
  // Every hour, minute and odd second over four years against the two-step form.
  const DATE_VALUE start = DATE_TEXT2R8("19991230 00:00:00");
  for (int32_t k = 0; k < 4 * 366 * 24 * 7; ++k) {
    const DATE_VALUE d = start + k / 7.0 + (k % 3) * (0.5 / 3600);
    FixedText<17> intern;
    DATE_R82TEXT(d, MutableText(intern));
    ASSERT_EQ(german(d), date_german_text(intern.full())) << k;
  }
}

// The texts of a run of dates keep the part of a day already written: runs
// as reports write them (hour by hour over leap days and year ends, a
// window's start, end and a date between, dates that jump back and forth,
// days beyond the year 9999) give the text of each date alone, and that of
// the two-step form where the year has four digits.
TEST(DateText, GermanTextsOfARunAreThoseOfEachDate) {
  const auto alone = [](DATE_VALUE d) {
    char g[16];
    date_german_text16(d, g);
    return std::string(g, 16);
  };
  const auto two_step = [](DATE_VALUE d) {
    FixedText<17> intern;
    DATE_R82TEXT(d, MutableText(intern));
    return date_german_text(intern.full());
  };
  GermanDateTexts texts;
  const auto run = [&](DATE_VALUE d) {
    char g[16];
    texts.text16(d, g);
    return std::string(g, 16);
  };
  const DATE_VALUE start = DATE_TEXT2R8("19991230 00:00:00");
  for (int32_t k = 0; k < 3 * 366 * 24; ++k) {
    const DATE_VALUE d = start + k;
    ASSERT_EQ(run(d), two_step(d)) << k;
    ASSERT_EQ(run(d + 24.0), two_step(d + 24.0)) << k;
    ASSERT_EQ(run(d + (k % 25)), two_step(d + (k % 25))) << k;
  }
  EXPECT_EQ(run(DATE_TEXT2R8("20000228 23:00:00") + 1.0), "29.02.2000 00:00");
  EXPECT_EQ(run(DATE_TEXT2R8("19000228 23:00:00") + 1.0), "01.03.1900 00:00");
  EXPECT_EQ(run(DATE_TEXT2R8("20201231 23:59:59") + 0.6 / 3600), "01.01.2021 00:00");
  uint64_t x = 0x2545F4914F6CDD1Dull;
  for (int32_t k = 0; k < 100000; ++k) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    const DATE_VALUE d = start + static_cast<double>(x % 2000000) / 7.0 - 1000000.0;
    ASSERT_EQ(run(d), alone(d)) << d;
  }
  const DATE_VALUE beyond = DATE_TEXT2R8("99991231 00:00:00");
  for (int32_t k = 0; k < 800 * 24; k += 5) ASSERT_EQ(run(beyond + k), alone(beyond + k)) << k;
  EXPECT_EQ(run(beyond + 48.0), "02.01.**** 00:00");
}

// The readers of the German and ISO forms check the form and the calendar;
// a text that fails gives the error date.
TEST(DateText, TextsThatAreNoDatesGiveTheErrorDate) {
  const struct {
    const char* german;
    const char* intern;
  } cases[] = {
      {"01.02.2020 10:30", "20200201 10:30:00"},
      {"01.02.2020 10:30:45", "20200201 10:30:45"},
      {"01.02.2020 24:00", "20200201 24:00:00"},  // read as 00 of the next day later on
      {" 1.02.2020 10:30", "202002 1 10:30:00"},  // a blank before a field's digit is moved
      {"1111111111111111", "00010101 00:00:00"},
      {"0101200100000000", "00010101 00:00:00"},
      {"01x01y2001z01:00", "00010101 00:00:00"},
      {"01.01.2001x00:00", "00010101 00:00:00"},
      {"01.01.2001 00:00x45", "00010101 00:00:00"},
      {"01.01.2001 00:00:4", "00010101 00:00:00"},
      {"01.01.2001 00:0", "00010101 00:00:00"},
      {"01.01.2001", "00010101 00:00:00"},
      {"1 .01.2001 00:00", "00010101 00:00:00"},
      {"0a.01.2001 00:00", "00010101 00:00:00"},
      {"32.01.2001 00:00", "00010101 00:00:00"},
      {"29.02.2001 00:00", "00010101 00:00:00"},
      {"01.13.2001 00:00", "00010101 00:00:00"},
      {"01.01.2001 25:00", "00010101 00:00:00"},
      {"01.01.2001 00:00 trailing", "00010101 00:00:00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(into(17, [&](MutableText t) { DATE_GER2INTERN(c.german, t); }, 'x'), c.intern) << c.german;
    EXPECT_EQ(into(14, [&](MutableText t) { DATE_GER2INTERN(c.german, t); }),
              std::string(c.intern).substr(0, 14))
        << c.german;
    // The check refuses the error date, in its 17- and 14-character forms,
    // so that a caller needs no test of its own for a text that is no date;
    // the dates stay valid.
    const bool date = std::string_view(c.intern) != "00010101 00:00:00";
    for (const size_t n : {size_t{17}, size_t{14}}) {
      std::string t = into(n, [&](MutableText m) { DATE_GER2INTERN(c.german, m); });
      EXPECT_EQ(DATE_CHECK(MutableText(t.data(), t.size())), date) << c.german << " in " << n;
    }
  }
  // Only the first moment of year 1 is the error date.
  for (const char* valid : {"00010101 00:00:01", "00010101 00:01:00", "00010102 00:00:00", "00020101 00:00:00"}) {
    std::string t = valid;
    EXPECT_TRUE(DATE_CHECK(MutableText(t.data(), t.size()))) << valid;
  }
  EXPECT_EQ(DATE_GER2ISO("1111111111111111").full(), "0001-01-01T00:00:00 ");
  EXPECT_EQ(DATE_GER2ISO("1111111111111111", true).full(), "0001-01-01T00:00    ");
  EXPECT_EQ(DATE_ISO2INTERN("2020-02-01 10:30:45 ").full(), "20200201 10:30:45");
  for (const char* iso : {"2020x02-01T10:30:45Z", "2020-02-01T10-30:45Z", "20200201T10:30:45Z ",
                          "2020-02-01X10:30:45Z", "2020-02-32T10:30:45Z", "2020-02-01T10:30"}) {
    EXPECT_EQ(DATE_ISO2INTERN(iso).full(), "00010101 00:00:00") << iso;
    EXPECT_EQ(DATE_ISO2R8(iso), DATE_ERROR_VALUE) << iso;
  }
  int32_t y = 0, m = 0, d = 0, h = 0, n = 0, sec = 0;
  EXPECT_FALSE(DATE_ISO2FIELDS("2020:02-01T10:30:45", y, m, d, h, n, sec));
}

TEST(DateText, IsoBothWays) {
  EXPECT_EQ(into(20, [](MutableText t) { DATE_INTERN2ISO("20200201 10:30:45", t); }),
            "2020-02-01T10:30:00Z");
  EXPECT_EQ(into(20, [](MutableText t) { DATE_INTERN2ISO("20200201 10:30:45", t, false); }),
            "2020-02-01 10:30:00 ");
  EXPECT_EQ(DATE_ISO2INTERN("2020-02-01T10:30:45Z").full(), "20200201 10:30:45");
  EXPECT_EQ(DATE_ISO2R8("2020-02-01T10:30:45Z"), DATE_TEXT2R8("20200201 10:30:45"));
  EXPECT_EQ(DATE_ISO2R8("2020-02-30T00:00:00Z"), DATE_ERROR_VALUE);
  int32_t y = 0, m = 0, d = 0, h = 0, n = 0, s = 0;
  EXPECT_TRUE(DATE_ISO2FIELDS("2020-02-01T10:30:45", y, m, d, h, n, s));
  EXPECT_EQ(y * 10000 + m * 100 + d, 20200201);
  EXPECT_EQ(h * 10000 + n * 100 + s, 103045);
  EXPECT_FALSE(DATE_ISO2FIELDS("2020-0x-01T10:30:45", y, m, d, h, n, s));
  EXPECT_EQ(into(21, [](MutableText t) { EXPECT_EQ(DATE_FIELDS2ISO(2020, 2, 1, 9, 5, 7, t), 0); },
                 'x'),
            "2020-02-01T09:05:07  ");
}

TEST(DateText, UvfBothWays) {
  EXPECT_EQ(into(10, [](MutableText t) { DATE_INTERN2UVF("20200201 10:30:45", t); }),
            "2002011030");
  EXPECT_EQ(into(10, [](MutableText t) { DATE_INTERN2UVF("2005 1 1  0: 0", t); }),
            "05 1 1 0 0");
  EXPECT_EQ(into(10, [](MutableText t) { DATE_INTERN2UVF_Z("2005 1 1  0: 0", t); }),
            "0501010000");
  EXPECT_EQ(into(17, [](MutableText t) { DATE_UVF2INTERN("9912311200", t, 1900); }),
            "19991231 12:00:00");
  EXPECT_EQ(into(17, [](MutableText t) { DATE_UVF2INTERN("ab12311200", t, 1900); }),
            "19000101 00:00:00");
  EXPECT_EQ(into(17, [](MutableText t) { DATE_UVF2INTERN(" 5 1 1 0 0", t, 2000); }),
            "20050101 00:00:00");
  // The year is not zero-filled.
  EXPECT_EQ(into(17, [](MutableText t) { DATE_UVF2INTERN("9912311200", t, 0); }),
            "  991231 12:00:00");
}

TEST(DateText, ZrxRollsHourTwentyFour) {
  auto zrx = [](std::string_view in) {
    return into(17, [&](MutableText t) { DATE_ZRX2INTERN(in, t); });
  };
  EXPECT_EQ(zrx("202012312400"), "20210101 00:00:00");
  EXPECT_EQ(zrx("20201231240000"), "20210101 00:00:00");
  EXPECT_EQ(zrx("202002292400"), "20200301 00:00:00");
  EXPECT_EQ(zrx("202001011030"), "20200101 10:30:00");
  EXPECT_EQ(zrx("20200101103015"), "20200101 10:30:15");
  EXPECT_EQ(zrx("202012312430"), "20201231 24:30:00");
  EXPECT_EQ(zrx("202002302400").substr(0, 8), "        ");
  EXPECT_EQ(DATE_TEXT2R8(zrx("202002302400")), DATE_ERROR_VALUE);
}

TEST(DateText, JoinAndSplitFields) {
  EXPECT_EQ(into(17, [](MutableText t) { DATE_TEXT_JOIN(2020, 2, 1, 10, 5, 7, t); }),
            "20200201 10:05   ");
  std::string full = "19990101 00:00:00";
  DATE_TEXT_JOIN(2020, 2, 1, 10, 5, 7, full);
  EXPECT_EQ(full, "20200201 10:05:07");
  std::string big(17, ' ');
  DATE_TEXT_JOIN(12345, 100, 1, 0, 0, 0, big);
  EXPECT_EQ(big.substr(0, 6), "******");
  EXPECT_EQ(into(17, [](MutableText t) { DATE_TEXT_JOIN(5, 2, 1, 10, 5, 7, t); }),
            "   50201 10:05   ");
  int32_t y = 0, m = 0, d = 0, h = 0, n = 0, s = 9;
  DATE_TEXT_SPLIT("20200201 10:30", y, m, d, h, n, &s);
  EXPECT_EQ(y * 10000 + m * 100 + d, 20200201);
  EXPECT_EQ(h * 100 + n, 1030);
  EXPECT_EQ(s, 0);
  DATE_TEXT_SPLIT("20200201 10:30:45", y, m, d, h, n, &s);
  EXPECT_EQ(s, 45);
  DateFields f{};
  DATE_TEXT_SPLIT_HM("20200201 10:30:45", f);
  EXPECT_EQ(f, (DateFields{30, 10, 1, 2, 2020}));
}

}  // namespace
}  // namespace qx
