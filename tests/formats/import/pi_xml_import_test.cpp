// PI XML series and parameters: the series chosen by location and
// parameter, its header and header information, the events with their
// missing values, date order, format errors and blocks, the texts taken
// from the file, and the boolean parameter dated at the import.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/cp1252.h"
#include "core/domain_catalogue.h"
#include "core/file_units.h"
#include "core/missing_values.h"
#include "formats/export/export_module.h"
#include "formats/export/export_pi_xml.h"
#include "formats/import/import_dispatch.h"
#include "formats/import/import_driver.h"
#include "formats/import/import_module.h"
#include "formats/import/pi_xml_import.h"
#include "import_support.h"
#include "support/catalogue_text.h"
#include "timeseries/bin_info.h"
#include "timeseries/date_value.h"
#include "timeseries/ts_constants.h"

namespace qx {
namespace {

using test::at;
using test::import_records;

// This is the value stored for a missing event, whatever number the file declares in its missVal.
constexpr float kPiMissingValue = -9999.999f;

// The member order matters: the tests fill this aggregate by position, mostly with location,
// parameter and events alone, and leave the rest to the defaults.
struct PiSeries {
  std::string location, parameter;
  std::string events;  // event lines
  std::string type = "instantaneous";
  std::string step = "<timeStep unit=\"second\" multiplier=\"3600\"/>";
  std::string missval = "-999.0";
  std::string station = "Upper";
};

// The three texts go in unchecked and unescaped, which lets the tests write malformed dates, times
// and values.
std::string pi_event(const std::string& date, const std::string& time, const std::string& value) {
  return "        <event date=\"" + date + "\" time=\"" + time + "\" value=\"" + value + "\"/>\n";
}

// The declaration, the root and the time zone (3 lines), then per series
// "<series>", "<header>", 9 header lines, "</header>" (12 lines), its events
// and "</series>".
std::string pi_document(const std::vector<PiSeries>& series, const std::string& encoding = "UTF-8") {
  // The encoding is merely named in the declaration: the bytes of the texts are not converted, so
  // a caller must pass them in the encoding it names. Entities such as "&amp;" must be written by
  // the caller too.
  std::string t = "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>\n"
                  "<TimeSeries xmlns=\"http://www.wldelft.nl/fews/PI\" version=\"1.2\">\n"
                  "    <timeZone>0.0</timeZone>\n";
  for (const PiSeries& s : series) {
    t += "    <series>\n        <header>\n";
    t += "            <type>" + s.type + "</type>\n";
    t += "            <locationId>" + s.location + "</locationId>\n";
    t += "            <parameterId>" + s.parameter + "</parameterId>\n";
    t += "            " + s.step + "\n";
    t += "            <startDate date=\"2002-03-04\" time=\"05:00:00\"/>\n";
    t += "            <endDate date=\"2002-03-04\" time=\"05:45:00\"/>\n";
    t += "            <missVal>" + s.missval + "</missVal>\n";
    t += "            <stationName>" + s.station + "</stationName>\n";
    t += "            <units>m3/s</units>\n";
    t += "        </header>\n" + s.events + "    </series>\n";
  }
  return t + "</TimeSeries>\n";
}

// Series A and B, both of parameter Q; B's first event is missing.
std::vector<PiSeries> two_series() {
  PiSeries a{"A", "Q", pi_event("2001-01-01", "00:00:00", "1.5") + pi_event("2001-01-01", "01:00:00", "2.5")};
  // B differs from A in each respect that the header information reports: type, time step and
  // station name. Its missing events are written once as -999 and once as -999.0, so they must be
  // compared as numbers and not as text.
  PiSeries b{"B", "Q",
             pi_event("2002-03-04", "05:00:00", "-999") +
                 "        <event date=\"2002-03-04\" time=\"05:15:00\" value=\"4.25\" flag=\"0\"/>\n" +
                 pi_event("2002-03-04", "05:30:00", "-999.0") + pi_event("2002-03-04", "05:45:00", "7")};
  b.type = "accumulative";
  b.step = "<timeStep unit=\"minute\" multiplier=\"15\"/>";
  b.station = "A &amp; B";
  return {a, b};
}

// import() runs the header reader and the driver directly, job() goes through the whole IMPORT
// job. Both read the file named by src_. import() starts with a new header_ but leaves state_
// alone: a test can set a range in it beforehand, and must reset it before a further import.
class PiXmlImportTest : public test::ImportTest {
 protected:
  // The header reader, then the driver until finished.
  std::vector<int32_t> import(const std::string& text, const std::string& key = "", bool abort_on_order = true) {
    src_ = dir_.write("in.xml", text);
    header_ = PIHEADER{};
    if (!key.empty()) {
      // The flag turns the selection on; without it the first series of the file is taken. The
      // text has the form "location|parameter".
      header_.selection.flag = 1;
      header_.selection.text = key;
    }
    // On success this is the line number of the "</header>" of the chosen series, which tells the
    // driver where the events begin. A negative code is passed on as well and then comes back as
    // the driver's result.
    lines_ = TIMPORT_PI_HEADER(111, 0, 0, header_, true, src_);
    // The switch is not part of state_, so it is set for each import and no earlier setting can
    // leak in.
    TIMPORT_SET_ERROREQUALDATE(abort_on_order ? 1 : 0);
    bool first = true;
    std::array<int32_t, 6> parts{};
    std::vector<int32_t> counts;
    // The driver gets a copy, so lines_ keeps the header reader's result for the checks.
    int32_t lines = lines_;
    do {
      // One call reads one block at most. The counts pushed are running totals, not the number of
      // values of each call.
      counts.push_back(TIMPORT_DRIVER(first, lines, 10000, parts, 111, src_, 27, 112, out_, false, state_));
    } while (state_.finished == 0 && counts.size() < 10);
    // Input and output units are closed here so that out_ can be read back and unit 111 can be
    // used again by a direct call of a header reader.
    FILE_CLOSE(111);
    FILE_CLOSE(112);
    return counts;
  }
  // The header information of the scanned header, read back.
  BININFO header_info() {
    // The information goes through a file and not straight from header_, so the tests see what a
    // later reader of that file would get.
    const std::string file = dir_.file("info.txt");
    EXPECT_EQ(TIMPORT_HEADERINFO_WRITE(113, file, header_, true, true), 1);
    BININFO info;
    EXPECT_EQ(BININFO_READ(113, file, info, true, true), 1);
    return info;
  }
  // An IMPORT job run of the format with the exchange key, straight into the output.
  bool job(const std::string& format, const std::string& exchange, const std::string& output) {
    // The caller sets src_ first. Neither header_ nor state_ takes part, so what one job leaves
    // behind for the next can be tested by calling this twice.
    TIMPORT j;
    j.JobId = 1;
    j.Input = src_;
    j.Output = output;
    j.InputFormat = format;
    j.Exchange = exchange;
    return TIMPORT_PROCESS_IMPORT(j, true);
  }
  std::string src_;
  std::string out_ = dir_.file("out.bin");
  TIMPORT_STATE state_;
  PIHEADER header_;
  int32_t lines_ = 0;
};

TEST_F(PiXmlImportTest, KeyChoosesTheSeriesAndItsEvents) {
  // The header information keeps only the catalogue's units and origins.
  ASSERT_TRUE(DOMAIN_READ(dir_.write("OrvelDomain.ini", test::shipped_catalogue())));
  EXPECT_EQ(import(pi_document(two_series()), "B|Q"), (std::vector<int32_t>{4}));
  EXPECT_EQ(lines_, 30);  // B's "</header>"
  const auto r = import_records(out_);
  // A missing first event is kept as a record here, while the MER and NIE imports drop leading
  // missing values.
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0].date, at(2002, 3, 4, 5, 0));
  EXPECT_EQ(r[0].value, kPiMissingValue);  // -999 as the first event
  EXPECT_EQ(r[1].date, at(2002, 3, 4, 5, 15));
  EXPECT_EQ(r[1].value, 4.25f);  // an attribute after value is not read
  EXPECT_EQ(r[2].value, kPiMissingValue);
  EXPECT_EQ(r[3].date, at(2002, 3, 4, 5, 45));
  EXPECT_EQ(r[3].value, 7.0f);
  // The number is right-aligned behind 15 blanks.
  EXPECT_TRUE(logged("Values read:               4")) << log();

