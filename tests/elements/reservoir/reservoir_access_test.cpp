// The reservoir module's further accessors: counts and constants, single
// values of reservoirs, functions, limits and dependent releases, the order
// check of the dependent releases, the held-release table, the test-table
// head and the fixed-column sequence reader.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/unit_table.h"
#include "elements/reservoir/reservoir_results.h"
#include "elements/reservoir/reservoir_run_fixture.h"

namespace qx::test {
namespace {

class ReservoirAccess : public ReservoirRunTest {};

TEST_F(ReservoirAccess, CountsConstantsAndSingleValues) {
  // 1e6 m3 over 100..110 mNN: a start content of 2.5e5 m3 stands at 102.5.
  TAL_RECORD& r = reservoir(1e6, 2.5e5, 2);
  EXPECT_EQ(TAL_GETNTAL(), 1);
  EXPECT_EQ(TAL_MAXNFUN(), 20);
  EXPECT_FLOAT_EQ(TAL_VERSION(), 1.6f);
  r.QZU = 2.5f;
  EXPECT_EQ(TAL_GETQZU(1), 2.5f);
  EXPECT_EQ(TAL_GETQZU(2), 0.0f);
  EXPECT_NEAR(TAL_GETSTARTWSP(1), 102.5f, 1e-4f);
  r.VOLSTART = -5.0;  // counts as 1e-6 m3: the bottom
  EXPECT_NEAR(TAL_GETSTARTWSP(1), 100.0f, 1e-4f);
  EXPECT_EQ(r.VOLSTART, -5.0);
  EXPECT_EQ(TAL_GETSTARTWSP(0), 0.0f);

  TFKT_RECORD& a = function(release(1, "QAA", 1.5f, 7));
  function(release(2, "QAB", 0.25f, 0));
  std::array<float, 20> qm{};
  EXPECT_EQ(TAL_GETFUNQMS(1, qm), 2);
  EXPECT_EQ(qm[0], 1.5f);
  EXPECT_EQ(qm[1], 0.25f);
  EXPECT_EQ(TAL_GETFUNQMS(3, qm), 0);

  const int32_t id = r.FUNID[0];
  TAL_SETFUN(id, 1, 4, 3, 2, 5, 6);
  EXPECT_EQ((std::array<int32_t, 6>{a.FKTTYP, a.SKALTYP, a.IABNR, a.IGRZ, a.KTRID, a.HYAID}),
            (std::array<int32_t, 6>{1, 4, 3, 2, 5, 6}));
  EXPECT_EQ(TAL_GETFUNOUTNR(id), 3);
  EXPECT_EQ(TAL_GETFUNFKTID(id), 7);
  a.JGGID = 11;
  a.WGGID = 12;
  a.TGGID = 13;
  int32_t j = 0, w = 0, t = 0;
  TAL_GETFUNCYC(id, j, w, t);
  EXPECT_EQ((std::array<int32_t, 3>{j, w, t}), (std::array<int32_t, 3>{11, 12, 13}));

  // Discharges: the current one moves to the first entry.
  a.QFKT = {0.0, 4.0, 9.0};
  TAL_SETFUNQ(id, 5.0);
  EXPECT_EQ(a.QFKT, (std::array<double, 3>{4.0, 5.0, 9.0}));
  EXPECT_EQ(TAL_GETFUNQCUR(id), 5.0);
  EXPECT_EQ(TAL_GETFUNQCUR(0), 0.0);

  // Sequence values, the last one outside the sequence.
  const std::array<float, 3> seq{0.5f, 0.4f, 0.3f};
  TAL_SETQAB(id, 3, seq);
  for (const auto& [k, v] : std::vector<std::pair<int32_t, float>>{{1, 0.5f}, {2, 0.4f}, {3, 0.3f}, {0, 0.3f}, {4, 0.3f}})
    EXPECT_EQ(TAL_GETQABVALUE(id, k), v) << k;
  EXPECT_EQ(TAL_GETQABVALUE(r.FUNID[1], 1), 0.0f);  // no sequence

  const int32_t g = limit(7, 0.5f);
  TGRZ_RECORD& z = *TGRZ_GET(g);
  z.GRZMODE = 0;
  z.GRZCODE = 3;
  int32_t mode = -1, fktid = -1, code = -1;
  TAL_GETGRZSET(g, mode, fktid, code);
  EXPECT_EQ((std::array<int32_t, 3>{mode, fktid, code}), (std::array<int32_t, 3>{0, 7, 3}));
}

// Dependent releases: the settings of a record, and whether a rule cuts
// the controlling function of a rule listed before it.
TEST_F(ReservoirAccess, DependentReleasesAndTheirOrder) {
  TAL_RECORD& r = reservoir(1e6, 5e5, 3);
  const std::array<int32_t, 4> on1{2, 3, 0, 0}, on2{1, 0, 0, 0}, on3{3, 0, 0, 0};
  const int32_t a = TAL_CREATE_ABH(1, 10.0f, 4, 5, 6, 9e5, 7, 8, 1, 2, on1);
  TalDependentSettings s;
  ASSERT_TRUE(TAL_GETABH(a, s));
  EXPECT_EQ(s.FUNNR, 1);
  EXPECT_EQ(s.IFUNABH, on1);
  EXPECT_EQ(s.VOLABH, 9e5);
  EXPECT_EQ(s.QABH, 10.0f);
  EXPECT_EQ((std::array<int32_t, 5>{s.JGGQ, s.WGGQ, s.TGGQ, s.JGGV, s.WGGV}),
            (std::array<int32_t, 5>{4, 5, 6, 7, 8}));
  EXPECT_TRUE(s.LOFF);
  EXPECT_FALSE(TAL_GETABH(0, s));

  r.ABHID[0] = a;
  r.NABH = 1;
  EXPECT_TRUE(TAL_CHECKABHORDER(1));
  // A later rule controlled by 2 that cuts 3: fine; one that cuts 1, the
  // first rule's controlling function: out of order.
  r.ABHID[1] = TAL_CREATE_ABH(2, 1.0f, 0, 0, 0, 1.0, 0, 0, 0, 1, on3);
  r.NABH = 2;
  EXPECT_TRUE(TAL_CHECKABHORDER(1));
  r.ABHID[1] = TAL_CREATE_ABH(2, 1.0f, 0, 0, 0, 1.0, 0, 0, 0, 1, on2);
  EXPECT_FALSE(TAL_CHECKABHORDER(1));
  EXPECT_TRUE(TAL_CHECKABHORDER(0));
  EXPECT_TRUE(TAL_CHECKABHORDER(2));
}

TEST_F(ReservoirAccess, HeldTableTestHeadAndSequenceFile) {
  std::array<double, 3> X{}, Y{}, M{};
  EXPECT_EQ(TAL_TABLE3(2e6, X, Y, M), 3);
  EXPECT_EQ(X, (std::array<double, 3>{0.0, 2000.0, 2e6}));
  EXPECT_EQ(Y, (std::array<double, 3>{0.0, 1.0, 1.0}));
  EXPECT_EQ(M, (std::array<double, 3>{0.0, 1.0 / 2000.0, 0.0}));

  const std::filesystem::path cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir_.path());
  ASSERT_TRUE(TAL_TESTHEAD());
  unit_disconnect(TAL_TEST_UNIT);
  std::filesystem::current_path(cwd);
  EXPECT_EQ(TempDir::read((dir_.path() / "TSTTAL.tmp").string()),
            " HYAID          WSPmn          WSPmx\n");

