// The catchment reader's checks, corrections and links.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "elements/catchment/catchment_fixture.h"

namespace {

using namespace qx;
using qx::test::CatchmentTest;
using qx::test::EzgText;

// Writes a catchment record as text, runs the reader over it and compares the error and warning
// numbers, the log and the stored entry with the expected ones. The tests start from the default
// EzgText, which reads without a message, and change just the fields under test. Table tests call
// SetUp and TearDown by hand around a case, so that messages and entries of one case do not reach
// the next. The framework calls both once more around the whole test, so the fixture has to stand
// repeated calls.
class CatchmentRead : public CatchmentTest {
 protected:
  // Reads one record; its result.
  bool read_one(const EzgText& t) {
    // The file holds this single record, so an accepted one becomes entry 1, the index the tests
    // ask EZG_GET for.
    setup_file({t.line()});
    return read();
  }
  bool has(const std::vector<int>& v, int n) { return std::find(v.begin(), v.end(), n) != v.end(); }
};

TEST_F(CatchmentRead, ValidRecordCreatesTheEntryWithoutMessages) {
  ASSERT_TRUE(read_one(EzgText{}));
  EXPECT_NE(EZG_GET(1), nullptr);
  EXPECT_TRUE(errors().empty());
  EXPECT_TRUE(warnings().empty());
  EXPECT_FALSE(warning_);
}

TEST_F(CatchmentRead, ErrorsOfOneRecord) {
  // Starts from a fresh default text on every call, so a change made for one case cannot leak into
  // another.
  const auto t = [](auto change) {
    EzgText x;
    change(x);
    return x;
  };
  const struct {
    const char* name;
    EzgText text;
    // Compared as a whole list, so order and repeats count: area 0 and flow length 0 in one record
    // give 201 twice. The reader therefore has to go on checking after its first error.
    std::vector<int> want;
  } cases[] = {
      {"mode 4 alone", t([](EzgText& x) { x.mode = "4"; }), {200}},
      {"mode 3 without soil files", t([](EzgText& x) { x.mode = "3"; }), {157, 157, 157}},
      {"area and flow length", t([](EzgText& x) { x.area = "0"; x.lg = "0"; }), {201, 201}},
      {"elevations", t([](EzgText& x) { x.hmin = "130"; }), {202}},
      {"sealed share", t([](EzgText& x) { x.vg = "99.999"; x.beta1 = "0"; x.beta2 = "0"; }), {203}},
      {"depression depth", t([](EzgText& x) { x.muld = "-1"; }), {201}},
      {"runoff coefficient", t([](EzgText& x) { x.psi = "1.5"; }), {210}},
      {"curve number", t([](EzgText& x) { x.mode = "2"; x.cnii = "0"; x.vorregen = "-1"; }), {211, 235}},
      {"given constants not positive", t([](EzgText& x) { x.ksp_empiric = "n"; x.kobfl = {"0", "-1", "2"}; }), {220, 220}},
      {"exponent under the loss switch", t([](EzgText& x) { x.scs = "J"; x.kexpo = "-1"; }), {236}},
      {"mode 3 constants", t([](EzgText& x) { x.mode = "3"; x.kint = "0"; x.kbas = "0"; }), {157, 157, 157, 221, 222}},
      // A negative constant makes its cascade grow without bound.
      {"negative surface constant", t([](EzgText& x) { x.ksp_empiric = "X"; x.kobfl = {"1", "-1", "0"}; }), {220}},
      {"negative soil-model constants", t([](EzgText& x) { x.mode = "2"; x.withsoil = "1"; x.kint = "-1"; x.kbas = "-1"; }), {221, 222}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    EXPECT_FALSE(read_one(c.text));
    EXPECT_EQ(errors(), c.want);
    EXPECT_EQ(EZG_GET(1), nullptr);  // all messages, no entry
    TearDown();
  }
}

TEST_F(CatchmentRead, ModeThreeNamesTheMissingFilesInOrder) {
  EzgText t;
  t.mode = "3";
  EXPECT_FALSE(read_one(t));
  const std::string text = error_text();
  const size_t boa = text.find("BOA"), bod = text.find("BOD"), efl = text.find("EFL");
  // These checks must come before the comparisons: npos is the largest size_t, so a missing EFL
  // would still satisfy bod < efl.
  ASSERT_NE(boa, std::string::npos);
  ASSERT_NE(bod, std::string::npos);
  ASSERT_NE(efl, std::string::npos);
  EXPECT_LT(boa, bod);
  EXPECT_LT(bod, efl);
}

// Zero is the boundary of the sign checks. With ksp_empiric "X" a surface constant of 0 passes and
// -1 is refused, while "n" refuses both, as the error table above shows.
TEST_F(CatchmentRead, ZeroConstantsStayAllowed) {
  EzgText t;
  t.ksp_empiric = "X";
  t.kobfl = {"0", "0", "0"};
  t.mode = "2";
  t.withsoil = "1";
  t.kint = "0";
  t.kbas = "0";
  EXPECT_TRUE(read_one(t));
  EXPECT_TRUE(errors().empty());
}

TEST_F(CatchmentRead, NegativeDeepConstantsAreRefusedWhereTheirCascadesRun) {
  const struct {
    const char* mode;
    const char* withsoil;
    const char* kint2;
    const char* kbas2;
    const char* field;  // nullptr: accepted
  } cases[] = {
      {"2", "1", "0", "-1", "kBAS2"},
      {"2", "1", "-2", "0", "kINT2"},
      {"1", "0", "-2", "-1", nullptr},  // neither cascade runs under mode 1
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kint2);
    SetUp();
    EzgText t;
    t.mode = c.mode;
    t.withsoil = c.withsoil;
    t.kint2 = c.kint2;
    t.kbas2 = c.kbas2;
    EXPECT_EQ(read_one(t), c.field == nullptr);
    // A refused deep constant leaves the numbered error list empty. The refusal shows in the
    // result of the read and in the log, which is why the log is searched next.
    EXPECT_TRUE(errors().empty());
    // One entry has to carry everything: the ERROR prefix, the field, the file and the catchment
    // key. Testing c.field first keeps the accepted case, whose field is null, from reaching find.
    bool logged = false;
    for (const std::string& e : log_entries())
      if (e.rfind("ERROR", 0) == 0 && c.field && e.find(c.field) != std::string::npos &&
          e.find("Sys.EZG") != std::string::npos && e.find("E001") != std::string::npos)
        logged = true;
    EXPECT_EQ(logged, c.field != nullptr);
    TearDown();
  }
}

TEST_F(CatchmentRead, ReceiversOfTheComponents) {
  const struct {
    std::vector<std::string> receivers;
    std::array<int32_t, 7> iqab;
    int32_t nqab;
    // Two empty receivers in one record still give a single 203, and so does groundwater named for
    // component 3. The affected components fall back to index 1.
    std::vector<int> warnings;
    int gw;  // component (1-based) sent to groundwater, 0 none
  } cases[] = {
      {{"OUT2", "OUT1", "OUT1", "OUT1", "OUT1", "OUT1"}, {2, 1, 1, 1, 1, 1, 1}, 1, {}, 0},
      {{"OUT1", "", "OUT1", "OUT1", "", "OUT1"}, {1, 1, 1, 1, 1, 1, 1}, 0, {203}, 0},
      {{"OUT1", "OUT1", "OUT1", "OUT1", "OUT1", "G001"}, {1, 1, 1, 1, 1, 4, 1}, 0, {}, 6},
      {{"OUT1", "OUT1", "G001", "OUT1", "OUT1", "OUT1"}, {1, 1, 1, 1, 1, 1, 1}, 0, {203}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.receivers[0] + c.receivers[1] + c.receivers[2] + c.receivers[5]);
    SetUp();
    // Stands in for the groundwater lookup: G001 is found at index 4, any other key gives 0. That
    // 4 comes back in IQAB for component 6.
    element_kind_table().grw.FIND = [](std::string_view key) { return key == "G001" ? 4 : 0; };
    EzgText t;
    t.receivers = c.receivers;
    ASSERT_TRUE(read_one(t));
    const EZG_RECORD* e = EZG_GET(1);
    EXPECT_EQ(e->IQAB, c.iqab);
    EXPECT_EQ(e->NQAB, c.nqab);
    // k counts from 0 and gw from 1, so gw = 6 expects the flag at k = 5 alone, and gw = 0 expects
    // no flag at all.
    for (size_t k = 0; k < 7; ++k) EXPECT_EQ(e->BGWABLAUF[k], c.gw == static_cast<int>(k + 1)) << k;
    EXPECT_EQ(warnings(), c.warnings);
    EXPECT_EQ(warning_, !c.warnings.empty());
    TearDown();
  }
  // The warning names the component: 2.
  SetUp();
  EzgText t;
  t.receivers = {"OUT1", "", "OUT1", "OUT1", "OUT1", "OUT1"};
  ASSERT_TRUE(read_one(t));
  // The warning file is read back from disk below, so its buffered text has to be written out
  // first.
  unit_flush_file(wrn_);
  const std::string w = qx::test::TempDir::read(wrn_);
  EXPECT_NE(w.find("       2"), std::string::npos) << w;
}

TEST_F(CatchmentRead, SharesAreCorrectedWithAWarning) {
  const struct {
    const char* beta1;
    const char* beta2;
    float want;
  } cases[] = {{"0.5", "0.3", 0.2f}, {"0.8", "0.1", 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.beta1);
    SetUp();
    EzgText t;
    t.vg = "30";
    t.ksp_empiric = "N";
    t.beta1 = c.beta1;
    t.beta2 = c.beta2;
    ASSERT_TRUE(read_one(t));
    EXPECT_NEAR(EZG_GET(1)->BETA[2], c.want, 1e-6);
    EXPECT_EQ(warnings(), std::vector<int>{206});
    TearDown();
  }
}

TEST_F(CatchmentRead, CorrectedFactorsWarn) {
  EzgText t;
  t.scale = "0";
  t.cwr = "1.5";
  t.qbasis = "-1";
  ASSERT_TRUE(read_one(t));
  // The order of the warnings is checked too. The record is still accepted, with neutral values in
  // place of the bad ones: scale 0 is stored as 1, cwr 1.5 and qbasis -1 as 0.
  EXPECT_EQ(warnings(), (std::vector<int>{205, 207, 200}));
  EXPECT_EQ(EZG_GET(1)->PRECIPFACTOR, 1.0f);
  EXPECT_EQ(EZG_GET(1)->CWRDemand, 0.0f);
  EXPECT_EQ(EZG_GET(1)->QBasis, 0.0f);
}

TEST_F(CatchmentRead, ForecastRunsSkipTheSeriesAndSnowChecks) {
  EzgText t;
  t.snow_option = "2";
  t.zren = "77";  // no such series
  t.temp_option = "1";
  t.tempm = "0";
  for (bool forecast : {true, false}) {
    SCOPED_TRACE(forecast);
    SetUp();
    // Has to be set after SetUp and before the read. The same text is then accepted in a forecast
    // run and refused in any other.
    run_context_fill().forecast_run = forecast;
    EXPECT_EQ(read_one(t), forecast);
    const std::vector<int> e = errors();
    // Searches for single numbers, so further errors of the refused read do not matter. Error 205
    // is unrelated to warning 205: the two lists are kept apart.
    EXPECT_EQ(has(e, 242), !forecast);
    EXPECT_EQ(has(e, 205), !forecast);
    EXPECT_EQ(has(e, 208), !forecast);
    TearDown();
  }
}

TEST_F(CatchmentRead, EvaporationObjectMustExist) {
  // Three evapotranspiration objects were read; the object number is
  // checked against them.
  const struct {
    const char* etpid;
    bool refused;
  } cases[] = {{"0", true}, {"3", false}, {"4", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.etpid);
    SetUp();
    run_context_fill().forecast_run = false;
    run_context_fill().has_hyo = true;
    // Makes 1 to 3 the valid object numbers: 3 is the last one accepted, 0 and 4 lie just outside.
    etp_state().n_created = 3;
    EzgText t;
    t.etp_option = "3";
    t.etpid = c.etpid;
    t.zren = "0";
    // The result is left unused because only the presence of 239 and the absence of 157, the
    // missing-file error, matter here.
    read_one(t);
    const std::vector<int> e = errors();
    EXPECT_EQ(has(e, 239), c.refused);
    EXPECT_FALSE(has(e, 157));
    TearDown();
  }
}

}  // namespace