  // The header information of B: 15 minutes, accumulative, the station's
  // entity decoded.
  const BININFO info = header_info();
  EXPECT_EQ(info.ExchangeId.view(), "B|Q");
  EXPECT_EQ(info.Key.view(), "B|Q");
  EXPECT_EQ(info.Origin.view(), "IMP");
  EXPECT_EQ(info.Description.view(), "B, Q, A & B");
  EXPECT_EQ(info.Station.view(), "A & B");
  EXPECT_EQ(info.Unit.view(), "m3/s");
  EXPECT_EQ(info.Interpretation.view(), "SUMDT");
  EXPECT_EQ(info.TimeStepMin, 15);
  // The information keeps the -999 declared in the file, although the records themselves hold
  // kPiMissingValue for a missing event.
  EXPECT_EQ(info.ErrorValue, -999.0f);
  // These dates come from the startDate and endDate elements, rewritten with the day first.
  EXPECT_EQ(info.StartDate.view(), "04.03.2002 05:00:00");
  EXPECT_EQ(info.EndDate.view(), "04.03.2002 05:45:00");
}

TEST_F(PiXmlImportTest, WithoutKeyTheFirstSeriesIsTaken) {
  // A is the first series, and its two events end at its "</series>": nothing of B may follow into
  // the output.
  EXPECT_EQ(import(pi_document(two_series())), (std::vector<int32_t>{2}));
  EXPECT_EQ(lines_, 15);
  const auto r = import_records(out_);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].date, at(2001, 1, 1, 0));
  EXPECT_EQ(r[0].value, 1.5f);
  EXPECT_EQ(r[1].value, 2.5f);
  const BININFO info = header_info();
  // Without a key the series read names itself.
  EXPECT_EQ(info.ExchangeId.view(), "A|Q");
  // The type "instantaneous" becomes INTERPOL, where the "accumulative" of B became SUMDT.
  EXPECT_EQ(info.Interpretation.view(), "INTERPOL");
  EXPECT_EQ(info.TimeStepMin, 60);
  // A key that names no series: the end of the file.
  PIHEADER h;
  // The same file, but with a key whose location exists and whose parameter does not: both parts
  // have to match.
  h.selection.flag = 1;
  h.selection.text = "A|W";
  EXPECT_EQ(TIMPORT_PI_HEADER(111, 0, 0, h, true, src_), -106);
}

