#include "app/cycles_setup.h"

#include <string>

#include "app_fixture.h"
#include "model/cycles.h"

namespace qx {
namespace {

class CyclesSetup : public test::SetupTest {
 protected:
  // Writes the file and opens it on its unit, as the opening of the data
  // files does, and marks it present.
  void present(const std::string& ext, int32_t unit, const std::string& text) {
    UnitRequest props;
    props.status = UnitStatus::Old;
    props.action = UnitAction::Read;
    ASSERT_EQ(unit_connect(unit, dir_.write("Sys" + ext, text), props), UnitError::None);
    if (ext == ".TGG") sys().HAS_TGG = true;
    if (ext == ".WGG") sys().HAS_WGG = true;
    if (ext == ".JGG") sys().HAS_JGG = true;
  }
  static constexpr const char* kWeekly = "  1  1     1.0  1.0  1.0  1.0  1.0  1.0  1.0\n";
  static constexpr const char* kAnnual = "     1    1  1   1.0\n";
};

// Only the files present are read; the dash line comes before the heading.
TEST_F(CyclesSetup, ReadsThePresentFilesOnly) {
  present(".JGG", UNIT_JGG, kAnnual);
  SYS_READPAT(1, error_, warning_);
  EXPECT_FALSE(error_);
  EXPECT_TRUE(JGG_EXISTS(1));
  EXPECT_FALSE(cycles_state().WGGCONT.allocated());
  EXPECT_FALSE(cycles_state().TGGCONT.allocated());
  EXPECT_NE(console_.str().find("   -------------------------------\n" + std::string(15, ' ') +
                                "    Reading patterns (JGG/WGG/TGG)\n"),
            std::string::npos)
      << console_.str();
  EXPECT_EQ(console_.str().find("!!!!!"), std::string::npos);
}

// The first reader that ends with the error flag set frames its box and
// the files after it are not read; a flag set before the step stops it at
// the first file present.
TEST_F(CyclesSetup, StopsAtTheFirstFailingReader) {
  present(".WGG", UNIT_WGG, kWeekly);
  present(".JGG", UNIT_JGG, std::string(kAnnual) + "          1  1   2.0\n");
  SYS_READPAT(1, error_, warning_);
  EXPECT_TRUE(error_);
  EXPECT_TRUE(WGG_EXISTS(1));
  EXPECT_EQ(errors(), std::vector<int>({2603}));
  EXPECT_NE(console_.str().find("!!!!! Error in monthly patterns  !!!!!"), std::string::npos) << console_.str();

  reset();
  console_.str("");
  present(".TGG", UNIT_TGG, "");
  present(".WGG", UNIT_WGG, kWeekly);
  error_ = true;
  SYS_READPAT(1, error_, warning_);
  EXPECT_TRUE(cycles_state().TGGCONT.allocated());
  EXPECT_FALSE(cycles_state().WGGCONT.allocated());
  EXPECT_NE(console_.str().find("!!!!! Error in daily patterns   !!!!!"), std::string::npos) << console_.str();
  EXPECT_EQ(console_.str().find("weekly"), std::string::npos);
}

}  // namespace
}  // namespace qx
