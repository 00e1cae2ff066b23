/*
 * Runs the link check on small hand-made networks and compares the message numbers it writes with
 * the expected ones. Keys are first turned into the arrays the check reads, with links resolved to
 * 1-based positions; the fixture then runs the check, flushes the error unit and reads the numbers
 * back from the file. The last test adds elements one at a time and looks at the counts by kind,
 * the full container and the search by key.
 */
#include "network/link_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/messages.h"
#include "core/unit_table.h"
#include "network/element_kinds.h"
#include "support/fresh_job.h"
#include "support/message_numbers.h"
#include "support/temp_dir.h"

namespace qx {
namespace {

// One element of a hand-made network: key, outflow keys, inflow keys; the
// positions are resolved from the keys as the reader does.
struct LinkElem {
  std::string key;
  // At most 3 outflow keys, and 8 inflow keys below: make_net copies them into that many slots
  // without testing the length.
  std::vector<std::string> out;
  std::vector<std::string> in;
};

NetworkArrays make_net(const std::vector<LinkElem>& es) {
  NetworkArrays net;
  net.resize(es.size());
  for (size_t j = 0; j < es.size(); ++j) {
    net.KENSYS[j] = es[j].key;
    // A key whose kind comes back negative is stored with kind 0.
    net.KSYS[j] = std::max(ksys_of_key(es[j].key), 0);
    for (size_t m = 0; m < es[j].out.size(); ++m) net.ABSYS[j][m] = es[j].out[m];
    for (size_t l = 0; l < es[j].in.size(); ++l) net.ZUSYS[j][l] = es[j].in[l];
  }
  // Positions count from 1, so 0 stands both for an empty slot and for a key that no element has;
  // only the key text tells them apart. With A1 and S1 in the network, S1 gives 2 and S9 gives 0.
  // Of two equal keys the first wins.
  auto find = [&](const ElementKey& k) -> int32_t {
    if (k.empty()) return 0;
    for (size_t i = 0; i < es.size(); ++i)
      if (net.KENSYS[i] == k) return static_cast<int32_t>(i + 1);
    return 0;
  };
  // A second pass, because a link may name an element further down whose key the first pass has
  // not stored yet.
  for (size_t j = 0; j < es.size(); ++j) {
    for (size_t l = 0; l < 8; ++l) net.IZU[j][l] = find(net.ZUSYS[j][l]);
    for (size_t m = 0; m < 3; ++m) net.IAB[j][m] = find(net.ABSYS[j][m]);
  }
  return net;
}

class LinkCheck : public test::FreshJobTest {
 protected:
  void SetUp() override {
    FreshJobTest::SetUp();
    err_ = dir_.file("Sys.err");
    msg_set_file_names(err_, dir_.file("Sys.wrn"));
    // Errors go to unit 7, the one that check flushes before it reads the file; warnings go to
    // unit 8.
    MSG_SET_UNITS(7, 8);
  }
  // Gives the numbers found in the whole error file, which it does not empty itself.
  std::vector<int> check(const std::vector<LinkElem>& es, bool* result = nullptr) {
    const NetworkArrays net = make_net(es);
    const bool ok = SYS_LINKNET(static_cast<int32_t>(net.size()), net);
    if (result) *result = ok;
    unit_flush(7);
    return test::message_numbers(err_);
  }
  test::TempDir dir_;
  std::string err_;
};

TEST_F(LinkCheck, ValidNetworksPass) {
  bool ok = false;
  EXPECT_TRUE(check({{"A1", {}, {}}}, &ok).empty());
  EXPECT_TRUE(ok);
  // A catchment into a diversion into a reach and a reservoir, both into the outlet.
  EXPECT_TRUE(check({{"A1", {"V1"}, {}},
                     {"V1", {"S1", "T1"}, {"A1"}},
                     {"S1", {"T1"}, {"V1"}},
                     {"T1", {"ZPG1"}, {"V1", "S1"}},
                     {"ZPG1", {}, {"T1"}}},
                    &ok)
                  .empty());
  EXPECT_TRUE(ok);
  // Groundwater may feed an element before it and be fed from after it.
  EXPECT_TRUE(check({{"G1", {"A1"}, {"S1"}}, {"A1", {"S1"}, {"G1"}}, {"S1", {"G1"}, {"A1"}}}, &ok).empty());
  EXPECT_TRUE(ok);
}

struct LinkCase {
  const char* what;
  std::vector<LinkElem> net;
  // The expected numbers with repeats. One network can break several rules: S1 feeding itself
  // gives 104 for the position and 106 because it does not list itself as an outlet.
  std::vector<int> messages;
};

TEST_F(LinkCheck, EachFaultGivesItsMessage) {
  const std::vector<LinkCase> cases = {
      {"inflow into an inflow element, unresolved, and two outlets",
       {{"A1", {"E1"}, {}}, {"E1", {"S1", "S2"}, {"A1", "X9"}}, {"S1", {}, {"E1"}}, {"S2", {}, {"E1"}}},
       {101, 101, 102, 111}},
      {"unresolved outflow", {{"A1", {"S9"}, {}}}, {103}},
      {"feeder at the same position", {{"S1", {}, {"S1"}}}, {104, 106}},
      {"outlet back to itself", {{"A1", {"A1"}, {"A1"}}}, {104, 105}},
      {"outlet to an element before", {{"S1", {}, {}}, {"A1", {"S1"}, {}}}, {105, 107}},
      {"inflow without the feeder's outlet", {{"A1", {}, {}}, {"S1", {}, {"A1"}}}, {106}},
      {"second of two inflows unmirrored",
       {{"A1", {"S1"}, {}}, {"A2", {}, {}}, {"S1", {}, {"A1", "A2"}}},
       {106}},
      {"first outlet unmirrored, third empty", {{"A1", {"S1"}, {}}, {"S1", {}, {}}}, {107}},
      {"diversion with one outlet", {{"V1", {"S1"}, {}}, {"S1", {}, {"V1"}}}, {108}},
      {"feeder listed three times",
       {{"A1", {"S1"}, {}}, {"S1", {}, {"A1", "A1", "X1", "X2", "A1"}}},
       {102, 102, 109, 109, 109}},
      {"outlet without inflow", {{"ZPG1", {}, {}}}, {110}},
      {"outlet with two inflows",
       {{"A1", {"ZPG1"}, {}}, {"A2", {"ZPG1"}, {}}, {"ZPG1", {}, {"A1", "A2"}}},
       {110}},
      {"basin with two outlets", {{"B1", {"S1", "S2"}, {}}, {"S1", {}, {"B1"}}, {"S2", {}, {"B1"}}}, {111}},
      {"reach with three outlets",
       {{"S1", {"A1", "A2", "A3"}, {}}, {"A1", {}, {"S1"}}, {"A2", {}, {"S1"}}, {"A3", {}, {"S1"}}},
       {112}},
      {"inflow element with three outlets",
       {{"E1", {"A1", "A2", "A3"}, {}}, {"A1", {}, {"E1"}}, {"A2", {}, {"E1"}}, {"A3", {}, {"E1"}}},
       {111, 112}},
      {"diversion with three outlets",
       {{"V1", {"A1", "A2", "A3"}, {}}, {"A1", {}, {"V1"}}, {"A2", {}, {"V1"}}, {"A3", {}, {"V1"}}},
       {112}},
  };
  for (const auto& c : cases) {
    // The fixture is set up anew for each row, so that messages of one row are not found again in
    // the next.
    SetUp();
    // Starts as true, so the row fails if the check does not report its result.
    bool ok = true;
    EXPECT_EQ(check(c.net, &ok), c.messages) << c.what;
    EXPECT_FALSE(ok) << c.what;
    TearDown();
  }
}

TEST_F(LinkCheck, OutletIntoGroundwaterNeedsNoMirror) {
  // The reader enters no feeder into a groundwater storage's inflow list; an
  // outlet into one passes whichever outlet it is.
  bool ok = false;
  // A1 names G1 as an outlet while G1 lists no inflow. The same gap between A1 and S1 gives
  // message 107 in the table above.
  EXPECT_TRUE(check({{"G1", {}, {}}, {"A1", {"S1", "G1"}, {}}, {"S1", {}, {"A1"}}}, &ok).empty());
  EXPECT_TRUE(check({{"G1", {}, {}}, {"A1", {"S1", "S2", "G1"}, {}}, {"S1", {}, {"A1"}}, {"S2", {}, {"A1"}}}, &ok)
                  .empty());
  EXPECT_TRUE(ok);
}

TEST_F(LinkCheck, AddElemCountsByKind) {
  // Room for exactly four elements, so that the fifth one below finds no place.
  ASSERT_TRUE(ELEM_ALLOCATE(4));
  ElementCounts counts;
  const std::array<int32_t, 8> izu{};
  const std::array<int32_t, 3> iab{};
  const std::array<ElementKey, 3> absys{};
  int32_t n = 0;
  for (auto [key, k] : {std::pair{"A1", 2}, {"A2", 2}, {"P1", 9}, {"ZPG1", 99}}) {
    ++n;
    EXPECT_TRUE(SYS_ADDELEM(counts, n, n, "x", key, k, 0.0f, 0.0f, 0, false, false, izu, iab, absys));
  }
  // Of the four kinds added only the two catchments, kind 2, count here.
  EXPECT_EQ(counts.NEZG, 2);
  EXPECT_EQ(counts.NELEM, 0);  // NELEM is the reader's
  // An element that is turned away must leave the count as it was.
  EXPECT_FALSE(SYS_ADDELEM(counts, 5, 5, "x", "A3", 2, 0.0f, 0.0f, 0, false, false, izu, iab, absys));
  EXPECT_EQ(counts.NEZG, 2);
  // The search gives the 1-based position, or 0 if there is none, and upper and lower case differ.
  EXPECT_EQ(ELEM_FIND("P1"), 3);
  EXPECT_EQ(ELEM_FIND("p1"), 0);
}

}  // namespace
}  // namespace qx