TEST_F(PiXmlImportTest, TimeStepOfUnitAndMultiplier) {
  struct Case {
    std::string step;
    int32_t seconds;
    int32_t minutes;  // TimeStepMin: seconds / 60, halves away from zero
  };
  // The seconds are multiplier times unit, for example 2 * 604800 = 1209600 for two weeks. 90
  // seconds are 1.5 minutes and round to 2. 9999999 weeks would be about 6 * 10^12 seconds, more
  // than 32 bits hold, and give 0.
  const std::vector<Case> cases = {
      {"<timeStep unit=\"second\" multiplier=\"3600\"/>", 3600, 60},
      {"<timeStep unit=\"second\" multiplier=\"90\"/>", 90, 2},
      {"<timeStep unit=\"minute\" multiplier=\"15\"/>", 900, 15},
      {"<timeStep unit=\"hour\" multiplier=\"1\"/>", 3600, 60},
      {"<timeStep unit=\"day\" multiplier=\"1\"/>", 86400, 1440},
      {"<timeStep unit=\"week\" multiplier=\"2\"/>", 1209600, 20160},
      {"<timeStep unit=\"nonequidistant\" multiplier=\"120\"/>", 120, 2},  // an unknown unit: seconds
      {"<timeStep unit=\"second\" multiplier=\"x\"/>", 0, 0},
      {"<timeStep unit=\"week\" multiplier=\"9999999\"/>", 0, 0},  // beyond the field
  };
  for (const Case& c : cases) {
    PiSeries s{"L", "P", ""};
    s.step = c.step;
    const std::string src = dir_.write("step.xml", pi_document({s}));
    header_ = PIHEADER{};
    EXPECT_EQ(TIMPORT_PI_HEADER(111, 0, 0, header_, true, src), 15) << c.step;
    EXPECT_EQ(header_.time_step_seconds, c.seconds) << c.step;
    EXPECT_EQ(header_info().TimeStepMin, c.minutes) << c.step;
  }
}

