// The life cycle that the nine job types of series processing share: INI,
// CREATE with its failures, the look-up of READ and PROCESS, the modules'
// terminates and version texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/unit_table.h"
#include "series_fixture.h"
#include "tasks/checks/checks_module.h"
#include "tasks/checks/checks_jobs.h"
#include "tasks/checks/minmax_job.h"
#include "tasks/checks/gradient_job.h"
#include "tasks/command/command_module.h"
#include "tasks/command/command_jobs.h"
#include "tasks/command/cmd_job.h"
#include "tasks/save/save_module.h"
#include "tasks/save/save_jobs.h"
#include "tasks/save/save_job.h"
#include "tasks/series/series_module.h"
#include "tasks/series/series_jobs.h"
#include "tasks/series/binheader_job.h"
#include "tasks/series/prepare_job.h"
#include "tasks/series/search_job.h"
#include "tasks/series/peaklow_job.h"
#include "tasks/series/threshold_job.h"

namespace qx::test {
namespace {

// Describes one job type to a test that runs the same life cycle for all of them. Plain function
// pointers are enough, because the job types offer free functions with equal signatures and the
// lambdas in type_cases() capture nothing. INI makes a container for a number of jobs, CREATE
// hands out its slots, and fail_next() makes an allocation fail on purpose. The four texts are the
// log entries expected for those failures.
struct TypeCase {
  std::string keyword;
  bool (*ini)(int32_t);
  int32_t (*create)();
  void (*fail_next)(JobFault);
  std::string references_failed;
  std::string ids_failed;
  std::string no_free_slot;
  std::string object_failed;
};

// The texts are compared whole, so each type's own wording and brackets count. They differ between
// the types and cannot be put together from the keyword.
std::vector<TypeCase> type_cases() {
  return {
      {"SAVE", TSAVE_INI, TSAVE_CREATE, [](JobFault f) { save_jobs().fail_next(f); }, "TASK-SAVE {Container} konnte nicht allokiert werden {Ini}!",
       "TASK-SAVE {ID} konnte nicht allokiert werden {Ini}!", "alle TASK-SAVE Types bereits besetzt {Create}!",
       "TASK-SAVE {objptr} konnte nicht allokiert werden {Create}!"},
      {"CHK_MINMAX", TMINMAX_INI, TMINMAX_CREATE, [](JobFault f) { minmax_jobs().fail_next(f); },
       "TASK-MINMAX {Container} konnte nicht allokiert werden <Ini}!",
       "TASK-MINMAX {ID} konnte nicht allokiert werden {Ini}!", "alle TASK-MINMAX Types bereits besetzt {Create}!",
       "TASK-MINMAX {objptr} konnte nicht allokiert werden {Create}!"},
      {"CHK_GRADIENT", TCHKSLOPE_INI, TCHKSLOPE_CREATE, [](JobFault f) { gradient_jobs().fail_next(f); },
       "TASK-STEIGUNG {Container} konnte nicht allokiert werden {Ini}!",
       "TASK-STEIGUNG {ID} konnte nicht allokiert werden {Ini}!",
       "alle TASK-STEIGUNG Types bereits besetzt {Create}!",
       "TASK-STEIGUNG {objptr} konnte nicht allokiert werden {Create}!"},
      {"CMD", TCMD_INI, TCMD_CREATE, [](JobFault f) { cmd_jobs().fail_next(f); }, "Unable to allocate TASK-CMD {Container} {Ini}!",
       "Unable to allocate TASK-CMD {ID} {Ini}!", "all TASK-CMD Types already set {Create}!",
       "Unable to allocate TASK-CMD {objptr} {Create}!"},
      {"PREPARE", TZPREP_INI, TZPREP_CREATE, [](JobFault f) { prepare_jobs().fail_next(f); },
       "TASK-PREPARE {Container} konnte nicht allokiert werden {Ini}!",
       "TASK-PREPARE {ID} konnte nicht allokiert werden {Ini}!", "alle TASK-PREPARE Types bereits besetzt {Create}!",
       "TASK-PREPARE {objptr} konnte nicht allokiert werden {Create}!"},
      {"SEARCH", TZSEARCH_INI, TZSEARCH_CREATE, [](JobFault f) { search_jobs().fail_next(f); },
       "TASK-SEARCH {Container} konnte nicht allokiert werden {Ini}!",
       "TASK-SEARCH {ID} konnte nicht allokiert werden {Ini}!", "alle TASK-SEARCH Types bereits besetzt {Create}!",
       "TASK-SEARCH {objptr} konnte nicht allokiert werden {Create}!"},
      {"FLT_PEAKLOW", TFLTEXT_INI, TFLTEXT_CREATE, [](JobFault f) { peaklow_jobs().fail_next(f); },
       "TASK-FILTER(Scheitel/Tal) {Container} konnte nicht allokiert werden {Ini}!",
       "TASK-FILTER(Scheitel/Tal) {ID} konnte nicht allokiert werden {Ini}!",
       "alle TASK-FILTER(Scheitel-Tal) Types bereits besetzt {Create}!",
       "alle TASK-FILTER(Scheitel-Tal) konnte nicht allokiert werden {Create}!"},
      {"FLT_THRESHOLD", TFLTTHD_INI, TFLTTHD_CREATE, [](JobFault f) { threshold_jobs().fail_next(f); },
       "TASK-FILTER(Schwellwerte) {Container} konnte nicht allokiert werden {Ini}!",
       "TASK-FILTER(Schwellwerte) {ID} konnte nicht allokiert werden {Ini}!",
       "alle TASK-FILTER(Schwellwerte) Types bereits besetzt {Create}!",
       "alle TASK-FILTER(Schwellwerte) konnte nicht allokiert werden {Create}!"},
      {"BINHEADER", TZHEADER_INI, TZHEADER_CREATE, [](JobFault f) { binheader_jobs().fail_next(f); }, "Could not allocate TASK BINHEADER {Container} {Ini}!",
       "Could not allocate TASK BINHEADER {ID} {Ini}!", "no empty TASK-BINHEADER Types left {Create}!",
       "Could not allocate TASK-BINHEADER {objptr} {Create}!"},
  };
}

class SeriesLifeCycleTest : public SeriesTasksTest {};

// Takes every type through the same sequence. The return value -301 stands both for a full
// container and for an object that could not be made, so only the log text tells the two apart.
TEST_F(SeriesLifeCycleTest, EveryTypeGivesSlotsInOrderAndLogsItsOwnFailures) {
  for (const TypeCase& c : type_cases()) {
    SCOPED_TRACE(c.keyword);
    // Drops whatever the case before or the setup logged, since the checks below compare the
    // complete list of errors.
    entries();
    // Three jobs take the slots 1, 2, 3; a fourth finds no free slot.
    ASSERT_TRUE(c.ini(3));
    EXPECT_EQ(c.create(), 1);
    EXPECT_EQ(c.create(), 2);
    EXPECT_EQ(c.create(), 3);
    EXPECT_EQ(c.create(), -301);
    // Reading the errors also removes them, which is why the same single text can be expected
    // again after INI(0).
    EXPECT_EQ(errors(), std::vector<std::string>{c.no_free_slot});
    // A new INI discards the objects: CREATE starts again at slot 1.
    ASSERT_TRUE(c.ini(2));
    // Without the discard the earlier three jobs would still hold the slots, and a container for
    // two would be full.
    EXPECT_EQ(c.create(), 1);
    // INI(0): an empty container; every CREATE reports it full.
    EXPECT_TRUE(c.ini(0));
    EXPECT_EQ(c.create(), -301);
    EXPECT_EQ(errors(), std::vector<std::string>{c.no_free_slot});
    // The allocations made to fail: each has its text, and a failed INI
    // leaves the container empty.
    c.fail_next(JobFault::container);
    EXPECT_FALSE(c.ini(2));
    c.fail_next(JobFault::ids);
    EXPECT_FALSE(c.ini(2));
    // Shows that nothing was left half built: after the failed INI the container has no slots, so
    // this CREATE reports it full.
    EXPECT_EQ(c.create(), -301);
    ASSERT_TRUE(c.ini(2));
    c.fail_next(JobFault::object);
    EXPECT_EQ(c.create(), -301);
    EXPECT_EQ(c.create(), 1);  // the failed CREATE left the slot free
    // Four entries in the order of the calls: the container, the ids, the CREATE on the emptied
    // container, and the object. The successful calls in between add no error.
    EXPECT_EQ(errors(),
              (std::vector<std::string>{c.references_failed, c.ids_failed, c.no_free_slot, c.object_failed}));
  }
}

// Fixes the values a job has straight after CREATE, before any READ. An attribute that READ does
// not set would keep them, so a changed start value can change the result of a section that leaves
// it out.
TEST_F(SeriesLifeCycleTest, CreateGivesTheStartValuesOfEachType) {
  ASSERT_TRUE(TMINMAX_INI(1));
  ASSERT_EQ(TMINMAX_CREATE(), 1);
  const MinmaxJob& m = *TMINMAX_GETPTR(1);
  EXPECT_EQ(m.object_number, 1);
  EXPECT_EQ(m.id, 1);
  // Min starts above Max, so a new job does not yet describe a usable range.
  EXPECT_FLOAT_EQ(m.Min, 1.0f);
  EXPECT_FLOAT_EQ(m.Max, 0.0f);
  EXPECT_FLOAT_EQ(m.ErrorReplace, -9999.999f);
  EXPECT_EQ(m.LenOut, 15);
  EXPECT_EQ(m.DecimalOut, 3);
  ASSERT_TRUE(TZPREP_INI(1));
  ASSERT_EQ(TZPREP_CREATE(), 1);
  EXPECT_FLOAT_EQ(TZPREP_GETPTR(1)->Factor, 1.0f);
  EXPECT_FLOAT_EQ(TZPREP_GETPTR(1)->Expo, 1.0f);
  ASSERT_TRUE(TFLTTHD_INI(1));
  ASSERT_EQ(TFLTTHD_CREATE(), 1);
  EXPECT_TRUE(TFLTTHD_GETPTR(1)->DateIncreasing);
  ASSERT_TRUE(TZHEADER_INI(1));
  ASSERT_EQ(TZHEADER_CREATE(), 1);
  const BinHeaderJob& h = *TZHEADER_GETPTR(1);
  EXPECT_EQ(h.Interpretation.view(), "INTERPOL");
  EXPECT_EQ(h.SystemState.view(), "?");
  EXPECT_EQ(h.StartDate.view(), "01.01.1901 00:00:00");
  EXPECT_EQ(h.EndDate.view(), "01.01.1901 01:00:00");
  // An id past the only slot gives a null pointer, so callers have to test the result.
  EXPECT_EQ(TZHEADER_GETPTR(2), nullptr);
  TZHEADER_SETSECTION(1, "HEAD   ");
  // Five characters are compared so that the blank after HEAD is included: full() does not cut
  // trailing blanks.
  EXPECT_EQ(TZHEADER_GETPTR(1)->section.full().substr(0, 5), "HEAD ");
  std::string version;
  // Each version function returns the number and also writes it as text into its argument,
  // replacing what the call before left there.
  EXPECT_FLOAT_EQ(TSAVE_VERSION(version), 1.1f);
  EXPECT_EQ(version, "1.1");
  EXPECT_FLOAT_EQ(TCHK_VERSION(version), 1.0f);
  EXPECT_EQ(version, "1.0");
  EXPECT_FLOAT_EQ(TCMD_VERSION(version), 1.0f);
  EXPECT_FLOAT_EQ(TZRE_VERSION(version), 1.0f);
}

// READ and PROCESS accept any id. Without a job behind it they return true and do nothing more,
// apart from the progress entry that READ logs before it looks the job up.
TEST_F(SeriesLifeCycleTest, AnIdWithoutAJobIsSkippedAfterReadsOpeningEntry) {
  const std::string tpl = open_template({"[S]", "Input=%1", "Output=%2"});
  ASSERT_TRUE(TSAVE_INI(1));
  ASSERT_TRUE(TCMD_INI(1));
  ASSERT_TRUE(TZHEADER_INI(1));
  ASSERT_EQ(TSAVE_CREATE(), 1);
  ASSERT_EQ(TCMD_CREATE(), 1);
  ASSERT_EQ(TZHEADER_CREATE(), 1);
  entries();
  // The value a failed CREATE returns, the id just below the first slot, and the one just above
  // the only slot.
  for (int32_t id : {-301, 0, 2}) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(TSAVE_READ(id, "S", kTemplateUnit, tpl));
    EXPECT_TRUE(TCMD_READ(id, "S", kTemplateUnit, tpl));
    EXPECT_TRUE(TZHEADER_READ(id, "S", kTemplateUnit, tpl));
    EXPECT_TRUE(TSAVE_PROCESS(id));
    EXPECT_TRUE(TCMD_PROCESS(id));
    EXPECT_TRUE(TZHEADER_PROCESS(id));
    // The list is complete, so the three PROCESS calls logged nothing. Reading it empties the log
    // for the next id.
    EXPECT_EQ(lines(), (std::vector<std::string>{"PROGRESS; - ---{TSAVE_READ}", "PROGRESS; - ---{TCMD_READ}",
                                                 "PROGRESS; - ---{TZHEADER_READ}"}));
  }
  // The existing job 1 was not touched: none of the READ calls fell back to it and stored the
  // section name.
  EXPECT_TRUE(TSAVE_GETPTR(1)->section.empty());
}

// The modules differ in what they give up. The series module releases its containers as well as
// its buffers, SAVE releases its buffer and keeps its jobs, the checks keep theirs, and CMD's
// terminate does nothing. All but CMD's are run twice, because a task may end its module once per
// job.
TEST_F(SeriesLifeCycleTest, TerminatesReleaseWhatTheModulesHoldAndMayRunAgain) {
  // The series module: a FLT_PEAKLOW-only task, ended once per job.
  ASSERT_TRUE(TFLTEXT_INI(2));
  ASSERT_EQ(TFLTEXT_CREATE(), 1);
  SeriesModuleState& s = series_state();
  // Fills the shared buffers by hand, as if a job had been in the middle of its work, so that
  // there is something to release.
  s.peaklow.dates[0].assign(4, 1.0);
  s.peaklow.count = 4;
  s.M_R8ARR.assign(3, 0.0);
  s.M_R4ARR.assign(3, 0.0f);
  s.value_count = 3;
  s.read_unit = 1611;
  // Opens a real file under the unit number stored in read_unit, so the check below can tell
  // whether terminate closes the unit or merely forgets it.
  ASSERT_EQ(FILE_OPEN_TEXT(1611, dir_.write("open.txt", "x\r\n"), 1), 1);
  TZRE_TERMINATE();
  EXPECT_FALSE(unit_is_connected(1611));
  EXPECT_EQ(peaklow_jobs().count(), 0);
  // The capacity drops to 0 too, although only one of the two slots was in use: the container
  // itself is gone, and a new INI is needed before the next CREATE.
  EXPECT_EQ(peaklow_jobs().capacity(), 0);
  EXPECT_TRUE(s.peaklow.dates[0].empty());
  EXPECT_EQ(s.peaklow.count, 0);
  EXPECT_TRUE(s.M_R8ARR.empty());
  EXPECT_EQ(s.value_count, 0);
  // The second call finds everything released already and must cope with that.
  TZRE_TERMINATE();
  EXPECT_EQ(TFLTEXT_FIND(1), nullptr);

  // SAVE and the checks keep their containers until the next INI.
  ASSERT_TRUE(TSAVE_INI(1));
  ASSERT_EQ(TSAVE_CREATE(), 1);
  save_state().values.assign(5, 1.0f);
  save_state().value_count = 5;
  TSAVE_TERMINATE();
  TSAVE_TERMINATE();
  // Unlike in the series module, the job can still be found after two terminates; just the values
  // are gone.
  EXPECT_NE(TSAVE_FIND(1), nullptr);
  EXPECT_TRUE(save_state().values.empty());
  ASSERT_TRUE(TMINMAX_INI(1));
  ASSERT_TRUE(TCHKSLOPE_INI(1));
  ASSERT_EQ(TMINMAX_CREATE(), 1);
  ASSERT_EQ(TCHKSLOPE_CREATE(), 1);
  TCHK_TERMINATE();
  TCHK_TERMINATE();
  EXPECT_NE(TMINMAX_FIND(1), nullptr);
  EXPECT_NE(TCHKSLOPE_FIND(1), nullptr);

  // CMD's terminate changes nothing.
  ASSERT_TRUE(TCMD_INI(2));
  ASSERT_EQ(TCMD_CREATE(), 1);
  TCMD_TERMINATE();
  EXPECT_EQ(cmd_jobs().count(), 1);
  // Still the 2 from INI, with one job in use, so the container was neither emptied nor shrunk.
  EXPECT_EQ(cmd_jobs().capacity(), 2);
}

}  // namespace
}  // namespace qx::test
