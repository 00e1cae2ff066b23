// The state vector of the current element against the shipped domain
// catalogue (97 state variables: "1ZU" at position 1, "QQQ" 6, "VOL" 14,
// "T1Z" 54, "F1Z" 61 with SUBID 1, "C1Z" 72 with SUBID 12) and against small
// catalogues made from it.
#include "network/state_vector.h"

#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "core/domain_catalogue.h"
#include "core/log_file.h"
#include "core/system_states.h"
#include "core/unit_table.h"
#include "support/catalogue_text.h"
#include "support/fresh_job.h"
#include "support/temp_dir.h"

namespace qx {
namespace {

using test::catalogue_with_states;
using test::shipped_catalogue;
using test::state_row;
using test::TempDir;

// The three indices of ZUST_FINDANY.
std::array<int32_t, 3> found(int32_t istd, int32_t ifkt, int32_t isub) { return {istd, ifkt, isub}; }

class StateVector : public test::FreshJobTest {
 protected:
  void SetUp() override {
    FreshJobTest::SetUp();
    LOG_INIT();
    int32_t unit = 46;
    log_name_ = dir_.file("zust.log");
    ASSERT_TRUE(LOG_OPEN(unit, log_name_, "TEST"));
  }
  void read_catalogue(const std::string& text) {
    catalogue_reset();
    ASSERT_TRUE(DOMAIN_READ(dir_.write("OrvelDomain.ini", text)));
  }
  void shipped(int32_t nsubst = 0) {
    read_catalogue(shipped_catalogue());
    ASSERT_TRUE(ZUST_ALLOCATE(nsubst));
  }
  // The texts of the log's ERROR entries.
  std::vector<std::string> errors() {
    unit_flush(46);
    std::vector<std::string> out;
    std::istringstream in(TempDir::read(log_name_));
    for (std::string l; std::getline(in, l);) {
      const size_t p = l.find(";ERROR;");
      if (p != std::string::npos) out.push_back(l.substr(p + 7));
    }
    return out;
  }
  static std::array<float, STATE_VECTOR_SIZE> vector_of(float base) {
    std::array<float, STATE_VECTOR_SIZE> v{};
    for (size_t i = 0; i < v.size(); ++i) v[i] = base + static_cast<float>(i);
    return v;
  }