TEST_F(PiXmlImportTest, TheDeclaredMissValMarksAMissingEvent) {
  PiSeries s{"L", "P", pi_event("2001-01-01", "00:00:00", "-9999.0005") + pi_event("2001-01-01", "01:00:00", "-999") +
                           pi_event("2001-01-01", "02:00:00", "1e2") + pi_event("2001-01-01", "03:00:00", "NaN")};
  // The declared value replaces the usual -999, so the event with -999 in the same series has to
  // come through as an ordinary number.
  s.missval = "-9999";
  EXPECT_EQ(import(pi_document({s})), (std::vector<int32_t>{4}));
  EXPECT_EQ(header_.missing, -9999.0);
  const auto r = import_records(out_);
  // Missing events count as values read, so four events give four records.
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0].value, kPiMissingValue);  // within 0.001 of the declared -9999
  EXPECT_EQ(r[1].value, -999.0f);          // a value of this series
  EXPECT_EQ(r[2].value, 100.0f);
  EXPECT_EQ(r[3].value, kPiMissingValue);  // not a number
  // A "<missVal>" that does not read ends the header scan.
  s.missval = "none";
  // This scan ends with -107 at the missVal line, while an unreadable time step is tolerated.
  EXPECT_EQ(TIMPORT_PI_HEADER(111, 0, 0, header_, true, dir_.write("bad.xml", pi_document({s}))), -107);
}

TEST_F(PiXmlImportTest, MalformedEventsAndTheEndOfTheFile) {
  // The text has no line break because the log entry quotes the line without one; the case adds it
  // for the file.
  const std::string no_time = "        <event date=\"2001-01-01\" value=\"3\"/>";
  struct Case {
    std::string events;
    bool closed;  // the series ends with "</series>"
    int32_t code;
    std::string entry;
  };
  // Each case but the last has a good event first, so the error falls behind a record already
  // read. The equal date gives -120 because import() has the order switch on by default. The entry
  // for that case has a blank of its own behind the colon, the one for a format error has not.
  const std::vector<Case> cases = {
      {pi_event("2001-01-01", "00:00:00", "1") + no_time + "\n", true, -107, ";ERROR;Formatfehler in Zeile:" + no_time},
      {pi_event("2001-01-01", "00:00:00", "1") + "        <event date=\"2001-01-01\" time=\"\" value=\"3\"/>\n", true,
       -107, ";ERROR;Formatfehler in Zeile:        <event date=\"2001-01-01\" time=\"\" value=\"3\"/>"},
      {pi_event("2001-01-01", "00:00:00", "1"), false, -107, ";ERROR;Unerwartetes Ende der Datei erreicht!"},
      {pi_event("2001-01-01", "00:00:00", "1") + pi_event("2001-01-01", "00:00:00", "2"), true, -120,
       ";ERROR;Datum nicht aufsteigend [ABBRUCH]! Zeile:         <event date=\"2001-01-01\" time=\"00:00:00\" "
       "value=\"2\"/>"},
      {pi_event("2001-02-30", "00:00:00", "1"), true, -107, "mit Fehlernummer:       -107"},  // no such day
  };
  for (const Case& c : cases) {
    // Each case is an import of its own and must not meet the finished state of the case before.
    state_ = TIMPORT_STATE{};
    std::string text = pi_document({PiSeries{"L", "P", c.events}});
    // Cutting at "</series>" leaves a file that stops right after its last event, which must not
    // pass for a complete series.
    if (!c.closed) text = text.substr(0, text.find("    </series>"));
    EXPECT_EQ(import(text).back(), c.code) << c.events;
    EXPECT_TRUE(logged(c.entry)) << log();
  }
}

