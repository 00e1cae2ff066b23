// The containers of the yearbook module, its binary writer and its end.
#include <gtest/gtest.h>

#include <filesystem>

#include "tasks/yearbook/etpcalc_job.h"
#include "tasks/yearbook/hyojahrbuch_job.h"
#include "tasks/yearbook/hypolimgrz_job.h"
#include "tasks/yearbook/yearbook_fixture.h"

namespace qx::test {
namespace {

using YearbookModuleTest = YearbookTest;

TEST_F(YearbookModuleTest, ContainersOfTheThreeTypes) {
  EXPECT_EQ(THYO_VERSION(), "1.0");
  ASSERT_TRUE(THYOBUCH_INI(0));
  EXPECT_EQ(THYOBUCH_CREATE(), -301);
  EXPECT_EQ(errors(), std::vector<std::string>{"alle TASK-HYOBUCH Types bereits besetzt {Create}!"});

  ASSERT_TRUE(THYPOGRZ_INI(2));
  EXPECT_EQ(THYPOGRZ_CREATE(), 1);
  EXPECT_EQ(THYPOGRZ_CREATE(), 2);
  EXPECT_EQ(THYPOGRZ_CREATE(), -301);
  EXPECT_EQ(errors(), std::vector<std::string>{"alle TASK-HYPOGRZ Types bereits besetzt {Create}!"});
  ASSERT_NE(THYPOGRZ_FIND(2), nullptr);
  EXPECT_EQ(THYPOGRZ_FIND(2)->THypolimnion, 10.0f);
  for (const int32_t n : {-301, 0, 3}) EXPECT_EQ(THYPOGRZ_FIND(n), nullptr) << n;
  EXPECT_EQ(THYPOGRZ_GET(3), nullptr);
  // A second INI discards the jobs: creation starts at 1 again.
  ASSERT_TRUE(THYPOGRZ_INI(1));
  EXPECT_EQ(THYPOGRZ_FIND(2), nullptr);
  EXPECT_EQ(THYPOGRZ_CREATE(), 1);

  ASSERT_TRUE(TETPCALC_INI(1));
  EXPECT_EQ(TETPCALC_CREATE(), 1);
  EXPECT_EQ(TETPCALC_GET(1)->latitude, 53.0f);
  EXPECT_EQ(TETPCALC_GET(1)->wind_height, 3.0f);
  EXPECT_EQ(TETPCALC_CREATE(), -301);
  EXPECT_EQ(errors(), std::vector<std::string>{"alle TASK-ETPCALC Types bereits besetzt {Create}!"});

  // A number that names no job: nothing but the reading's entry, success.
  EXPECT_TRUE(TETPCALC_READ(-301, "S", kTemplateUnit, "none.tsk"));
  EXPECT_TRUE(TETPCALC_PROCESS(-301));
  EXPECT_EQ(errors(), std::vector<std::string>{});

  for (int i = 0; i < 3; ++i) THYO_TERMINATE();
  EXPECT_EQ(THYPOGRZ_FIND(1), nullptr);
  EXPECT_EQ(TETPCALC_FIND(1), nullptr);
  EXPECT_EQ(TETPCALC_CREATE(), -301);
}

TEST_F(YearbookModuleTest, WriteBinWithoutValuesDeletesTheOldFile) {
  const std::string old = write_series("old.bin", {1.0f, 2.0f}, DATE_JOIN(2001, 1, 1, 0, 0, 0));
  entries();
  THYO_FREE_ARRAYS();
  EXPECT_FALSE(THYO_PROCESS_WRITEBIN(old));
  EXPECT_FALSE(std::filesystem::exists(old));
  EXPECT_EQ(errors(), std::vector<std::string>{"Keine Werte geschrieben in Datei \"" + old + "{THYO_PROCESS_WRITEBIN}!"});

  HyoWork& w = hyo_work();
  w.M_R8ARR = {DATE_JOIN(2001, 1, 1, 0, 0, 0), DATE_JOIN(2001, 1, 2, 0, 0, 0)};
  w.M_R4ARR = {3.5f, 4.5f};
  w.value_count = 2;
  hyo_output_unit() = 2112;
  EXPECT_TRUE(THYO_PROCESS_WRITEBIN(old));
  EXPECT_EQ(read_series(old).values, (std::vector<float>{3.5f, 4.5f}));
  EXPECT_FALSE(std::filesystem::exists(old + "info"));
  EXPECT_FALSE(THYO_PROCESS_WRITEBIN(dir_.file("no/such/folder.bin")));
  EXPECT_EQ(errors().size(), 1u);
}

}  // namespace
}  // namespace qx::test
