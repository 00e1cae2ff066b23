/*
 * Checks the conversion of text result files to binary ones, the header written for a single
 * series, and the opening of binary files by record length. Helper functions build small text
 * files in memory; a test writes them to its temporary directory, runs the conversion and takes
 * the output apart record by record. A binary record is an 8-byte date followed by 4-byte values,
 * and record 1 is a header, so data row n sits in record n + 1. The tests share two unit numbers,
 * so units have to be closed again after use.
 */
#include "support/test_paths.h"
#include "timeseries/result_convert.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/domain_catalogue.h"
#include "core/file_units.h"
#include "core/result_codes.h"
#include "core/unit_table.h"
#include "support/fresh_job.h"
#include "support/temp_dir.h"
#include "timeseries/bin_info.h"
#include "timeseries/date_text.h"
#include "timeseries/result_reader.h"

namespace qx {
namespace {

constexpr int32_t IN = 61, OUT = 62;

// v may have at most 15 characters: the subtraction is unsigned and would wrap for a longer one.
std::string cell(std::string_view v) { return ";" + std::string(15 - v.size(), ' ') + std::string(v); }

// Three leading lines (kind, headings, units) come before the rows, and each row brings its own
// separators. Without final_newline the last row ends at the end of the file.
std::string text_file(int columns, const std::vector<std::string>& rows, bool final_newline = true) {
  std::string s = "*WEL;14.12.2026 20:30:15\n;      Datum_Zeit";
  for (int c = 0; c < columns; ++c) s += cell("K00" + std::to_string(c) + "_QQQ");
  s += "\n;               -";
  for (int c = 0; c < columns; ++c) s += cell("m3/s");
  s += "\n";
  for (size_t i = 0; i < rows.size(); ++i) s += rows[i] + (i + 1 < rows.size() || final_newline ? "\n" : "");
  return s;
}

// The buffer holds exactly 16 characters and the terminator. The day is not checked, so day 32
// gives a well-formed cell with an impossible date.
std::string date_cell(int day, int hour) {
  char t[17];
  std::snprintf(t, sizeof t, "%02d.01.2021 %02d:00", day, hour);
  return std::string(";") + t;
}

// Record r (from 1) of a binary file of record length recl.
std::string record(const std::string& bytes, size_t recl, size_t r) { return bytes.substr((r - 1) * recl, recl); }

double date_of(const std::string& rec) {
  double d;
  std::memcpy(&d, rec.data(), 8);
  return d;
}
// i counts from 0: value 2 starts at byte 8 + 4 * 2 = 16, the last four bytes of a 20-byte record.
float value_of(const std::string& rec, size_t i) {
  float v;
  std::memcpy(&v, rec.data() + 8 + 4 * i, 4);
  return v;
}

class ResultConvert : public test::FreshJobTest {
 protected:
  test::TempDir dir;
};

TEST_F(ResultConvert, TextToBinaryRecordsHeaderAndCells) {
  std::vector<std::string> rows;
  for (int i = 0; i < 100; ++i)
    rows.push_back(date_cell(1 + i / 24, i % 24) + cell(std::to_string(i) + ".5") + cell("12") +
                   cell(i == 7 ? "***************" : "-1.25"));
  // This comment row and the row dated 32 January below must both vanish, so 102 rows give a
  // result of 100.
  rows.insert(rows.begin() + 10, "#01.01.2021 09:30" + cell("1.0") + cell("1.0") + cell("1.0"));
  rows.insert(rows.begin() + 20, date_cell(32, 0) + cell("1.0") + cell("1.0") + cell("1.0"));
  const std::string in = dir.write("T.WEL", text_file(3, rows, false));
  const std::string out = dir.file("T.WBL");
  // An output file that already exists is replaced when the conversion succeeds.
  dir.write("T.WBL", "old");
  ASSERT_EQ(WEL_TEXT2BIN(IN, in, OUT, out), 100);
  EXPECT_FALSE(unit_is_connected(IN));
  EXPECT_FALSE(unit_is_connected(OUT));
  const std::string bytes = test::TempDir::read(out);
  // 20 = 8 + 3 * 4 bytes per record, and 101 = the header + 100 rows.
  ASSERT_EQ(bytes.size(), 20u * 101);  // no record twice at the end
  // The byte F7 is followed by the record length, low byte first: 20 is 14 00 00. The explicit
  // length 4 keeps the zero bytes in the expected string.
  EXPECT_EQ(bytes.substr(0, 4), std::string("\xF7\x14\x00\x00", 4));
  EXPECT_EQ(record(bytes, 20, 1).substr(4), std::string(16, '\0'));
  // Loop index i lands in record i + 2, so record 9 holds i = 7, the row with the asterisks, and
  // record 101 holds i = 99.
  const std::string r2 = record(bytes, 20, 2), r9 = record(bytes, 20, 9), last = record(bytes, 20, 101);
  EXPECT_EQ(date_of(r2), DATE_JOIN(2021, 1, 1, 0, 0));
  EXPECT_EQ(value_of(r2, 0), 0.5f);
  EXPECT_EQ(value_of(r2, 1), 12.0f);  // no implied decimals
  EXPECT_EQ(value_of(r2, 2), -1.25f);
  EXPECT_FLOAT_EQ(value_of(r9, 2), -9999.999f);  // overflowed cell
  // i = 99 gives day 1 + 99 / 24 = 5 and hour 99 % 24 = 3.
  EXPECT_EQ(date_of(last), DATE_JOIN(2021, 1, 5, 3, 0));
  EXPECT_EQ(value_of(last, 0), 99.5f);

  // Read back through the binary reader with a description.
  dir.write("T.WELINFO", "[SETTINGS]\nAnzahlElemente=3\nDatentyp=2\n[Elemente]\nK000_QQQ;;;m3/s;0\n"
                         "K001_QQQ;;;m3/s;1\nK002_QQQ;;;m3/s;2\n");
  std::vector<DATE_VALUE> d(100);
  std::vector<float> v(100);
  ASSERT_EQ(WEL_READSERIES(IN, out, "K000_QQQ", 1, 100, 100, d, v), 100);
  EXPECT_EQ(v[99], 99.5f);
  // A description that lists two of the three columns: two columns.
  dir.write("T.WELINFO", "[SETTINGS]\nAnzahlElemente=2\n[Elemente]\nK000_QQQ;;;m3/s;0\nK001_QQQ;;;m3/s;1\n");
  ASSERT_EQ(WEL_TEXT2BIN(IN, in, OUT, out), 100);
  // The description beside the input sets the column count: 8 + 2 * 4 = 16 bytes, with the number
  // of records unchanged.
  EXPECT_EQ(std::filesystem::file_size(out), 16u * 101);
}

TEST_F(ResultConvert, PartsAndFailures) {
  const std::string in = dir.write("P.WEL", text_file(1, {date_cell(1, 0) + cell("1.0"), date_cell(1, 1) + cell("2.0")}));
  dir.write("P.WEL1", text_file(1, {date_cell(1, 2) + cell("3.0")}));
  const std::string out = dir.file("P.WBL");
  ASSERT_EQ(WEL_TEXT2BIN(IN, in, OUT, out), 3);
  const std::string bytes = test::TempDir::read(out);
  // Four records of 8 + 4 bytes: the header, two rows of P.WEL and one of P.WEL1. The leading
  // lines of the part add no record.
  ASSERT_EQ(bytes.size(), 12u * 4);
  EXPECT_EQ(date_of(record(bytes, 12, 4)), DATE_JOIN(2021, 1, 1, 2, 0));
  EXPECT_EQ(value_of(record(bytes, 12, 4), 0), 3.0f);

  // The contents get one step further each time: nothing to read, an unknown first line, no
  // heading, and a heading without a dated row.
  struct Case {
    std::string content;
    int32_t rc;
  } cases[] = {
      {"", FILE_RC_SEARCH_READ},
      {"*XYZ\n", FILE_RC_BAD_ARGUMENT},
      {"*WEL;x\n;01.01.2021 00:00;            1.0\n", WEL_RC_NO_HEADING},
      {text_file(1, {"# none"}), FILE_RC_WRITE_FAILED},
  };
  for (const Case& c : cases) {
    const std::string f = dir.write("F.WEL", c.content);
    // Written anew for each case, so that the check below shows that this very run left it alone.
    dir.write("F.WBL", "keep");
    EXPECT_EQ(WEL_TEXT2BIN(IN, f, OUT, dir.file("F.WBL")), c.rc) << c.content;
    EXPECT_EQ(test::TempDir::read(dir.file("F.WBL")), "keep");  // the old output stays
    EXPECT_FALSE(std::filesystem::exists(dir.file("F.WBL.new$")));
    EXPECT_FALSE(unit_is_connected(IN));
  }
  EXPECT_EQ(WEL_TEXT2BIN(IN, dir.file("none.WEL"), OUT, out), FILE_RC_CANNOT_OPEN);
  EXPECT_EQ(WEL_TEXT2BIN(IN, out, OUT, dir.file("x.WBL")), FILE_RC_CANNOT_OPEN);  // a binary input
  // A third unit holds the output, so IN and OUT are both free and the failure can only come from
  // the file itself.
  ASSERT_EQ(FILE_OPEN_TEXT(OUT + 1, out, 1), 1);
  EXPECT_EQ(WEL_TEXT2BIN(IN, in, OUT, out), FILE_RC_WRITE_FAILED);  // the output in use
  FILE_CLOSE(OUT + 1);
}

TEST_F(ResultConvert, HeaderSidecarOfOneColumn) {
  ASSERT_TRUE(DOMAIN_READ(std::string(QX_SOURCE_DIR) + "/data/OrvelDomain.ini"));
  // There are no data rows, so the dates, unit and station expected below come from the
  // description.
  const std::string wel = dir.write("R.WEL", text_file(1, {}));
  dir.write("R.WELINFO", "[SETTINGS]\nDatumVon=01.01.2020 00:00\nDatumBis=31.12.2020 23:00\n"
                         "ZeitschrittMinute=   60\nAnzahlElemente=2\n[Elemente]\n"
                         "T001|VOL;Speicherinhalt;Talsperre Nord;Tsd.m3;     0\n"
                         "P001_NIE;Niederschlag;Station Ost;mm;     1\n");
  const std::string series = dir.file("T001.bin");
  ASSERT_EQ(WEL_CONVERT(IN, wel, OUT, series, "T001|VOL", std::nullopt, std::nullopt, -1.5f, 7.25f), 1);
  BININFO h;
  ASSERT_EQ(BININFO_READ(OUT, series, h), 1);
  EXPECT_EQ(h.StartDate.view(), "01.01.2020 00:00:00");
  EXPECT_EQ(h.EndDate.view(), "31.12.2020 23:00:00");
  EXPECT_EQ(h.TimeStepMin, 60);
  EXPECT_EQ(h.ExchangeId.view(), "T001|VOL");
  EXPECT_EQ(h.Interpretation.view(), "INTERPOL");
  // Joined from item 3 of the list line, the key up to its separator, and item 2.
  EXPECT_EQ(h.Description.view(), "Talsperre Nord, T001, Speicherinhalt");
  EXPECT_EQ(h.Unit.view(), "Tsd.m3");
  EXPECT_EQ(h.Key.view(), "T001|VOL");
  EXPECT_EQ(h.Origin.view(), "SIM");
  EXPECT_EQ(h.Station.view(), "Talsperre Nord");
  EXPECT_EQ(h.TimeSeriesType.view(), "VOL");
  EXPECT_EQ(h.Systemzustand.view(), "VOL");
  EXPECT_EQ(h.Min, -1.5f);
  EXPECT_EQ(h.Max, 7.25f);
  EXPECT_FLOAT_EQ(h.ErrorValue, -9999.999f);

  // The next series starts from the defaults: no minimum, maximum or station
  // of the one before.
  ASSERT_EQ(WEL_CONVERT(IN, wel, OUT, dir.file("P001.bin"), "P001_NIE"), 1);
  ASSERT_EQ(BININFO_READ(OUT, dir.file("P001.bin"), h), 1);
  // This key is split at "_" where the first one had "|".
  EXPECT_EQ(h.Interpretation.view(), "SUMDT");
  EXPECT_EQ(h.Station.view(), "Station Ost");
  EXPECT_EQ(h.Min, 0.0f);
  EXPECT_EQ(h.Max, 0.0f);

  // A key without a separator; a result file without description.
  ASSERT_EQ(WEL_CONVERT(IN, dir.file("none.WEL"), OUT, dir.file("X.bin"), "T001"), 1);
  ASSERT_EQ(BININFO_READ(OUT, dir.file("X.bin"), h), 1);
  // none.WEL was never written, yet the call succeeds. Both halves of the identifier fall back to
  // fixed texts, while Key keeps the name as given.
  EXPECT_EQ(h.ExchangeId.view(), "no valid element|no valid systemstate");
  EXPECT_EQ(h.Key.view(), "T001");
  EXPECT_EQ(h.Description.view(), ", no valid element,");
  EXPECT_FALSE(unit_is_connected(IN));
}

TEST_F(ResultConvert, OpenDirectCountsByTheRecordLength) {
  // All bytes are zero, so the count can only come from the size: 72 / 12 = 6 records, less the
  // header = 5.
  const std::string f = dir.write("O.WBL", std::string(12 * 6, '\0'));
  BinDirect desc;
  desc.columns = 1;
  ASSERT_EQ(BIN_OPENDIRECT(OUT, true, false, desc, 1.0, 2.0, f), 1);
  EXPECT_EQ(desc.count, 5);
  EXPECT_EQ(desc.first_date, 1.0);
  EXPECT_EQ(desc.last_date, 2.0);
  EXPECT_TRUE(unit_is_connected(OUT));
  // With the first flag false a connected unit is refused; with it true, as in the next call, the
  // open unit is accepted.
  EXPECT_EQ(BIN_OPENDIRECT(OUT, false, false, desc, 1.0, 2.0, f), FILE_RC_ALREADY_OPEN);
  ASSERT_EQ(BIN_OPENDIRECT(OUT, true, true, desc, 1.0, 2.0, f), 1);  // open: not deleted
  EXPECT_EQ(desc.count, 5);
  FILE_CLOSE(OUT);
  // Three columns: records of 20 bytes.
  dir.write("O3.WBL", std::string(20 * 4, '\0'));
  desc.columns = 3;
  ASSERT_EQ(BIN_OPENDIRECT(OUT, true, false, desc, 0, 0, dir.file("O3.WBL")), 1);
  // 80 / 20 - 1 = 3. The column count must be set before the call, because the record length
  // follows from it.
  EXPECT_EQ(desc.count, 3);
  FILE_CLOSE(OUT);
  // Deleted first: a new file with only its header.
  ASSERT_EQ(BIN_OPENDIRECT(OUT, true, true, desc, 0, 0, dir.file("O3.WBL")), 1);
  EXPECT_EQ(desc.count, FILE_RC_NO_DATA);
  FILE_CLOSE(OUT);
  EXPECT_EQ(std::filesystem::file_size(dir.file("O3.WBL")), 20u);
  ASSERT_EQ(BIN_OPENDIRECT(OUT, false, false, desc, 0, 0, dir.file("N.WBL")), 1);
  // A new file counts 0 here, but the call above with both flags true reported FILE_RC_NO_DATA, so
  // a caller has to expect either for a file without rows.
  EXPECT_EQ(desc.count, 0);
  FILE_CLOSE(OUT);
  EXPECT_EQ(BIN_OPENDIRECT(OUT, false, false, desc, 0, 0, dir.file("no/such/dir/N.WBL")), FILE_RC_CANNOT_OPEN);
}

}  // namespace
}  // namespace qx