TEST_F(PiXmlImportTest, AnEventsAttributesAreThoseBehindItsTagInTheFirst512Columns) {
  // A date written before the tag is not the event's.
  const auto counts = import(pi_document(
      {PiSeries{"L", "P", "<x date=\"1999-01-01\"/><event date=\"2001-01-01\" time=\"01:00:00\" value=\"2\"/>\n"}}));
  EXPECT_EQ(counts.back(), 1);
  const auto r = import_records(out_);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].date, at(2001, 1, 1, 1));
  EXPECT_EQ(r[0].value, 2.0f);
  // The closing quote of the value in column 513: beyond the searched part.
  state_ = TIMPORT_STATE{};
  const std::string late = std::string(464, ' ') + "<event date=\"2001-01-01\" time=\"01:00:00\" value=\"2\"/>";
  EXPECT_EQ(import(pi_document({PiSeries{"L", "P", late + "\n"}})).back(), -107);
  EXPECT_TRUE(logged(";ERROR;Formatfehler in Zeile:")) << log();
}

TEST_F(PiXmlImportTest, EventTimesReadAsDateTexts) {
  struct Case {
    std::string time;
    double date;  // 0: the import ends with -107
  };
  // Seconds may be left out, and hour 24 moves to the next day. Minute 61 and a letter among the
  // digits are refused.
  const std::vector<Case> cases = {
      {"06:30:15", DATE_JOIN(2001, 1, 1, 6, 30, 15)},
      {"06:30", at(2001, 1, 1, 6, 30)},       // no seconds
      {"24:00:00", at(2001, 1, 2, 0, 0)},     // hour 24: 00 of the next day
      {"6:30", 0.0},                          // the text ends before the minutes
      {"06:61:00", 0.0},
      {"06:3x:00", 0.0},
  };
  for (const Case& c : cases) {
    state_ = TIMPORT_STATE{};
    const auto counts = import(pi_document({PiSeries{"L", "P", pi_event("2001-01-01", c.time, "1")}}));
    // 0.0 is set as a mark in the table and not computed, so the exact comparison holds.
    if (c.date == 0.0) {
      EXPECT_EQ(counts.back(), -107) << c.time;
      // A refused event leaves no record to compare.
      continue;
    }
    EXPECT_EQ(counts.back(), 1) << c.time;
    const auto r = import_records(out_);
    ASSERT_EQ(r.size(), 1u) << c.time;
    EXPECT_EQ(r[0].date, c.date) << c.time;
  }
}

TEST_F(PiXmlImportTest, DatesNotAscendingAreSkippedWithTheSwitchOff) {
  const std::string events = pi_event("2001-01-01", "01:00:00", "1") + pi_event("2001-01-01", "00:30:00", "2") +
                             pi_event("2001-01-01", "02:00:00", "3");
  // The event at 00:30 lies before the 01:00 already read and is dropped with a warning; 02:00 is
  // later than 01:00 and is taken. With the switch on, the same step back would end the import
  // with -120.
  EXPECT_EQ(import(pi_document({PiSeries{"L", "P", events}}), "", false), (std::vector<int32_t>{2}));
  const auto r = import_records(out_);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[1].date, at(2001, 1, 1, 2));
  EXPECT_EQ(r[1].value, 3.0f);
  EXPECT_TRUE(logged(";WARNING;Datum nicht aufsteigend in Zeile:         <event date=\"2001-01-01\" time=\"00:30:00\""))
      << log();
}

TEST_F(PiXmlImportTest, RangeEmptyAndCommentLines) {
  const std::string events = pi_event("2001-01-01", "00:00:00", "1") + "\n# a comment\n   \n" +
                             pi_event("2001-01-01", "01:00:00", "2") + pi_event("2001-01-01", "02:00:00", "3") +
                             pi_event("2001-01-01", "03:00:00", "4");
  // The range has to be set before import(), which leaves state_ as it is. Both ends belong to it:
  // of the four events from 00:00 to 03:00, those at 01:00 and 02:00 remain.
  state_.range_start = at(2001, 1, 1, 1);
  state_.range_end = at(2001, 1, 1, 2);
  // The count covers the values within the range, not the events read. Empty, blank and "#" lines
  // between the events are passed over without an error.
  EXPECT_EQ(import(pi_document({PiSeries{"L", "P", events}})), (std::vector<int32_t>{2}));
  const auto r = import_records(out_);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].date, at(2001, 1, 1, 1));
  EXPECT_EQ(r[1].value, 3.0f);
}

