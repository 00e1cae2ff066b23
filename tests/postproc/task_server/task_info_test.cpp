// The self-description file, written from the job-type table by the rows
// that describe themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "postproc/task_server/job_types.h"
#include "postproc/task_server/task_info.h"
#include "support/fresh_job.h"
#include "support/temp_dir.h"

namespace qx::test {
namespace {

// A command job as its self-description sees it: three attributes.
struct CmdProbe {
  // The members are plain storage for the attribute table to point at. A block for this type
  // describes the table, so cmd_info never creates a CmdProbe.
  Text512 key;
  Text512 command;
  Text512 arg;
  int32_t key_var = 0;
  int32_t command_var = 0;
  int32_t arg_var = 0;
};

// An entry that leaves out info_type is described as STRING, and the two fields after the type
// stay empty when nothing is given for them. Key therefore becomes "Key|%|STRING|||Schluessel des
// Jobs|Allgemein", while Command names its own type and shows FILE in the same place.
constexpr JobAttribute<CmdProbe> kCmdAttributes[] = {
    {.key = "Key",
     .target = {.text = [](CmdProbe& c) { return TextOut(c.key); }, .variable = &CmdProbe::key_var},
     .info_mark = "%",
     .info_description = "Schluessel des Jobs",
     .info_group = "Allgemein"},
    {.key = "Command",
     .target = {.text = [](CmdProbe& c) { return TextOut(c.command); }, .variable = &CmdProbe::command_var},
     .info_mark = "%",
     .info_type = "FILE",
     .info_description = "Kommandozeile",
     .info_group = "Allgemein"},
    {.key = "Arg",
     .target = {.text = [](CmdProbe& c) { return TextOut(c.arg); }, .variable = &CmdProbe::arg_var},
     .info_mark = "%",
     .info_description = "Argumente",
     .info_group = "Allgemein"},
};
// Checked at compile time, so a table that breaks the rules for attributes stops the build instead
// of failing a test.
static_assert(job_attributes_valid<CmdProbe>(kCmdAttributes));

// Writes eight lines: JOBSTART, the name, the description, three attributes, JOBEND and the empty
// line. Two tests rely on that count and order, so a new attribute here changes both.
void cmd_info(int32_t unit) {
  TASK_INFO_JOBSTART(unit, "CMD");
  TASK_INFO_KEYVALUE(unit, "Description", "Executes a command line");
  task_info_attributes<CmdProbe>(unit, kCmdAttributes);
  TASK_INFO_JOBEND(unit);
  TASK_INFO_BLANK(unit);
}

// An import block with every shared list.
void import_info(int32_t unit) {
  // The trailing blanks in this block's arguments are deliberate: the expected lines have none, so
  // "IMPORT  " must come out as "JOBNAME=IMPORT".
  TASK_INFO_JOBSTART(unit, "IMPORT  ");
  TASK_INFO_KEYVALUE(unit, "Description  ", "Importiert Fremd-Format  ");
  TASK_INFO_ATTR(unit, "Interpretation", "N", "INT", "Interpolation", "IMPORT+Interpretation", "Art", "Berechnung");
  // The lone blank stands for an absent list name and must leave an empty field, as in
  // "1.0||Faktor".
  TASK_INFO_ATTR(unit, "Factor ", "N ", "SNGL ", "1.0 ", " ", "Faktor ", "Berechnung ");
  TASK_INFO_STOP(unit);
  const std::vector<std::pair<std::string, void (*)(int32_t)>> lists = {
      {"IMPORT+Interpretation", TASK_INFO_LIST_INTERPOL}, {"IMPORT+TimeStep", TASK_INFO_LIST_TIMEUNIT},
      {"IMPORT+Period", TASK_INFO_LIST_PERIOD},           {"IMPORT+MathMode", TASK_INFO_LIST_MATHMODE},
      {"IMPORT+ErrorMode", TASK_INFO_LIST_ERRORMODE}};
  // Each section needs its own STOP, because the reader of a list collects lines until it meets
  // one. Without it, a list would also take in the next section's header and entries, and the size
  // checks would fail.
  for (const auto& [name, list] : lists) {
    TASK_INFO_SECTION(unit, name);
    list(unit);
    TASK_INFO_STOP(unit);
  }
  // Written behind the last STOP, so it counts towards none of the lists.
  TASK_INFO_LINE(unit, "Own|entry   ");
  TASK_INFO_JOBEND(unit);
  TASK_INFO_BLANK(unit);
}

class TaskInfoTest : public FreshJobTest {
 protected:
  // TASK_WRITE_INFO takes no path and the tests read the file by its bare name, so the temporary
  // folder has to be the working folder for both to meet there.
  void SetUp() override {
    FreshJobTest::SetUp();
    cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
  }
  void TearDown() override {
    // Done before dir_ is destroyed, so that the process no longer stands in that folder and the
    // next test starts where this one did.
    std::filesystem::current_path(cwd_);
    FreshJobTest::TearDown();
  }
  // A final LF adds no extra element, but an empty line does: "a\n\n" gives "a" and "".
  static std::vector<std::string> file_lines() {
    const std::string text = TempDir::read(std::string(TASK_INFO_FILE));
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < text.size()) {
      const size_t end = text.find('\n', pos);
      out.push_back(text.substr(pos, end - pos));
      // Must come before the step below: npos + 1 wraps to 0, and the loop would start again at
      // the beginning of the text without end.
      if (end == std::string::npos) break;
      pos = end + 1;
    }
    return out;
  }
  // The entries of the list {name}: the lines up to its STOP.
  static std::vector<std::string> list(const std::vector<std::string>& l, const std::string& name) {
    // A name that is not found gives an empty list, which the callers then see as a wrong size.
    auto it = std::find(l.begin(), l.end(), "{" + name + "}");
    std::vector<std::string> out;
    if (it == l.end()) return out;
    for (++it; it != l.end() && *it != "STOP"; ++it) out.push_back(*it);
    return out;
  }

