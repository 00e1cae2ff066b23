// The current inflow of a forecast from the measured months before its
// start.
#include <gtest/gtest.h>

#include <array>

#include "generator_fixture.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_value.h"

namespace qx::test {
namespace {

using namespace qx::generator;

class GenInflow : public GeneratorTest {
 protected:
  void SetUp() override {
    GeneratorTest::SetUp();
    one_generator();
    ASSERT_EQ(QMON_INI(1), 1);
    ASSERT_EQ(QMON_CREATE(), 1);
    QmonRecord* q = QMON_GET(1);
    q->InputBinFile = dir_.file("q.bin");
    q->UnitBin = 127;
    q->Interpretation = 2;  // each value holds to the next stamp
    q->R4QT = {0.0f, 7.0f, 8.0f, 9.0f};
    new_entries();
  }
  // Monthly blocks from 1 August 2010: one value per month, the last stamp
  // closing the last month.
  void series(std::vector<float> months) {
    std::vector<double> dates;
    for (size_t i = 0; i <= months.size(); ++i)
      dates.push_back(gen_add_months(DATE_JOIN(2010, 8, 1, 0, 0), static_cast<int32_t>(i)));
    months.push_back(months.back());
    ASSERT_GT(BIN_WRITESERIES(gen_channel_unit(126), dir_.file("q.bin"), false, static_cast<int32_t>(dates.size()),
                              dates, months),
              0);
  }
  const QmonRecord& q() { return *QMON_GET(1); }
};

TEST_F(GenInflow, TheMonthsBeforeTheStartAndTheMonthThatBeginsThere) {
  series({1.0f, 3.25f, 5.0f, 12.5f, 20.0f});  // August to December
  EXPECT_EQ(GEN_PREPROCESS_INFLOW(1, "01.11.2010 00:00"), 1);
  EXPECT_EQ(q().R4QT[3], 1.0f);
  EXPECT_EQ(q().R4QT[2], 3.25f);
  EXPECT_EQ(q().R4QT[1], 5.0f);
  EXPECT_EQ(new_texts("INFO"),
            (std::vector<std::string>{
                w("PreProcess - Zuflussgenerierung - aktueller Zufluss [m³/s]:  12.500 (Monatsmittelwert)"),
                w("PreProcess - Zuflussgenerierung - Zufluss t-1 (Monatsmittelwert) [m³/s]:   5.000"),
                w("PreProcess - Zuflussgenerierung - Zufluss t-2 (Monatsmittelwert) [m³/s]:   3.250"),
                w("PreProcess - Zuflussgenerierung - Zufluss t-3 (Monatsmittelwert) [m³/s]:   1.000")}));
  EXPECT_EQ(w("³"), "\xB3");
  EXPECT_EQ(GEN_PREPROCESS_INFLOW(2, "01.11.2010 00:00"), GEN_RC_INVALID);
}

TEST_F(GenInflow, ASeriesEndingBeforeTheStartReportsItsLastValue) {
  series({1.0f, 2.0f, 10000.0f});  // August to October, last stamp 1 November
  EXPECT_EQ(GEN_PREPROCESS_INFLOW(1, "01.12.2010 00:00"), 1);
  const std::vector<std::string> info = new_texts("INFO");
  ASSERT_FALSE(info.empty());
  EXPECT_EQ(info[0], w("PreProcess - Zuflussgenerierung - aktueller Zufluss [m³/s]:******** (letzter Messwert)"));
}

TEST_F(GenInflow, ASeriesEndingAtTheStartTakesTheMonthBranch) {
  series({1.0f, 2.0f, 3.0f});  // August to October, last stamp 1 November
  EXPECT_EQ(GEN_PREPROCESS_INFLOW(1, "01.11.2010 00:00"), 1);
  EXPECT_EQ(q().R4QT[3], 1.0f);
  EXPECT_EQ(q().R4QT[1], 3.0f);
  const std::vector<std::string> info = new_texts("INFO");
  ASSERT_FALSE(info.empty());
  EXPECT_TRUE(info[0].ends_with(" (Monatsmittelwert)")) << info[0];
}

TEST_F(GenInflow, TwoMonthsAreTooFew) {
  // August and September, the last stamp 1 October: the window from
  // 1 September holds one month.
  series({1.0f, 2.0f});
  EXPECT_EQ(GEN_PREPROCESS_INFLOW(1, "01.12.2010 00:00"), 0);
  EXPECT_EQ(q().R4QT[1], 7.0f);
  EXPECT_EQ(new_texts("ERROR"), std::vector<std::string>{"Die letzten 3 Monatsmittelwerte konnten in " +
                                                         dir_.file("q.bin") +
                                                         " im Zeitraum von: 01.09.2010 00:00 bis: 01.12.2010 00:00 "
                                                         "nicht ermittelt werden !"});
}

}  // namespace
}  // namespace qx::test