TEST_F(PiXmlImportTest, TwelveThousandEventsTakeTwoCalls) {
  std::string events;
  const double t0 = at(2001, 1, 1);
  for (int i = 0; i < 12000; ++i) {
    // Dates count in hours, so adding i moves the event on by i hours, and the split turns that
    // into calendar fields across days and months.
    const DateSplit f = date_split_fields(t0 + i);
    // The sizes fit the texts exactly: 10 and 8 characters, each with the closing zero.
    char date[11], time[9];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", f.year, f.month, f.day);
    std::snprintf(time, sizeof time, "%02d:00:00", f.hour);
    // The value is the number of the record, counted from 1, so a lost or doubled event at the
    // change of blocks shows in the values behind it.
    events += pi_event(date, time, std::to_string(i + 1));
  }
  // The driver counts every line against the block of 10,000: a call reads
  // 9,999 lines, here the first 9,999 events.
  EXPECT_EQ(import(pi_document({PiSeries{"L", "P", events}})), (std::vector<int32_t>{9999, 12000}));
  const auto r = import_records(out_);
  ASSERT_EQ(r.size(), 12000u);
  // The first call ends with record 9,999, so this one was read by the second call and shows that
  // the blocks join without a gap.
  EXPECT_EQ(r[10000].date, t0 + 10000);  // record 10,001: the 10,001st hour
  EXPECT_EQ(r[10000].value, 10001.0f);
  EXPECT_EQ(r[11999].value, 12000.0f);
}

TEST_F(PiXmlImportTest, ADocumentOnOneLineIsNotRead) {
  std::string text = pi_document(two_series());
  // Without its line breaks the text is still the same XML document, but the search for the header
  // works line by line, finds no series and reaches the end of the file.
  std::erase(text, '\n');
  EXPECT_EQ(import(text), (std::vector<int32_t>{-106}));
  EXPECT_TRUE(logged("mit Fehlernummer:       -106")) << log();
}

TEST_F(PiXmlImportTest, TextsAreDecodedAndTurnedIntoWindows1252) {
  struct Case {
    std::string raw;
    std::string held;
  };
  // The bytes are given as hex escapes, which take in every hex digit that follows. The "l" of
  // "ller" and the blank before the 5 end them in time; a digit directly behind would become part
  // of the byte.
  const std::vector<Case> cases = {
      {"A &amp; B", "A & B"},
      {"&lt;x&gt; &quot;q&quot; &apos;s&apos;", "<x> \"q\" 's'"},
      {"&amp;amp; &nbsp;", "&amp; &nbsp;"},       // one decoding; other entities stay
      {"M\xC3\xBCller", "M\xFCller"},             // UTF-8
      {"M\xFCller", "M\xFCller"},                 // Windows-1252 kept byte for byte
      {"\xE2\x82\xAC 5", "\x80 5"},               // the euro sign
      {"\xC0\xAF", "\xC0\xAF"},                   // an overlong form is no UTF-8
  };
  // Whether a text is UTF-8 is judged by its bytes alone, as no encoding is passed in: a sequence
  // that is not valid stays as it is.
  for (const Case& c : cases) EXPECT_EQ(pi_import_text(c.raw), c.held) << c.raw;
  // In the file: the location compared with the key after decoding.
  PiSeries s{"Z&amp;1", "P", pi_event("2001-01-01", "00:00:00", "5")};
  s.station = "M\xC3\xBCller";
  EXPECT_EQ(import(pi_document({s}), "Z&1|P"), (std::vector<int32_t>{1}));
  EXPECT_EQ(header_.station_name.view(), "M\xFCller");
  // The same name now stands in the file as one Windows-1252 byte, with the declaration to match,
  // and must give the same station as the UTF-8 form did.
  s.station = "M\xFCller";
  state_ = TIMPORT_STATE{};
  EXPECT_EQ(import(pi_document({s}, "windows-1252"), "Z&1|P"), (std::vector<int32_t>{1}));
  EXPECT_EQ(header_.station_name.view(), "M\xFCller");
}

