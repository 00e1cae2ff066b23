// The module frame of the four mesh job types: slots and their start values,
// a later task's fresh containers, the look-ups, and a terminate that closes
// the module's own units only.
#include <gtest/gtest.h>

#include <cfloat>

#include "core/unit_table.h"
#include "mesh_fixture.h"
#include "tasks/mesh/sms_impuls_job.h"
#include "tasks/mesh/sms_max_job.h"
#include "tasks/mesh/sms_zre_job.h"
#include "tasks/mesh/sms_zreread_job.h"

namespace qx::test {
namespace {

using MeshModuleTest = MeshTest;

TEST_F(MeshModuleTest, SlotsFillInOrderAndALaterTaskStartsAgain) {
  EXPECT_TRUE(TSMSMAX_INI(3));
  EXPECT_EQ(TSMSMAX_CREATE(), 1);
  EXPECT_EQ(TSMSMAX_CREATE(), 2);
  EXPECT_EQ(TSMSMAX_CREATE(), 3);
  entries();
  EXPECT_EQ(TSMSMAX_CREATE(), -301);
  EXPECT_EQ(entries(), (std::vector<LogEntry>{{"ERROR", "alle TASK-SMS-MAX Types bereits besetzt {Create}!"}}));
  const TSMSMAX& j = *TSMSMAX_GETBYINDEX(2);
  EXPECT_EQ(j.StartTS, 0.0f);
  EXPECT_EQ(j.EndTS, FLT_MAX);
  EXPECT_EQ(j.OBJNR, 2);
  EXPECT_EQ(j.ID, 2);
  EXPECT_EQ(j.SECTION.len(), 0u);
  TSMSMAX_SETSECTION(2, "MAX2  ");
  EXPECT_EQ(TSMSMAX_GET(2)->SECTION.view(), "MAX2");
  EXPECT_EQ(TSMSMAX_GET(4), nullptr);
  EXPECT_EQ(TSMSMAX_GETBYINDEX(0), nullptr);
  // The next task's INI discards the jobs.
  EXPECT_TRUE(TSMSMAX_INI(1));
  EXPECT_EQ(TSMSMAX_GETBYINDEX(2), nullptr);
  EXPECT_EQ(TSMSMAX_CREATE(), 1);
  EXPECT_EQ(TSMSMAX_GET(1)->SECTION.len(), 0u);
  TSMSMAX_RELEASE_ALL();
  EXPECT_EQ(TSMSMAX_GET(1), nullptr);

  // The other types' texts and start values.
  EXPECT_TRUE(TSMSIMPULS_INI(1));
  EXPECT_EQ(TSMSIMPULS_CREATE(), 1);
  EXPECT_EQ(TSMSIMPULS_GET(1)->CalcMode, 1);
  EXPECT_TRUE(TSMSZRE_INI(0));
  EXPECT_TRUE(TSMSZREREAD_INI(0));
  entries();
  EXPECT_EQ(TSMSIMPULS_CREATE(), -301);
  EXPECT_EQ(TSMSZRE_CREATE(), -301);
  EXPECT_EQ(TSMSZREREAD_CREATE(), -301);
  EXPECT_EQ(errors(), (std::vector<std::string>{"alle TASK-SMS-IMPULS Types bereits besetzt {Create}!",
                                                 "alle TASK-SMS-ZRE Types bereits besetzt {Create}!",
                                                 "alle TASK-SMS-ZRE-READ Types bereits besetzt {Create}!"}));
  std::string v;
  EXPECT_FLOAT_EQ(TSMS_VERSION(v), 1.1f);
  EXPECT_EQ(v, "1.1");
}

TEST_F(MeshModuleTest, AJobThatWasNotCreatedDoesNothing) {
  EXPECT_TRUE(TSMSMAX_INI(1));
  EXPECT_TRUE(TSMSZRE_INI(1));
  EXPECT_TRUE(TSMSZREREAD_INI(1));
  EXPECT_TRUE(TSMSIMPULS_INI(1));
  entries();
  EXPECT_TRUE(TSMSMAX_READ(-301, "J", kTemplateUnit, "none.tsk"));
  EXPECT_TRUE(TSMSMAX_PROCESS(-301));
  EXPECT_TRUE(TSMSIMPULS_READ(-301, "J", kTemplateUnit, "none.tsk"));
  EXPECT_TRUE(TSMSIMPULS_PROCESS(-301));
  EXPECT_TRUE(TSMSZREREAD_READ(-301, "J", kTemplateUnit, "none.tsk"));
  EXPECT_TRUE(TSMSZREREAD_PROCESS(-301));
  EXPECT_TRUE(TSMSZRE_READ(-301, "J", kTemplateUnit, "none.tsk"));
  // The merge job reports a missing job as a failure.
  EXPECT_FALSE(TSMSZRE_PROCESS(-301, 1, 1, 1));
  EXPECT_TRUE(errors().empty());
}

TEST_F(MeshModuleTest, TerminateClosesTheModulesOwnUnitsOnly) {
  // The unit numbers a job would use, one held by the caller.
  const std::string mine = write_lines("mine.dat", {"x"});
  ASSERT_EQ(FILE_OPEN_TEXT(611, mine, 1), 1);
  MeshModuleState& s = mesh_state();
  s.SMS_UNIT_IN = 611;
  ASSERT_TRUE(TSMS_OPEN_FILE(612, dir_.file("out.dat"), "WRITE", "UNKNOWN"));
  s.SMS_UNIT_OUT = 612;
  s.SMS_NODES = 4;
  s.SMS_DATATYPE = SMS_TYPE_VECTOR;
  s.M_R8ALLOC.assign(4, 1.0);
  entries();
  TSMS_TERMINATE();
  EXPECT_TRUE(unit_is_connected(611));
  EXPECT_FALSE(unit_is_connected(612));
  EXPECT_EQ(s.SMS_NODES, 0);
  EXPECT_EQ(s.SMS_DATATYPE, SMS_TYPE_NONE);
  EXPECT_TRUE(s.M_R8ALLOC.empty());
  // Again: nothing further, nothing logged.
  TSMS_TERMINATE();
  EXPECT_TRUE(unit_is_connected(611));
  EXPECT_TRUE(entries().empty());
}

}  // namespace
}  // namespace qx::test