  TempDir dir_;
  std::string log_name_;
};

// Slots are catalogue positions; option 1 gives a substance state's place
// in its block, any other option the slot; only three characters count.
TEST_F(StateVector, SlotsOfTheShippedCatalogue) {
  shipped();
  const struct {
    const char* key;
    std::optional<int32_t> option;
    int32_t want;
  } cases[] = {
      {"1ZU", {}, 1},
      {"QQQ", {}, 6},
      {"VOL", {}, 14},
      {"VOLUME", {}, 14},
      {"T1Z", {}, 54},
      {"F1Z", {}, 61},
      {"F1Z", 1, 1},
      {"C1Z", 1, 12},
      {"F1Z", 2, 61},
      {"F1Z", 0, 61},
      {"VOL", 1, 0},
      {"XYZ", {}, 0},
      {"vol", {}, 0},
      {"", {}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ZUST_FINDKEY(c.key, c.option), c.want) << c.key;
  const StateVectorState& s = state_vector_state();
  EXPECT_EQ(s.NZUST, 103);  // the catalogue's rows
  EXPECT_EQ(s.slot_1zu, 1);
  EXPECT_EQ(s.slot_t1z, 54);
  EXPECT_EQ(s.slot_vol, 14);
  EXPECT_EQ(s.M_CSTD[95].view(), "VEH");
  EXPECT_EQ(s.M_CSTD[96].view(), "DEL");
  EXPECT_EQ(s.M_CSTD[102].view(), "VER");
  EXPECT_TRUE(s.M_CSTD[103].empty());  // beyond the count: no code
  std::array<float, STATE_VECTOR_SIZE> out{};
  EXPECT_EQ(ZUST_GET(out), 150);
}

// The inflow goes to the slot of "1ZU"; a whole vector replaces it.
TEST_F(StateVector, InflowAndWholeVectorArePublished) {
  shipped();
  const auto v = vector_of(1.0f);  // value of slot i is i
  ZUST_PUT(v);
  ZUST_SETINFLOW(0.5f);
  EXPECT_FLOAT_EQ(ZUST_GETBYKEY("1ZU"), 0.5f);
  EXPECT_FLOAT_EQ(ZUST_GETBYINDEX(1, 0, 0), 0.5f);
  EXPECT_FLOAT_EQ(ZUST_GETBYKEY("VOL"), 14.0f);
  EXPECT_FLOAT_EQ(ZUST_GETBYINDEX(150, 0, 0), 150.0f);
  EXPECT_FLOAT_EQ(ZUST_GETBYKEY("XYZ"), -9999.0f);
  ZUST_PUT(v);
  EXPECT_FLOAT_EQ(ZUST_GETBYKEY("1ZU"), 1.0f);
  std::array<float, STATE_VECTOR_SIZE> out{};
  EXPECT_EQ(ZUST_GET(out), 150);
  EXPECT_EQ(out, v);
  // A shorter vector replaces the rest with 0.
  const std::array<float, 2> two = {7.0f, 8.0f};
  ZUST_PUT(two);
  EXPECT_FLOAT_EQ(ZUST_GETBYINDEX(2, 0, 0), 8.0f);
  EXPECT_FLOAT_EQ(ZUST_GETBYINDEX(3, 0, 0), 0.0f);
  // Indices that address nothing.
  EXPECT_FLOAT_EQ(ZUST_GETBYINDEX(0, 0, 0), 0.0f);
  EXPECT_FLOAT_EQ(ZUST_GETBYINDEX(151, 0, 0), 0.0f);
  EXPECT_FLOAT_EQ(ZUST_GETBYINDEX(-1, 0, 0), 0.0f);
}

// Function keys: a key that is also a state code is the slot for
// ZUST_FINDKEY and the function value for ZUST_FINDANY and ZUST_GETBYKEY;
// for reservoirs and basins a function key is valid whatever the catalogue
// says, for catchments only as the catalogue says.
TEST_F(StateVector, FunctionKeysBesideStateCodes) {
  shipped();
  ZUST_PUT(vector_of(1.0f));
  const std::array<double, 3> q = {11.5, 22.25, 33.0};
  const std::array<FixedText<3>, 3> keys = {"VOL", "Q01", "1AB"};
  ZUST_SETFKT(3, q, keys);

  EXPECT_EQ(ZUST_FINDKEY("VOL"), 14);
  EXPECT_EQ(ZUST_FINDKEY("Q01"), 2);
  EXPECT_EQ(ZUST_FINDKEY("Q01", 1), 2);
  int32_t istd = -1, ifkt = -1, isub = -1;
  ZUST_FINDANY("VOL", "", istd, ifkt, isub);
  EXPECT_EQ(found(istd, ifkt, isub), (std::array<int32_t, 3>{0, 1, 0}));
  ZUST_FINDANY("WSP", "", istd, ifkt, isub);
  EXPECT_EQ(found(istd, ifkt, isub), (std::array<int32_t, 3>{19, 0, 0}));
  ZUST_FINDANY("ABC", "", istd, ifkt, isub);
  EXPECT_EQ(found(istd, ifkt, isub), (std::array<int32_t, 3>{0, 0, 0}));
  EXPECT_FLOAT_EQ(ZUST_GETBYKEY("VOL"), 11.5f);
  EXPECT_FLOAT_EQ(ZUST_GETBYKEY("Q01"), 22.25f);
  // IFKT above 0: the other indices do not count.
  EXPECT_FLOAT_EQ(ZUST_GETBYINDEX(19, 2, 3), 22.25f);
  EXPECT_FLOAT_EQ(ZUST_GETBYINDEX(19, 41, 0), 0.0f);

  std::array<double, ZUST_FUNCTIONS_MAX> qo{};
  std::array<FixedText<3>, ZUST_FUNCTIONS_MAX> ko{};
  EXPECT_EQ(ZUST_GETFKT(qo, ko), 3);
  EXPECT_EQ(qo[2], 33.0);
  EXPECT_EQ(ko[1].view(), "Q01");

  const struct {
    const char* key;
    std::optional<int32_t> kind;
    std::optional<std::string_view> name;
    std::optional<int32_t> outlet;
    bool want;
  } cases[] = {
      {"Q01", KSYS_TAL, {}, {}, true},    // function key, reservoir
      {"Q01", KSYS_BEK, {}, {}, true},    // function key, basin
      {"Q01", KSYS_EZG, {}, {}, false},   // the catalogue lacks Q01
      {"1AB", KSYS_EZG, {}, {}, true},    // ... but allows 1AB for catchments
      {"VOL", KSYS_EZG, {}, {}, false},   // ... and not VOL
      {"Q01X", KSYS_TAL, {}, {}, false},  // the whole key is compared
      {"Q01", KSYS_P, {}, {}, false},     // kind 9: blank kind name
      {"Q01", KSYS_P, "TAL", {}, true},   // ... then the kind name given
      {"Q01", {}, "BEK", {}, true},
      {"Q01", 0, {}, {}, false},
      {"1AB", {}, "EZG", 3, true},   // catchments have three outlets
      {"1AB", {}, "TRS", 2, false},  // reaches one
  };
  for (const auto& c : cases) EXPECT_EQ(ZUST_ISVALID(c.key, c.kind, c.name, c.outlet), c.want) << c.key;
}

// N = 0 clears all 40 function values and keys, N = 40 clears none; N is
// taken within 0..40 and the lengths of what is passed.
TEST_F(StateVector, FunctionCountClearsTheRest) {
  shipped();
  std::array<double, 41> q{};
  std::array<FixedText<3>, 41> k{};
  for (size_t i = 0; i < q.size(); ++i) {
    q[i] = static_cast<double>(i + 1);
    k[i] = "F" + std::to_string(i % 10) + std::to_string(i / 10);
  }
  const StateVectorState& s = state_vector_state();
  ZUST_SETFKT(41, q, k);
  EXPECT_EQ(s.NFKT, 40);
  EXPECT_EQ(s.M_R8FKT[39], 40.0);
  EXPECT_EQ(s.M_CFKT[39].view(), "F93");
  ZUST_SETFKT(0, q, k);
  EXPECT_EQ(s.NFKT, 0);
  for (size_t i = 0; i < 40; ++i) {
    EXPECT_EQ(s.M_R8FKT[i], 0.0) << i;
    EXPECT_TRUE(s.M_CFKT[i].empty()) << i;
  }
  EXPECT_EQ(ZUST_FINDKEY("F00"), 0);
  ZUST_SETFKT(40, q, k);
  EXPECT_EQ(s.M_R8FKT[39], 40.0);
  ZUST_SETFKT(2, q, k);
  EXPECT_EQ(s.M_R8FKT[1], 2.0);
  EXPECT_EQ(s.M_R8FKT[2], 0.0);
  EXPECT_TRUE(s.M_CFKT[39].empty());
  EXPECT_EQ(ZUST_FINDKEY("F20"), 0);  // entry 3: no longer a key
  ZUST_SETFKT(-1, q, k);
  EXPECT_EQ(s.NFKT, 0);
  ZUST_SETFKT(5, std::span<const double>(q.data(), 1), k);
  EXPECT_EQ(s.NFKT, 1);
}

// Water quality off: no substance slots, a substance state by key is not
// found and its values cannot be set.
TEST_F(StateVector, WithoutSubstancesSubstanceStatesFindNothing) {
  shipped(0);
  std::array<float, ZUST_SUBSTANCE_VALUES> v{};
  v.fill(3.0f);
  ZUST_SETSUBST(1, v);
  ZUST_SETSTOFF(1, "NO3");
  EXPECT_TRUE(state_vector_state().M_R4STOFF2D.empty());
  EXPECT_TRUE(state_vector_state().M_CSTOFF[0].empty());
  EXPECT_FLOAT_EQ(ZUST_GETBYKEY("F1Z"), -9999.0f);
  EXPECT_FLOAT_EQ(ZUST_GETBYKEY("F1Z", "NO3"), -9999.0f);
  int32_t istd = 0, ifkt = 0, isub = -1;
  ZUST_FINDANY("F1Z", "NO3", istd, ifkt, isub);
  EXPECT_EQ(istd, 61);
  EXPECT_EQ(isub, 0);
  EXPECT_FLOAT_EQ(ZUST_GETBYINDEX(61, 0, 1), 0.0f);
}

// Two substances: the block of each by its key; a substance state without
// a substance key, or with one that names no substance, is not found.
TEST_F(StateVector, SubstanceBlocksByKeyAndIndex) {
  shipped(2);
  ZUST_SETSTOFF(1, "NO3");
  ZUST_SETSTOFF(2, "PO4");
  ZUST_SETSTOFF(0, "XXX");  // outside 1..2: nothing changes
  ZUST_SETSTOFF(3, "XXX");
  std::array<float, ZUST_SUBSTANCE_VALUES> a{}, b{};
  a[0] = 1.5f;   // F1Z of NO3
  a[11] = 2.5f;  // C1Z of NO3
  b[0] = 4.5f;
  b[11] = 0.25f;
  ZUST_SETSUBST(1, a);
  ZUST_SETSUBST(2, b);
  ZUST_SETSUBST(3, a);  // nothing
  ZUST_SETSUBST(0, b);
  const StateVectorState& s = state_vector_state();
  EXPECT_EQ(s.M_CSTOFF[0].view(), "NO3");
  EXPECT_EQ(s.M_CSTOFF[1].view(), "PO4");
  EXPECT_TRUE(s.M_CSTOFF[2].empty());

  EXPECT_FLOAT_EQ(ZUST_GETBYKEY("F1Z", "PO4"), 4.5f);
  EXPECT_FLOAT_EQ(ZUST_GETBYKEY("C1Z", "NO3 "), 2.5f);
  EXPECT_FLOAT_EQ(ZUST_GETBYKEY("F1Z"), -9999.0f);
  EXPECT_FLOAT_EQ(ZUST_GETBYKEY("F1Z", "SO4"), -9999.0f);
  EXPECT_FLOAT_EQ(ZUST_GETBYKEY("F1Z", "PO4X"), -9999.0f);  // compared whole
  int32_t istd = 0, ifkt = 0, isub = 0;
  ZUST_FINDANY("C1Z", "PO4", istd, ifkt, isub);
  EXPECT_EQ(found(istd, ifkt, isub), (std::array<int32_t, 3>{72, 0, 2}));
  EXPECT_FLOAT_EQ(ZUST_GETBYINDEX(72, 0, 2), 0.25f);
  EXPECT_FLOAT_EQ(ZUST_GETBYINDEX(72, 0, 1), 2.5f);
  EXPECT_FLOAT_EQ(ZUST_GETBYINDEX(72, 0, -1), 0.0f);
  EXPECT_FLOAT_EQ(ZUST_GETBYINDEX(72, 0, 3), 0.0f);
  // A plain state ignores the substance key.
  ZUST_FINDANY("VOL", "PO4", istd, ifkt, isub);
  EXPECT_EQ(found(istd, ifkt, isub), (std::array<int32_t, 3>{14, 0, 0}));
}

// The look-ups that name one table each, the substance block copied out,
// and the inflow temperature published into the slot of "T1Z" (54).
TEST_F(StateVector, SingleTableLookUpsAndSubstanceCopies) {
  shipped(2);
  ZUST_SETSTOFF(1, "NO3");
  ZUST_SETSTOFF(2, "PO4");
  const std::array<double, 2> q = {1.0, 2.0};
  const std::array<FixedText<3>, 2> keys = {"Q01", "VOL"};
  ZUST_SETFKT(2, q, keys);
  const struct {
    const char* key;
    int32_t state, function, substance;
    bool is_key;
  } cases[] = {
      {"VOL", 14, 2, 0, true}, {"Q01", 0, 1, 0, true},   {"T1Zx", 54, 0, 0, true},
      {"PO4", 0, 0, 2, false}, {"NO3 ", 0, 0, 1, false}, {"XYZ", 0, 0, 0, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ZUST_FINDSTATE(c.key), c.state) << c.key;
    EXPECT_EQ(ZUST_FINDFKT(c.key), c.function) << c.key;
    EXPECT_EQ(ZUST_FINDSTOFF(c.key), c.substance) << c.key;
    EXPECT_EQ(ZUST_ISKEY(c.key), c.is_key) << c.key;
  }

  std::array<float, ZUST_SUBSTANCE_VALUES> b{}, out{};
  for (size_t k = 0; k < b.size(); ++k) b[k] = static_cast<float>(k) + 0.5f;
  ZUST_SETSUBST(2, b);
  EXPECT_EQ(ZUST_GETSUBST(2, out), 22);
  EXPECT_EQ(out, b);
  out.fill(7.0f);
  EXPECT_EQ(ZUST_GETSUBST(3, out), 22);  // no such substance: nothing copied
  EXPECT_FLOAT_EQ(out[0], 7.0f);

  ZUST_PUT(vector_of(1.0f));
  ZUST_SETT1Z(12.5f);
  EXPECT_FLOAT_EQ(ZUST_GETBYINDEX(54, 0, 0), 12.5f);
  EXPECT_FLOAT_EQ(ZUST_GETBYKEY("T1Z"), 12.5f);
  state_vector_state().slot_t1z = 0;
  state_vector_state().slot_1zu = 0;
  EXPECT_EQ(ZUST_FINDINFLOWSLOTS(), 54);
  EXPECT_EQ(state_vector_state().slot_1zu, 1);
}

TEST_F(StateVector, InflowCodes) {
  shipped();
  const struct {
    const char* code;
    int32_t flag;
    bool want;
  } cases[] = {
      {"1ZU", 1, true},
      {"F1Z", 1, true},
      {"C1Z", 1, true},
      {"T1Z", 1, true},
      {"QQQ", 1, false},
      {"QQQ", 0, true},
      {"1AB", 0, false},
      {"T1A", 0, false},
      {"1ZU ", 2, true},
  };
  for (const auto& c : cases) EXPECT_EQ(ZUST_ISINFLOWCODE(c.code, c.flag), c.want) << c.code << c.flag;
}

// The questions passed on to the catalogue (SystemzustandTyp: FLOW 0.0036
// and a rate, VOLUME 1 and no rate).
TEST_F(StateVector, CatalogueQuestions) {
  shipped();
  FixedText<3> base;
  EXPECT_EQ(ZUST_ABLAUF("2AB", base), 2);
  EXPECT_EQ(base.view(), "QQQ");
  EXPECT_EQ(ZUST_ABLAUF("QXY", base), 1);  // as "QQQ"
  EXPECT_EQ(ZUST_ABLAUF("XYZ", base), 0);
  EXPECT_EQ(ZUST_SELECT("VOL"), 2);
  EXPECT_EQ(ZUST_SELECT("1ZU", true), 2);
  EXPECT_EQ(ZUST_SELECT("XYZ"), 0);
  FixedText<50> unit;
  ZUST_UNIT("VOL", unit);
  EXPECT_EQ(unit.view(), "Tsd.m3");
  EXPECT_FLOAT_EQ(ZUST_CALCFACTOR(1), 0.0036f);
  EXPECT_FLOAT_EQ(ZUST_CALCFACTOR(99), 1.0f);
  EXPECT_TRUE(ZUST_TYPID(1));
  EXPECT_FALSE(ZUST_TYPID(2));
  EXPECT_TRUE(ZUST_TYPID(99));
  FixedText<100> text;
  ZUST_DESCRIPTION("XYZ", text);
  EXPECT_EQ(text.view(), "");
  ZUST_DESCRIPTION("VOL", text);
  FixedText<100> direct;
  SYSZUST_DESCRIPTION("VOL", direct);
  EXPECT_EQ(text.view(), direct.view());
  EXPECT_FALSE(text.view().empty());
  EXPECT_FLOAT_EQ(ZUST_CALCFACTOR_BYKEY("VOL"), SYSZUST_CALCFACTOR_BYKEY("VOL"));
  FixedText<10> typetext, typetext_direct;
  ZUST_TYPETEXT(2, 10, typetext, 1);
  SYSZUST_TYPETEXT(2, 10, typetext_direct, 1);
  EXPECT_EQ(typetext.full(), typetext_direct.full());
  EXPECT_FALSE(typetext.view().empty());
}

// A catalogue of up to 150 state variables fits; one more, or more than 50
// substances, is refused with an ERROR entry naming the file and the count,
// and the vector stays unallocated.
TEST_F(StateVector, CountsBeyondTheTablesAreRefused) {
  std::vector<std::string> rows;
  rows.push_back(state_row(1, "1ZU"));
  // Keys A02..A99, B00..B50.
  auto key = [](int i) { return std::string(1, static_cast<char>('A' + i / 100)) + std::to_string(100 + i % 100).substr(1); };
  for (int i = 2; i <= 150; ++i) rows.push_back(state_row(i, key(i)));
  read_catalogue(catalogue_with_states(rows));
  ASSERT_TRUE(ZUST_ALLOCATE(50));
  EXPECT_EQ(ZUST_FINDKEY("B50"), 150);
  EXPECT_EQ(state_vector_state().M_R4STOFF2D.size(), 50u * 22u);
  EXPECT_TRUE(errors().empty());

  EXPECT_FALSE(ZUST_ALLOCATE(51, "/p/Sys.QUA"));
  EXPECT_FALSE(ZUST_INUSE());
  EXPECT_EQ(ZUST_FINDKEY("1ZU"), 0);

  rows.push_back(state_row(151, key(151)));
  read_catalogue(catalogue_with_states(rows));
  EXPECT_FALSE(ZUST_ALLOCATE(0));
  EXPECT_FALSE(ZUST_INUSE());
  const std::vector<std::string> e = errors();
  ASSERT_EQ(e.size(), 2u);
  EXPECT_NE(e[0].find("/p/Sys.QUA"), std::string::npos) << e[0];
  EXPECT_NE(e[0].find(" 51 substances"), std::string::npos) << e[0];
  EXPECT_NE(e[1].find("OrvelDomain.ini"), std::string::npos) << e[1];
  EXPECT_NE(e[1].find(" 151 state variables"), std::string::npos) << e[1];
}

// Without "1ZU" the inflow is written nowhere; with the key twice, the
// first position is its slot.
TEST_F(StateVector, InflowSlotOnlyWhereTheCatalogueHasIt) {
  read_catalogue(catalogue_with_states({state_row(1, "VOL"), state_row(2, "1AB")}));
  ASSERT_TRUE(ZUST_ALLOCATE(0));
  const auto v = vector_of(1.0f);
  ZUST_PUT(v);
  ZUST_SETINFLOW(-5.0f);
  std::array<float, STATE_VECTOR_SIZE> out{};
  ZUST_GET(out);
  EXPECT_EQ(out, v);
  EXPECT_EQ(state_vector_state().slot_t1z, 0);

  read_catalogue(catalogue_with_states({state_row(1, "VOL"), state_row(2, "1ZU"), state_row(3, "1ZU")}));
  ASSERT_TRUE(ZUST_ALLOCATE(0));
  ZUST_PUT(v);
  ZUST_SETINFLOW(-5.0f);
  EXPECT_FLOAT_EQ(ZUST_GETBYINDEX(2, 0, 0), -5.0f);
  EXPECT_FLOAT_EQ(ZUST_GETBYINDEX(3, 0, 0), 3.0f);
  EXPECT_EQ(ZUST_FINDKEY("1ZU"), 2);
}

// Before the allocation and after the release nothing is found and
// publishing changes nothing.
TEST_F(StateVector, UnallocatedFindsNothing) {
  read_catalogue(shipped_catalogue());
  const std::array<double, 1> q = {1.0};
  const std::array<FixedText<3>, 1> k = {"Q01"};
  for (int round = 0; round < 2; ++round) {
    ZUST_PUT(vector_of(1.0f));
    ZUST_SETINFLOW(2.0f);
    ZUST_SETFKT(1, q, k);
    EXPECT_FALSE(ZUST_INUSE());
    EXPECT_EQ(ZUST_FINDKEY("1ZU"), 0);
    EXPECT_EQ(ZUST_FINDKEY("Q01"), 0);
    EXPECT_FLOAT_EQ(ZUST_GETBYKEY("1ZU"), -9999.0f);
    EXPECT_FLOAT_EQ(ZUST_GETBYINDEX(1, 0, 0), 0.0f);
    std::array<float, STATE_VECTOR_SIZE> out{};
    out.fill(9.0f);
    EXPECT_EQ(ZUST_GET(out), 150);
    EXPECT_FLOAT_EQ(out[0], 0.0f);
    ASSERT_TRUE(ZUST_ALLOCATE(0));
    ZUST_DEALLOCATE();
  }
}

}  // namespace
}  // namespace qx
