// The hydrotope file: counting, the settings and blocks of the catchments,
// the area shares, the hydrotope flow network and the refused combinations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "elements/hydrotope/hydrotope_fixture.h"

namespace qx::test {
namespace {

using HydrotopeFile = HydrotopeTest;

const std::string SET_A = settings_line("A001", 0, 1, 0);

HruText share_line(const std::string& key, const std::string& share) {
  HruText h;
  h.key = key;
  h.share = share;
  return h;
}

TEST_F(HydrotopeFile, AreaSharesAreKeptRescaledOrRefused) {
  struct Case {
    std::vector<std::string> shares;
    std::vector<int> errors, warnings;
    double divisor;  // each share / 100 / divisor after the check
  };
  const std::vector<Case> cases = {
      {{"50.0", "50.005"}, {}, {}, 1.0},    // 100.005 %: within 0.01
      {{"48.5", "48.5"}, {}, {204}, 0.97},  // 97 %: each divided by 0.97
      {{"47.0", "47.0"}, {230}, {}, 1.0},   // 94 %
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shares[0]);
    fresh();
    std::vector<std::string> lines;
    for (const std::string& s : c.shares) lines.push_back(hru_line(share_line(lines.empty() ? "A001" : "", s)));
    load(efl13({SET_A}, lines));
    EXPECT_EQ(aggregate("A001"), c.errors.empty());
    EXPECT_EQ(errors(), c.errors);
    EXPECT_EQ(warnings(), c.warnings);
    if (!c.errors.empty()) continue;
    const auto h = hydrotopes();
    ASSERT_EQ(h.size(), c.shares.size());
    for (size_t k = 0; k < h.size(); ++k) {
      EXPECT_NEAR(h[k]->AEFRAC, std::stod(c.shares[k]) / 100.0 / c.divisor, 1e-6);
      // The area stays the one made from the share as read (100 ha).
      EXPECT_NEAR(h[k]->AE, std::stod(c.shares[k]), 1e-4);
    }
  }
}

TEST_F(HydrotopeFile, CatchmentsWithoutLinesOrSettingsFail) {
  // B002 has a settings line but no hydrotope line; C003 has lines but no
  // settings line; the lines of B002's neighbours stay untouched.
  HruText c3 = share_line("C003", "100.0");
  load(efl13({SET_A, settings_line("B002", 0, 1, 0)}, {hru_line(share_line("A001", "100.0")), hru_line(c3)}), 3);
  EXPECT_TRUE(aggregate("A001", 1));
  EXPECT_FALSE(aggregate("B002", 2));
  EXPECT_EQ(errors(), (std::vector<int>{230, 231}));
  clear_messages();
  EXPECT_FALSE(aggregate("C003", 3));
  EXPECT_EQ(errors(), (std::vector<int>{259}));
  EXPECT_EQ(EFL_N(), 1);
  EXPECT_EQ(EFL_COUNTHRU(3), 0);
}

TEST_F(HydrotopeFile, BlocksFollowTheirKeyAndSkipCommentsAndStrangers) {
  HruText lower = share_line("a001", "40.0");
  HruText cont = share_line("", "60.0");
  cont.slope = "0.0";  // becomes the least slope
  cont.id = -4;        // becomes 0
  cont.qext = 12;      // becomes 8
  HruText first_blank = share_line("", "10.0");
  HruText other = share_line("B002", "100.0");
  HruText second_block = share_line("A001", "100.0");
  load(efl13({SET_A, settings_line("B002", 0, 1, 0)},
             {hru_line(first_blank), hru_line(lower), "* a comment", "   X999 not a line at all",
              hru_line(cont), hru_line(other), hru_line(second_block)}),
       2);
  EXPECT_EQ(EFL_READHRU(EFL_UNIT), 5);
  ASSERT_TRUE(aggregate("A001")) << error_text();
  const auto h = hydrotopes();
  ASSERT_EQ(h.size(), 2u);
  EXPECT_FLOAT_EQ(h[0]->AEFRAC, 0.4f);
  EXPECT_FLOAT_EQ(h[1]->SLOPE, 0.00001f);
  EXPECT_EQ(h[1]->HRUID, 0);
  EXPECT_EQ(h[1]->IQZUEXT, 8);
  ASSERT_TRUE(aggregate("B002", 2));
  EXPECT_EQ(hydrotopes(2).size(), 1u);
}

// A line of the sub-basin that does not read is reported before the
// shares of the lines that do are summed: it would drop its area.
TEST_F(HydrotopeFile, AnUnreadableLineOfTheSubBasinFailsIt) {
  load(efl13({SET_A}, {hru_line(share_line("A001", "60.0")), "   A001    8.0   4g.0    2    3    0  0.0    1"}), 1);
  EXPECT_FALSE(aggregate("A001"));
  EXPECT_EQ(errors(), std::vector<int>{259});
}

// 100 catchments of two hydrotopes, each with its settings line: every
// catchment reads its own settings and block, and the reader looks at each
// line of the file about once (the index of the settings and of the blocks)
// plus the catchment's own lines, where a search from the top for each
// would look at about 100 * 300 / 2 lines. Each catchment gets its own
// settings (a branch count of its number modulo 9) and its own lines.
TEST_F(HydrotopeFile, EveryCatchmentReadsItsOwnLinesWithoutSearchingTheFileAgain) {
  constexpr int kN = 100;
  std::vector<std::string> settings, lines;
  const auto key_of = [](int k) {
    char b[8];
    std::snprintf(b, sizeof b, "C%03d", k);
    return std::string(b);
  };
  for (int k = 1; k <= kN; ++k) {
    settings.push_back(settings_line(key_of(k), 1, k % 9, 0));
    lines.push_back(hru_line(share_line(key_of(k), "40.0")));
    lines.push_back(hru_line(share_line("", "60.0")));
  }
  const std::string text = efl13(settings, lines);
  load(text, kN);
  const size_t file_lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
  hydrotope_state().lines_read = 0;
  for (int k = 1; k <= kN; ++k) {
    ASSERT_TRUE(aggregate(key_of(k), k)) << k;
    ASSERT_EQ(EFL_COUNTHRU(k), 2) << k;
    const std::vector<EFL_RECORD*> h = hydrotopes(k);
    ASSERT_FLOAT_EQ(h[0]->AEFRAC, 0.4f) << k;
    const EFLSET_RECORD* set = EFLSET_GET(h[0]->IEFLSET);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->KENSYS.view(), key_of(k));
    EXPECT_EQ(set->MAXBRANCHES, k % 9) << k;
  }
  // Index: each line once for the settings and for the blocks; per
  // catchment its settings line, its two lines and the one that ends them.
  EXPECT_LE(hydrotope_state().lines_read, 2 * file_lines + 4 * kN);
}

