// The parameter updates of a reservoir and the function table an update of
// tabulated functions addresses.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "elements/reservoir/reservoir_results.h"
#include "elements/reservoir/reservoir_run_fixture.h"

namespace qx::test {
namespace {

class ReservoirUpdates : public ReservoirRunTest {
 protected:
  // T001 of 3,000,000 m3 with a sequence function "QAB" and a cycle
  // function "QCY" over table 7.
  TAL_RECORD& held() {
    TAL_RECORD& r = reservoir(3e6, 1e6, 2);
    TalFunctionInput a = release(1, "QAB", 1.0f, 0);
    a.SKALTYP = TAL_SOURCE_SEQUENCE;
    function(a);
    TFKT_RECORD& c = function(release(2, "QCY", 2.0f, 7));
    c.LAKTIV = true;
    c.JGGID = 3;
    c.HYAID = 0;
    TFKT_GET(r.FUNID[0])->LAKTIV = true;
    return r;
  }
  bool update(std::string_view key, std::string_view code, std::vector<double> v) {
    return TAL_UPDATE(1, key, code, static_cast<int32_t>(v.size()), v);
  }
};

// "VOL" in thousand m3: start, current and previous content within
// 1 .. capacity; the update counts as not applied, the entry shows v.
TEST_F(ReservoirUpdates, StartContent) {
  TAL_RECORD& r = held();
  struct Case {
    double v, content;
  };
  for (const Case c : {Case{5.0, 5000.0}, Case{5000.0, 3e6}, Case{0.0, 1.0}}) {
    r.LSTARTUPD = false;
    EXPECT_FALSE(update("VOL", "", {c.v})) << c.v;
    EXPECT_DOUBLE_EQ(r.VOLSTART, c.content) << c.v;
    EXPECT_DOUBLE_EQ(TAL_GETSTARTVOL(1), c.content) << c.v;
    EXPECT_DOUBLE_EQ(r.VOLTAL[0], c.content) << c.v;
    EXPECT_DOUBLE_EQ(r.VOLTAL[1], c.content) << c.v;
    EXPECT_TRUE(r.LSTARTUPD);
  }
  EXPECT_EQ(log_count("", "Anfangsinhalt"), 3);
}

// "QACTIVE" 0 switches a function off as the reader stores an inactive
// one; 1 on an inactive one is refused; other cases do nothing.
TEST_F(ReservoirUpdates, SwitchingFunctionsOff) {
  TAL_RECORD& r = held();
  TFKT_RECORD& c = *TFKT_GET(r.FUNID[1]);
  EXPECT_FALSE(update("QACTIVE", "QCY", {1.0}));  // active already
  EXPECT_FALSE(update("QACTIVE", "QCY", {0.5}));
  EXPECT_TRUE(c.LAKTIV);
  EXPECT_TRUE(update("QACTIVE", "QCY", {0.0}));
  EXPECT_FALSE(c.LAKTIV);
  EXPECT_EQ(c.FKTTYP, 0);
  EXPECT_EQ(c.SKALTYP, TAL_SOURCE_CYCLES);
  EXPECT_FLOAT_EQ(c.QM, 0.0f);
  EXPECT_EQ(c.JGGID, 0);
  EXPECT_EQ(log_count("", "Abgabe QCY aktiv [0/1]"), 1);
  EXPECT_FALSE(update("QACTIVE", "QCY", {0.0}));  // inactive already
  EXPECT_FALSE(update("QACTIVE", "QCY", {1.0}));
  EXPECT_FALSE(c.LAKTIV);
  EXPECT_EQ(log_count("ERROR", "Activating the inactive release T001_QCY with an update is not possible! #200"), 1);
}

// "QAB" stores a sequence only in a sequence function; "QM" reaches the
// code; an unknown key or code changes nothing.
TEST_F(ReservoirUpdates, SequencesMeansAndOtherKeys) {
  TAL_RECORD& r = held();
  TFKT_RECORD& a = *TFKT_GET(r.FUNID[0]);
  EXPECT_TRUE(update("QAB", "QAB", {1.0, 2.0, 3.0}));
  ASSERT_EQ(a.NQAB, 3);
  EXPECT_FLOAT_EQ(a.QAB[2], 3.0f);
  EXPECT_EQ(log_count("", "Abgabensequenz"), 1);
  EXPECT_TRUE(TAL_UPDATE(1, "QAB", "QAB", 0, std::vector<double>{9.0}));
  EXPECT_EQ(a.NQAB, 0);
  EXPECT_FALSE(update("QAB", "QCY", {1.0}));  // not a sequence function
  EXPECT_FALSE(update("QAB", "XXX", {1.0}));
  EXPECT_TRUE(update("QM", "QCY", {4.5}));
  EXPECT_FLOAT_EQ(TFKT_GET(r.FUNID[1])->QM, 4.5f);
  EXPECT_FALSE(update("QM", "XXX", {4.5}));
  EXPECT_FALSE(update("HYA_WEHRKANTE", "QCY", {101.0}));  // no structure; the entry all the same
  EXPECT_EQ(log_count("", "Wehrkante QCY"), 1);
  EXPECT_FALSE(update("IsOUTPUTMCS", "QCY", {1.0}));
  EXPECT_FALSE(update("WSP", "QCY", {1.0}));
  EXPECT_EQ(TAL_FKTFORKEY(1, "FKT_REPLACE", "QCY"), 7);
  EXPECT_EQ(TAL_FKTFORKEY(1, "FKT", "QCY  "), 7);
  EXPECT_EQ(TAL_FKTFORKEY(1, "QM", "QCY"), 0);
  EXPECT_EQ(TAL_FKTFORKEY(1, "FKT", "   "), 0);
  EXPECT_EQ(TAL_FKTFORKEY(1, "FKT", "XXX"), 0);
}

}  // namespace
}  // namespace qx::test