// The parameters file: two boolean parameters in one group.
const std::string kParameters =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<parameters xmlns=\"http://www.wldelft.nl/fews/PI\" version=\"1.5\">\n"
    "    <group id=\"switches\">\n"
    "        <parameter id=\"pumpOn\">\n"
    "            <boolValue>true</boolValue>\n"
    "        </parameter>\n"
    "        <parameter id=\"gateOpen\">\n"
    "            <boolValue>True</boolValue>\n"
    "        </parameter>\n"
    "    </group>\n"
    "</parameters>\n";

TEST_F(PiXmlImportTest, ParameterBecomesOneValueDatedNow) {
  src_ = dir_.write("para.xml", kParameters);
  const std::string out = dir_.file("para.bin");
  // The record carries the time of the import, which a test cannot know in advance; the two
  // readings of the clock enclose it.
  const double before = DATE_NOW();
  // The part of the key behind "|" is the parameter's id. The "x" before it occurs nowhere in the
  // file and does not hinder the search.
  ASSERT_TRUE(job("FEWSPARA", "x|pumpOn", out)) << log();
  const double after = DATE_NOW();
  auto r = import_records(out);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].value, 1.0f);
  EXPECT_GE(r[0].date, before);
  EXPECT_LE(r[0].date, after);
  // "True" is not "true".
  ASSERT_TRUE(job("FEWSPARA", "x|gateOpen", out)) << log();
  r = import_records(out);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].value, 0.0f);
  // A run without Exchange looks for no parameter of an earlier run.
  EXPECT_FALSE(job("FEWSPARA", "", out));
  EXPECT_TRUE(logged("mit Fehlernummer:       -106")) << log();
  // The failed job leaves no output behind, not even the file that the run before had written.
  EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(PiXmlImportTest, ParameterSearchRecords) {
  src_ = dir_.write("para.xml", kParameters);
  PIPARAMETER p;
  p.key.flag = 1;
  p.key.text = "x|gateOpen";
  // A hit gives 0 here, not a line number as the search for a series does.
  EXPECT_EQ(TIMPORT_PI_PARAMETER(111, 0, 0, p, true, src_), 0);
  EXPECT_EQ(p.parameter_id.view(), "gateOpen");
  EXPECT_EQ(p.type.view(), "BOOL");
  EXPECT_EQ(p.value_text.view(), "True");
  EXPECT_EQ(p.value, 0);
  // Within an import a search without key looks for the id set before.
  PIPARAMETER again;
  EXPECT_EQ(TIMPORT_PI_PARAMETER(111, 0, 0, again, true, src_), 0);
  EXPECT_EQ(again.parameter_id.view(), "gateOpen");
  // A new key replaces the id kept, and when it names no parameter the search runs to the end of
  // the file.
  p.key.text = "x|none";
  EXPECT_EQ(TIMPORT_PI_PARAMETER(111, 0, 0, p, true, src_), -106);
}

// This takes the whole path of a job: it reads the chosen series into the output and writes the
// header information beside it, which must describe that same series.
TEST_F(PiXmlImportTest, FewsJobWritesTheHeaderInformation) {
  src_ = dir_.write("in.xml", pi_document(two_series()));
  TIMPORT j;
  j.JobId = 1;
  j.Input = src_;
  j.Output = dir_.file("b.bin");
  j.InputFormat = "FEWS";
  j.Exchange = "B|Q";
  j.WriteHeaderInfo = true;
  j.HeaderInfoFile = dir_.file("b.info");
  ASSERT_TRUE(TIMPORT_PROCESS_IMPORT(j, true)) << log();
  EXPECT_EQ(import_records(dir_.file("b.bin")).size(), 4u);
  BININFO info;
  ASSERT_EQ(BININFO_READ(113, dir_.file("b.info"), info, true, true), 1);
  EXPECT_EQ(info.ExchangeId.view(), "B|Q");
  EXPECT_EQ(info.Description.view(), "B, Q, A & B");
  // The next run without Exchange takes the first series, which names itself.
  j.Exchange = "";
  j.Output = dir_.file("a.bin");
  ASSERT_TRUE(TIMPORT_PROCESS_IMPORT(j, true)) << log();
  EXPECT_EQ(import_records(dir_.file("a.bin")).size(), 2u);
  // The record is emptied first, so that no text of B can stand in for one that the second read
  // fails to set.
  info = BININFO{};
  ASSERT_EQ(BININFO_READ(113, dir_.file("b.info"), info, true, true), 1);
  EXPECT_EQ(info.ExchangeId.view(), "A|Q");
  EXPECT_EQ(info.Description.view(), "A, Q, Upper");
}