TEST_F(HydrotopeFile, TheTwoThousandAndFirstLineIsRefused) {
  std::vector<std::string> lines;
  for (int i = 0; i < 2001; ++i) lines.push_back(hru_line(share_line(i == 0 ? "A001" : "", "0.05")));
  load(efl13({SET_A}, lines));
  EXPECT_FALSE(aggregate("A001"));
  EXPECT_EQ(errors(), (std::vector<int>{240}));
  EXPECT_NE(error_text().find(" 2000"), std::string::npos) << error_text();
  EXPECT_EQ(EFL_N(), 2000);
}

TEST_F(HydrotopeFile, CountingSkipsCommentsAndAFileOfCommentsCountsNothing) {
  open(EFL_UNIT, "Sys.EFL", "[SETTINGS]\r\nVERSION=1.3\r\n[HRU]\r\nStart=1\r\n* one\r\n* two\r\n");
  EXPECT_EQ(EFL_READHRU(EFL_UNIT), 0);
}

TEST_F(HydrotopeFile, AUnitThatCannotBeReadEndsTheReading) {
  // Nothing is connected on the unit: every read fails at once.
  ASSERT_TRUE(EFL_ALLOCATE(2, 1, 43));
  ASSERT_TRUE(EFLSET_ALLOCATE(1));
  EXPECT_EQ(EFL_READHRU(EFL_UNIT), 0);
  EXPECT_FALSE(aggregate("A001"));
  EXPECT_EQ(errors(), (std::vector<int>{230, 231}));
}