  // Columns: 3 blanks, key, blank, code, 3 blanks, I3, 3 blanks, F8.
  std::string text = "   T002 QAA     1      9.0\n";
  text += "   T001 QAA     1      0.5\n";
  text += "                2      0.4\n";
  text += "                3     0.25\n";
  text += "   T001 QAB     1      7.0\n";
  for (int k = 0; k < 400; ++k) text += "                1      1.0\n";
  open(35, "Sys.QAB", text);
  std::vector<float> v;
  EXPECT_EQ(TAL_READQABFILE(35, "T001", "QAA", v), 3);
  EXPECT_EQ(v, (std::vector<float>{0.5f, 0.4f, 0.25f}));
  size_t lines = 0;
  EXPECT_EQ(TAL_READQABFILE(35, "T001", "QAB", v, &lines), 366);
  EXPECT_EQ(lines, 401u);
  EXPECT_EQ(TAL_READQABFILE(35, "T001", "QAC", v, &lines), 0);
  EXPECT_EQ(lines, 0u);
  EXPECT_TRUE(v.empty());
  // Rewound: the first line reads again.
  EXPECT_EQ(TAL_READQABFILE(35, "T002", "QAA", v), 1);
}

// 200 reservoirs of 5 sequence lines each, every one looking its sequence
// up: the file is parsed once for its index, and each look-up parses its own
// 5 lines and the line that ends them, 1000 + 200 * 6 lines in all, where a
// search from the top for each would parse about 200 * 1000 / 2. A file
// opened anew on the unit is indexed anew.
TEST_F(ReservoirAccess, SequenceLookUpsReadTheFileOnce) {
  const auto seq_file = [](int n, float offset) {
    std::string text;
    for (int r = 1; r <= n; ++r) {
      char head[40];
      std::snprintf(head, sizeof head, "   T%03d QAA     1 %8.1f\n", r, r + offset);
      text += head;
      for (int k = 2; k <= 5; ++k) text += "                " + std::to_string(k) + "      0.5\n";
    }
    return text;
  };
  open(35, "Sys.QAB", seq_file(200, 0.0f));
  reservoir_state().qab_lines_read = 0;
  std::vector<float> v;
  for (int r = 1; r <= 200; ++r) {
    char key[8];
    std::snprintf(key, sizeof key, "T%03d", r);
    ASSERT_EQ(TAL_READQABFILE(35, key, "QAA", v), 5) << key;
    ASSERT_EQ(v.front(), static_cast<float>(r)) << key;
  }
  EXPECT_LE(reservoir_state().qab_lines_read, 1000u + 200u * 6u);
  unit_disconnect(35);
  open(35, "Sys2.QAB", seq_file(3, 0.5f));
  ASSERT_EQ(TAL_READQABFILE(35, "T002", "QAA", v), 5);
  EXPECT_EQ(v.front(), 2.5f);
  EXPECT_EQ(TAL_READQABFILE(35, "T004", "QAA", v), 0);
}

}  // namespace
}  // namespace qx::test