TEST_F(PiXmlImportTest, HandWrittenFilesAreWellFormed) {
  const std::vector<std::pair<std::string, std::string>> files = {
      {"two.xml", pi_document(two_series())},
      {"cp.xml", pi_document({PiSeries{"L", "P", "", "instantaneous", "<timeStep unit=\"second\" multiplier=\"1\"/>",
                                       "-999.0", "M\xFCller"}},
                             "windows-1252")},
      {"para.xml", kParameters}};
  for (const auto& [name, text] : files) {
    const std::string path = dir_.write(name, text);
    // The test needs xmllint on the search path, as a command that cannot be found also gives a
    // result other than 0. The path goes to the shell unquoted, so it must hold no blanks.
    EXPECT_EQ(std::system(("xmllint --noout " + path + " 2>&1").c_str()), 0) << name;
  }
}

// The series is written by the export and read by the import, and dates, values and header
// information must come back equal. The first value is missing, so the stored missing value has to
// pass through the file as well.
TEST_F(PiXmlImportTest, PiXmlExportComesBack) {
  ASSERT_TRUE(DOMAIN_READ(dir_.write("OrvelDomain.ini", test::shipped_catalogue())));
  const std::vector<double> d = {at(2001, 5, 3, 7), at(2001, 5, 3, 8), at(2001, 5, 3, 9), at(2001, 5, 3, 10)};
  const std::vector<float> v = {MISSING_VALUE, 1.234f, -0.5f, 12345.678f};
  BININFO info;
  info.ExchangeId = "P1|Q";
  info.Unit = "m3/s";
  // The import delivers Windows-1252 texts, so the station is turned into that encoding first;
  // otherwise the comparison at the end would set UTF-8 bytes against it.
  info.Station = utf8_to_cp1252("Müller & Söhne");
  info.Interpretation = "SUMDT";
  info.TimeStepMin = 60;
  FEWSPI_HEADER out;
  fewspi_header_from_info(info, out);
  const std::string path = dir_.file("export.xml");
  // 1.234 and 12345.678 need three decimals to read back as the same floats.
  TS_SET_DECIMALS(3);
  // This writes the part before the events, with the first and last date of the series; the events
  // follow on the same unit, which therefore stays open.
  ASSERT_EQ(ZRE_WRITE_FEWSPI(71, path, false, false, out, d.front(), d.back()), 1);
  ZRE_EXPORT_OPTS opts;
  opts.finalize = true;
  ASSERT_EQ(ZRE_WRITE_FEWSEVENTS(71, opts, 1, 4, 4, d, v), 4);
  // The file has to be closed before it is read below, or text still in a buffer could be absent.
  FILE_CLOSE(71);

  state_ = TIMPORT_STATE{};
  EXPECT_EQ(import(test::TempDir::read(path), "P1|Q"), (std::vector<int32_t>{4})) << test::TempDir::read(path);
  const auto r = import_records(out_);
  ASSERT_EQ(r.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(r[i].date, d[i]) << i;
  EXPECT_EQ(r[0].value, MISSING_VALUE);  // written as -9999.9990
  EXPECT_EQ(r[1].value, 1.234f);
  EXPECT_EQ(r[2].value, -0.5f);
  EXPECT_EQ(r[3].value, 12345.678f);
  const BININFO back = header_info();
  EXPECT_EQ(back.ExchangeId.view(), "P1|Q");
  EXPECT_EQ(back.Unit.view(), "m3/s");
  // The name holds an "&" and two umlauts, so it comes back equal only if the export's escaping
  // and encoding are exactly undone by the import.
  EXPECT_EQ(back.Station.view(), info.Station.view());
  EXPECT_EQ(back.Interpretation.view(), "SUMDT");
  EXPECT_EQ(back.TimeStepMin, 60);
  EXPECT_EQ(back.ErrorValue, MISSING_VALUE);
}

}  // namespace
}  // namespace qx