TEST_F(HydrotopeFile, BadSharesEndTheReadingWithALogError) {
  struct Case {
    HruText line;
    bool network;
  };
  HruText negative = share_line("A001", "-5.0");
  HruText zero_in_net = share_line("A001", "0.0");
  zero_in_net.id = 1;
  zero_in_net.down = 2;
  HruText rest = share_line("", "100.0");
  rest.id = 2;
  for (const auto& [first, with_rest] : std::vector<std::pair<HruText, bool>>{{negative, false}, {zero_in_net, true}}) {
    fresh();
    std::vector<std::string> lines = {hru_line(first)};
    if (with_rest) lines.push_back(hru_line(rest));
    load(efl13({SET_A}, lines));
    EXPECT_FALSE(aggregate("A001"));
    const auto log = log_entries();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().rfind("ERROR;Hydrotope file Sys.EFL, sub-basin A001, line ", 0), 0u) << log.back();
  }
}

// --- The hydrotope flow network ----------------------------------------------

HruText net_line(const std::string& key, int id, int down, const std::string& share) {
  HruText h = share_line(key, share);
  h.id = id;
  h.down = down;
  return h;
}

TEST_F(HydrotopeFile, AChainHasOneOutletAndItsUpstreamLists) {
  load(efl13({SET_A}, {hru_line(net_line("A001", 1, 2, "30.0")), hru_line(net_line("", 2, 3, "30.0")),
                       hru_line(net_line("", 3, 0, "40.0"))}));
  ASSERT_TRUE(aggregate("A001")) << error_text();
  EXPECT_TRUE(network_);
  const auto h = hydrotopes();
  ASSERT_EQ(h.size(), 3u);
  EXPECT_EQ(h[0]->NUPSTREAM, 0);
  EXPECT_EQ(h[1]->NUPSTREAM, 1);
  EXPECT_EQ(h[1]->UPSTREAMHRU[0], h[0]->IEFL);
  EXPECT_EQ(h[2]->NUPSTREAM, 1);
  EXPECT_EQ(h[2]->UPSTREAMHRU[0], h[1]->IEFL);
  EXPECT_EQ(h[2]->IDOWN, 0);
  EXPECT_TRUE(h[2]->LOUTLET);
  EXPECT_EQ(h[1]->IDOWN, 3);  // the number as read until the run starts
  EXPECT_EQ(log_entries(), std::vector<std::string>{"PROGRESS; - ---A HRU Flow-Network was detected at Element "
                                                    "{A001}. Outlet is at HRUID: A001_3"});
  int32_t first = 0, last = 0;
  EXPECT_EQ(EFL_LINKCATCHMENT(1, first, last), 3);
  EXPECT_EQ(first, h[0]->IEFL);
  EXPECT_EQ(last, h[2]->IEFL);
  EXPECT_EQ(h[0]->IEFLVAL, h[1]->IEFL);
  EXPECT_EQ(h[2]->IEFLVAL, 0);
  EXPECT_EQ(EFL_LINKCATCHMENT(2, first, last), 0);
  EXPECT_EQ(first + last, 0);
}