  TempDir dir_;
  std::filesystem::path cwd_;
};

TEST_F(TaskInfoTest, BlocksInTableOrder) {
  // CMD is set first although IMPORT is expected first in the file: the order comes from the
  // table, not from these assignments.
  job_type_table().at("CMD").INFO = cmd_info;
  job_type_table().at("IMPORT").INFO = import_info;
  TASK_WRITE_INFO();
  const std::vector<std::string> l = file_lines();
  ASSERT_GE(l.size(), 10u);
  EXPECT_EQ(l[0], "JOBSTART");
  EXPECT_EQ(l[1], "JOBNAME=IMPORT");
  EXPECT_EQ(l[2], "Description=Importiert Fremd-Format");
  EXPECT_EQ(l[3], "Interpretation|N|INT|Interpolation|IMPORT+Interpretation|Art|Berechnung");
  EXPECT_EQ(l[4], "Factor|N|SNGL|1.0||Faktor|Berechnung");
  EXPECT_EQ(l[5], "STOP");
  const std::vector<std::string> interpol = list(l, "IMPORT+Interpretation");
  // Fatal, because front() and back() below need a list that is not empty.
  ASSERT_EQ(interpol.size(), 5u);
  EXPECT_EQ(interpol.front(), "Interpolation|1");
  EXPECT_EQ(interpol.back(), "Summe pro Zeitschritt|5");
  EXPECT_EQ(list(l, "IMPORT+TimeStep"),
            (std::vector<std::string>{"Jahr(e)|y", "Monat(e)|m", "Woche(e)|w", "Tag(e)|d", "Stunde(n)|h",
                                      "Minute(n)|n", "Sekunde(n)|s"}));
  const std::vector<std::string> periods = list(l, "IMPORT+Period");
  ASSERT_EQ(periods.size(), 17u);
  EXPECT_EQ(periods[3], "Maerz|MRZ");
  EXPECT_EQ(periods.back(), "Winter (Nov-Apr)|WIN");
  const std::vector<std::string> math = list(l, "IMPORT+MathMode");
  ASSERT_EQ(math.size(), 16u);
  EXPECT_EQ(math.back(), "?|LAST");
  const std::vector<std::string> errors = list(l, "IMPORT+ErrorMode");
  ASSERT_EQ(errors.size(), 5u);
  EXPECT_EQ(errors.back(), "Cancel when Errorvalues occur|CANCEL");

  // The CMD block after it: its attribute lines, then JOBEND without STOP.
  const auto cmd = std::find(l.begin(), l.end(), "JOBNAME=CMD");
  ASSERT_NE(cmd, l.end());
  // Begins at JOBSTART, one line above the name, and runs to the end of the file, so the
  // comparison also shows that nothing follows the CMD block.
  const std::vector<std::string> block(cmd - 1, l.end());
  EXPECT_EQ(block, (std::vector<std::string>{"JOBSTART", "JOBNAME=CMD", "Description=Executes a command line",
                                             "Key|%|STRING|||Schluessel des Jobs|Allgemein",
                                             "Command|%|FILE|||Kommandozeile|Allgemein",
                                             "Arg|%|STRING|||Argumente|Allgemein", "JOBEND", ""}));
  // Every block ends with JOBEND and an empty line.
  EXPECT_EQ(*(cmd - 3), "JOBEND");
  EXPECT_EQ(*(cmd - 2), "");
}

TEST_F(TaskInfoTest, ASecondCallReplacesTheFile) {
  job_type_table().at("CMD").INFO = cmd_info;
  TASK_WRITE_INFO();
  TASK_WRITE_INFO();
  // One CMD block is eight lines; a call that appended would leave sixteen.
  EXPECT_EQ(file_lines().size(), 8u);
}

TEST_F(TaskInfoTest, WithoutDescribedJobTypesTheFileIsEmpty) {
  dir_.write(std::string(TASK_INFO_FILE), "old\n");
  TASK_WRITE_INFO();
  // Checked apart from the text, so that a missing file cannot pass for an empty one.
  ASSERT_TRUE(std::filesystem::exists(std::string(TASK_INFO_FILE)));
  EXPECT_EQ(TempDir::read(std::string(TASK_INFO_FILE)), "");
}

}  // namespace
}  // namespace qx::test
