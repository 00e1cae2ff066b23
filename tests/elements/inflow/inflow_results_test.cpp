// The inflow element's result series, state-vector entry, state block with
// its read-back, and parameter updates with their log entries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/cp1252.h"
#include "core/domain_catalogue.h"
#include "core/file_units.h"
#include "elements/inflow/inflow_fixture.h"
#include "network/state_vector.h"
#include "network/system_state_file.h"
#include "support/catalogue_text.h"
#include "support/text_lines.h"

namespace {

using namespace qx;
using qx::test::ein_table;
using qx::test::InflowTest;
using qx::test::TempDir;

// Predicates handed to run_context as result_selected. select_1ab picks the element's own series
// and select_other another key of the same kind, so a test can switch the series off without
// touching the element.
bool select_1ab(std::string_view kind, std::string_view key) { return kind == "EIN" && key == "1AB"; }
bool select_other(std::string_view kind, std::string_view key) { return kind == "EIN" && key == "1ZU"; }

class InflowResults : public InflowTest {
 protected:
  void TearDown() override {
    // SeriesAndStateVector never opens the unit, while StateBlocksAndTheirReadBack leaves it open
    // at its end, so it is closed here before the base class tears down the rest.
    FILE_CLOSE(kStateUnit);
    InflowTest::TearDown();
  }
  // E001 with two substances and E002 without, stepped once: 2 and 3 m3/s.
  void two_elements() {
    // Two key lines make n = 2; the substance lines do not count as elements. With factor 100 and
    // neither cycle nor series, the mean values 2 and 3 pass through the step unchanged.
    ein_file(ein_table("1.2", {"E001|1|2|0|0|0|0|100| | | |1", " |1|0.5|0|0|0|0|100|NO3 |C| |1",
                               " |1|0.25|0|0|0|0|100|NO3 |C| |1", "E002|1|3|0|0|0|0|100| | | |1"}),
             2);
    ASSERT_TRUE(read("E001"));
    ASSERT_TRUE(read("E002"));
    ASSERT_TRUE(EIN_START(1));
    ASSERT_TRUE(EIN_START(2));
    step(1);
    step(2);
  }
  // Writes both blocks in slot order and returns the file's lines. EIN_STATE_WRITE also ends the
  // step: the current discharge QEIN[0] is copied to QEIN[1], so a call changes the records as
  // well as the file. The unit is closed before the file is read back.
  std::vector<std::string> write_blocks() {
    const std::string path = dir_.write("state.abz", "");
    STATE_MODE_WRITE();
    EXPECT_EQ(STATE_OPEN(kStateUnit, path, 3), 1);
    EXPECT_TRUE(EIN_STATE_WRITE(1, true));
    EXPECT_TRUE(EIN_STATE_WRITE(2, true));
    FILE_CLOSE(kStateUnit);
    return test::lines_of(TempDir::read(path));
  }
  static constexpr int32_t kStateUnit = 222;
};

TEST_F(InflowResults, SeriesAndStateVector) {
  read_catalogue();
  ASSERT_TRUE(ZUST_ALLOCATE(0));
  two_elements();
  // State slots count from 1, hence the slot - 1 wherever a vector is indexed below.
  const int32_t slot = ZUST_FINDKEY("1AB");
  ASSERT_GE(slot, 1);
  run_context_fill().result_selected = select_1ab;
  EIN_STATEIDX();
  EIN_OUTFLAGS();
  // The "x" filling shows that EIN_OUTPUT also blanks the entries it does not use: one series is
  // named, and names[1] comes back as 15 blanks.
  std::vector<ResultName> names(3, ResultName("x")), units(3, ResultName("x"));
  ASSERT_EQ(EIN_OUTPUT(1, "E001", 3, names, units), 1);
  // Element key and series code are joined by "_" and set right-aligned in 15 characters: 7 blanks
  // and the 8 of "E001_1AB".
  EXPECT_EQ(names[0].full(), "       E001_1AB");
  EXPECT_EQ(units[0].full(), "           m3/s");
  EXPECT_EQ(names[1].full(), std::string(15, ' '));
  // No room for a single name gives -1, to be told apart from the 0 of an element whose series is
  // not selected.
  EXPECT_EQ(EIN_OUTPUT(1, "E001", 0, names, units), -1);
  EXPECT_EQ(EIN_NOUTVALUES(1), 1);
  std::vector<float> values(150, -1.0f);
  ASSERT_EQ(EIN_OUTVALUES(2, values), 1);
  EXPECT_EQ(values[0], 3.0f);
  EXPECT_EQ(EIN_NSTATE(1), 1);
  std::vector<StateName> codes(150, StateName("xxx"));
  ASSERT_EQ(EIN_STATENAMES(1, codes), 1);
  EXPECT_EQ(codes[static_cast<size_t>(slot - 1)].view(), "1AB");
  std::fill(values.begin(), values.end(), -1.0f);
  ASSERT_EQ(EIN_STATEVALUES(1, values), 1);
  EXPECT_EQ(values[static_cast<size_t>(slot - 1)], 2.0f);
  EXPECT_EQ(EIN_KEYSLOT("1AB"), slot);
  EXPECT_EQ(EIN_KEYSLOT("2AB"), 0);

  // Not selected: no series, but the state vector is filled.
  run_context_fill().result_selected = select_other;
  // The changed selection is taken over by working out the flags again.
  EIN_OUTFLAGS();
  EXPECT_EQ(EIN_NOUTVALUES(1), 0);
  EXPECT_EQ(EIN_OUTPUT(1, "E001", 3, names, units), 0);
  EXPECT_EQ(names[0].full(), std::string(15, ' '));
  EXPECT_EQ(EIN_OUTVALUES(1, values), 0);
  std::fill(values.begin(), values.end(), -1.0f);
  EXPECT_EQ(EIN_STATEVALUES(1, values), 1);
  EXPECT_EQ(values[static_cast<size_t>(slot - 1)], 2.0f);
}

TEST_F(InflowResults, WithoutTheCodeInTheStateTable) {
  // This state table has VOL and 2AB but no 1AB, so the element gets no state slot. The series is
  // then missing too, although select_1ab accepts it.
  ASSERT_TRUE(DOMAIN_READ(dir_.write("OrvelDomain.ini",
                                     test::catalogue_with_states({test::state_row(1, "VOL"), test::state_row(2, "2AB")}))));
  ASSERT_TRUE(ZUST_ALLOCATE(0));
  two_elements();
  run_context_fill().result_selected = select_1ab;
  EIN_STATEIDX();
  EIN_OUTFLAGS();
  EXPECT_EQ(EIN_NSTATE(1), 0);
  EXPECT_EQ(EIN_NOUTVALUES(1), 0);
  std::vector<float> values(150, -1.0f);
  EXPECT_EQ(EIN_STATEVALUES(1, values), 0);
  EXPECT_EQ(values[0], -1.0f);
  // The block is written all the same.
  EXPECT_EQ(write_blocks().front(), "[E001]");
}

TEST_F(InflowResults, StateBlocksAndTheirReadBack) {
  two_elements();
  EXPECT_EQ(rec(1).QEIN[1], 0.0f);
  const std::vector<std::string> lines = write_blocks();
  // The end of the step comes first: both values of a line are the step's
  // (ES20.13 behind one blank); the substances were not computed (quality
  // off), so their lines hold 0.
  const std::string two = "  2.0000000000000E+00";
  // The number has 19 characters, so a field of 20 pads one blank; with the separating blank, two
  // lead each value.
  const std::string three = "  3.0000000000000E+00";
  const std::string zero = "  0.0000000000000E+00";
  EXPECT_EQ(lines, (std::vector<std::string>{"[E001]", "Qein             " + two + two,
                                             "Stoff            " + zero + zero, "Stoff            " + zero + zero,
                                             "[E002]", "Qein             " + three + three}));
  EXPECT_EQ(rec(1).QEIN[1], 2.0f);

  // Read back into a fresh module.
  inflow_reset();
  two_elements();
  // Values found neither in the file nor after a step, so that the 2 and 0 expected below can have
  // come only from the read-back.
  rec(1).QEIN = {9.0f, 9.0f};
  rec(1).PTRSTOFF[0].R4STOFF = {9.0f, 9.0f};
  STATE_MODE_READ();
  ASSERT_EQ(STATE_OPEN(kStateUnit, dir_.file("state.abz"), 1), 1);
  // The blocks are read one after the other, in the order in which write_blocks wrote them.
  EXPECT_TRUE(EIN_STATE_READ(1));
  EXPECT_TRUE(EIN_STATE_READ(2));
  EXPECT_EQ(rec(1).QEIN, (std::array<float, 2>{2.0f, 2.0f}));
  EXPECT_EQ(rec(1).PTRSTOFF[0].R4STOFF, (std::array<float, 2>{0.0f, 0.0f}));
  EXPECT_EQ(rec(2).QEIN, (std::array<float, 2>{3.0f, 3.0f}));
  FILE_CLOSE(kStateUnit);

  // Another element's block: false before any value is read.
  rec(2).QEIN = {7.0f, 7.0f};
  STATE_MODE_READ();
  // Opening again starts at the first block, [E001], which does not match the key of element 2;
  // its discharges keep their 7.
  ASSERT_EQ(STATE_OPEN(kStateUnit, dir_.file("state.abz"), 1), 1);
  EXPECT_FALSE(EIN_STATE_READ(2));
  EXPECT_EQ(rec(2).QEIN, (std::array<float, 2>{7.0f, 7.0f}));
}

TEST_F(InflowResults, Updates) {
  two_elements();
  // The scale arrives in percent and is stored as a fraction, 80 to 0.8.
  EXPECT_EQ(EIN_UPDATE(1, "ZRE_SKAL", 80.0), 0);
  EXPECT_FLOAT_EQ(rec(1).FAKTOR, 0.8f);
  // Trailing blanks of the name do not matter.
  EXPECT_EQ(EIN_UPDATE(1, "QMITTEL  ", 4.5), 0);
  EXPECT_EQ(rec(1).QM, 4.5f);
  EXPECT_EQ(EIN_UPDATE(1, "IsOUTPUTMCS", 1.0), 0);
  // An unmatched name also returns 0, so the return value does not tell whether anything was
  // changed.
  EXPECT_EQ(EIN_UPDATE(1, "qmittel", 9.0), 0);  // the case counts
  EXPECT_EQ(rec(1).QM, 4.5f);
  const std::vector<std::string> log = log_entries();
  // Four updates leave two entries: IsOUTPUTMCS and the lower-case name are not logged.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_NE(log[0].find(" ---Update - E001 - Faktor Zeitreihe: aktualisiert zu > " + std::string(9, ' ') +
                        "80.000 [%]"),
            std::string::npos)
      << log[0];
  EXPECT_NE(log[0].find("PROGRESS"), std::string::npos);
  // The value is right-aligned in 15 characters, 10 blanks before "4.500" as 9 before "80.000".
  // \xB3 is the raised 3 as a single CP1252 byte; the "/" after it ends the escape.
  const std::string qm = " ---Update - E001 - mittlere Abgabe Q: aktualisiert zu > " + std::string(10, ' ') +
                         "4.500 [m\xB3/s]";
  // Without this guard a shorter entry would make the subtraction below wrap round and substr
  // throw.
  ASSERT_GE(log[1].size(), qm.size());
  EXPECT_EQ(log[1].substr(log[1].size() - qm.size()), qm);
}

}  // namespace