TEST_F(HydrotopeFile, NetworkFaultsAreReported) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> links;  // HRUID, downstream
    std::vector<int> errors;
    int number;  // integer parameter of the first error
  };
  const std::vector<Case> cases = {
      {"two chains", {{1, 2}, {2, 0}, {3, 4}, {4, 0}}, {253}, 0},
      {"5 into 3", {{3, 0}, {5, 3}}, {258}, 5},
      {"nine into 10", {{1, 10}, {2, 10}, {3, 10}, {4, 10}, {5, 10}, {6, 10}, {7, 10}, {8, 10}, {9, 10}, {10, 0}}, {257}, 10},
      {"all unnumbered", {{0, 0}, {0, 0}}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    std::vector<std::string> lines;
    const double share = 100.0 / static_cast<double>(c.links.size());
    char text[16];
    std::snprintf(text, sizeof text, "%.3f", share);
    for (const auto& [id, down] : c.links) lines.push_back(hru_line(net_line(lines.empty() ? "A001" : "", id, down, text)));
    load(efl13({SET_A}, lines));
    const size_t logged = log_entries().size();
    EXPECT_EQ(aggregate("A001"), c.errors.empty());
    EXPECT_EQ(errors(), c.errors);
    if (c.number) {
      char expect[16];
      std::snprintf(expect, sizeof expect, "%8d", c.number);
      EXPECT_NE(error_text().find(expect), std::string::npos) << error_text();
    }
    if (c.errors.empty()) {
      EXPECT_FALSE(network_);
      EXPECT_EQ(log_entries().size(), logged);
      for (const EFL_RECORD* h : hydrotopes()) {
        EXPECT_TRUE(h->LOUTLET);
        ASSERT_NE(h->CSPTR, nullptr);  // a table object without rows
        EXPECT_EQ(h->CSPTR->NROW, 0);
      }
    }
  }
}

TEST_F(HydrotopeFile, AggregationOptionsAreRefusedWithIrrigationOrANetwork) {
  dir_.write("Sys.KAL", "[EZG]\r\nKF_Toleranz_mmh=2.0\r\n");
  fresh(true);
  irrigation_object(100.0f);
  HruText irrigated = share_line("A001", "100.0");
  irrigated.irr = 1;
  load(efl13({SET_A}, {hru_line(irrigated)}));
  EXPECT_FALSE(aggregate("A001"));
  EXPECT_EQ(errors(), (std::vector<int>{256}));
  const std::string t = error_text();
  EXPECT_NE(t.find("(HRU-Flownetwork OR Irrigation) AND kf_Tolerance_Aggregation"), std::string::npos) << t;
  EXPECT_NE(t.find("kf_Tolerance_Aggregation without HRU flownetwork and without Irrigation."), std::string::npos);
}

TEST_F(HydrotopeFile, OlderLayoutsLeaveTheNetworkColumnsOut) {
  // Layout 1.0: key, slope, share, soil profile, land use, a real at 33-36
  // and a digit at 41; the settings keep their defaults.
  std::string line(41, ' ');
  put_at(line, 4, 4, "A001");
  put_at(line, 11, 4, "1.0");
  put_at(line, 16, 6, "100.0");
  put_at(line, 23, 4, "1");
  put_at(line, 28, 4, "1");
  put_at(line, 33, 4, "0.0");
  put_at(line, 41, 1, "1");
  open(EFL_UNIT, "Sys.EFL", "[SETTINGS]\r\nVERSION=1.0\r\n" + line + "\r\n");
  // The two lines of the settings section parse in this layout too.
  ASSERT_EQ(EFL_READHRU(EFL_UNIT), 3);
  ASSERT_TRUE(EFL_ALLOCATE(3, 1, 43));
  ASSERT_TRUE(EFLSET_ALLOCATE(1));
  ASSERT_TRUE(aggregate("A001")) << error_text();
  const auto h = hydrotopes();
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0]->HRUID, 0);
  EXPECT_TRUE(h[0]->LOUTLET);
  EXPECT_FALSE(network_);
  EXPECT_EQ(h[0]->CSPTR, nullptr);  // no rating tables before layout 1.2
  EXPECT_EQ(EFLSET_GET(h[0]->IEFLSET)->MAXBRANCHES, 1);
}

}  // namespace
}  // namespace qx::test
