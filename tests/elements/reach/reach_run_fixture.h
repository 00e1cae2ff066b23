// Shared set-up of the tests of reaches in a run: reaches read from a
// reach file, started, stepped and committed.
#pragma once
#include <initializer_list>
#include <string>
#include <vector>

#include "elements/reach/reach_fixture.h"
#include "elements/reach/reach_run.h"

namespace qx::test {

class ReachRunTest : public ReachTest {
 protected:
  // The records of the file, read in order as reaches 1, 2, ...
  void reaches(std::initializer_list<std::string> lines, std::initializer_list<std::string> keys) {
    allocate(static_cast<int32_t>(keys.size()));
    trs_file("2.0", lines);
    for (const std::string& k : keys) ASSERT_TRUE(read(k)) << error_text();
  }
  TRS_RECORD& rec(int32_t i) { return *TRS_GET(i); }
  // One pass of reach i with the inflow of this and of the previous step.
  std::array<float, 2> step(int32_t i, float inflow, float previous, int32_t pass = 1,
                            std::vector<int32_t> downstream = {}) {
    TrsStepInput in;
    in.dt = run_context().dtsec;
    in.date_text = "2000.10.01 01:00 ";
    in.inflow = {inflow, previous};
    in.downstream = downstream;
    in.pass = pass;
    in.groundwater = &groundwater_;
    std::array<float, 2> out{}, copy{};
    ok_ = TRS_STEP(i, in, out, copy);
    EXPECT_EQ(out, copy);
    return out;
  }
  bool ok_ = false;
  // What the steps gave to groundwater, in the order given.
  GroundwaterExchange groundwater_;
};

// Layout 2.0 records used by several tests.
// The rectangular channel 5 + 5 m wide, Strickler 30, surveyed 0 and 2 m
// above its base level 100 m, slope 1 per mille, L 5000 m (3 sections).
inline std::string rect_channel(const std::string& key, const std::string& mq = "1", const std::string& loss = "0",
                                const std::string& length = "5000") {
  return trs_tger(key, length, "1", "100", {"100", "5", "30", "5", "30", loss}, mq) + "\r\n" +
         trs_channel_row({"102", "5", "30", "5", "30", loss});
}
// The curve (A, Q) = (0, 0), (10, 5) at levels 0 and 2 m, L 1800 m: the
// volume 1800 A and the discharge A / 2 make a linear storage of K = 3600 s.
inline std::string linear_curve(const std::string& key, const std::string& mq = "1", const std::string& loss = "0") {
  return trs_tknl(key, "1800", "0", "0", "0", loss, mq) + "\r\n" + trs_curve_row("2", "10", "5", loss);
}

}  // namespace qx::test