namespace {

using namespace qx;

class InflowAccess : public qx::test::InflowTest {};

TEST_F(InflowAccess, ForecastTableAndLookUps) {
  ein_file(qx::test::ein_table("1.2", {"E001|1|2|0|0|0|0|100| | | |1", "E002|1|3|0|0|0|0|100| | | |1"}), 2);
  ASSERT_TRUE(read("E001"));
  ASSERT_TRUE(read("E002"));
  // Before the table exists nothing is stored.
  const std::vector<float> values = {1.0f, 5.0f, -2.0f};
  EXPECT_FALSE(EIN_SETPROGVALUES(1, 3, values));
  ASSERT_EQ(EIN_PROG_ALLOCATE(3), 1);
  ASSERT_TRUE(EIN_SETPROGVALUES(2, 3, values));
  EXPECT_EQ(rec(2).NPROG, 3);
  // The largest of 1, 5 and -2, kept when the values are stored.
  EXPECT_EQ(EIN_GETQMAX(2), 5.0f);
  const std::vector<float> negative = {-1.0f};
  ASSERT_TRUE(EIN_SETPROGVALUES(1, 1, negative));
  EXPECT_EQ(EIN_GETQMAX(1), 0.0f);  // the largest of 0 and the values
  const std::vector<float> many(7201, 1.0f);
  EXPECT_FALSE(EIN_SETPROGVALUES(1, 7201, many));
  EXPECT_EQ(EIN_PROG_ALLOCATE(7201), 0);
  EIN_SETQMAX(1, 4.0f);
  EXPECT_EQ(EIN_GETQMAX(1), 4.0f);

  EXPECT_EQ(EIN_GETKEY(2).view(), "E002");
  // A slot without an element gives a key of four blanks, not an error.
  EXPECT_EQ(EIN_GETKEY(3).full(), "    ");
  EXPECT_EQ(EIN_FIND("E002"), 2);
  EXPECT_EQ(EIN_FIND("E009"), 0);
  EXPECT_TRUE(EIN_EXISTS("E001"));
  EXPECT_EQ(EIN_GETBYKEY("E002"), EIN_GET(2));
  EXPECT_EQ(EIN_GETBYKEY("E009"), nullptr);
  EXPECT_EQ(EIN_GETDATEIID(1), 0);
  // No mean value is handed over, yet QM goes from the 2 of the file to 1. The factor is taken as
  // a fraction here, unlike the percent of EIN_UPDATE.
  EIN_SETPARAMS(1, 2, 3, 7, 0.5f);
  EXPECT_EQ(rec(1).QM, 1.0f);
  EXPECT_EQ(rec(1).DATEIID, 7);
  EXPECT_EQ(rec(1).FAKTOR, 0.5f);
  EIN_SETQ(1, 6.0f);
  EXPECT_EQ(EIN_GETQ(1, 1), 6.0f);
  // This is not the layout of the file read, which is 1.2 here.
  EXPECT_EQ(EIN_VERSION(), 1.1f);

  // The release empties the module.
  EIN_FREE();
  // Record pointers obtained earlier must not be used after the release.
  EXPECT_EQ(EIN_GET(1), nullptr);
  EXPECT_EQ(inflow_state().nrec, 0);
  EXPECT_TRUE(inflow_state().EIN_DATASET.empty());
  EXPECT_FALSE(inflow_state().prog_allocated);
}

}  // namespace
