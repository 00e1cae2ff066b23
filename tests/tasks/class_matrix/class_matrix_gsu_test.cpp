// The GSU event table of a CLASSMATRIX job: the parameter line, the class line
// and the event lines of fixed columns, converted into a binary work file.
#include <gtest/gtest.h>

#include "class_matrix_fixture.h"
#include "tasks/class_matrix/class_matrix_input.h"

namespace qx::test {
namespace {

using ClassMatrixGsuTest = ClassMatrixTest;

// A line of the table: seven reals in columns 36-43, 47-54, ... and the two
// dates in columns 113-128 and 132-147.
std::string gsu_line(const std::vector<std::string>& reals, const std::string& from = "", const std::string& to = "") {
  std::string line(147, ' ');
  for (size_t i = 0; i < reals.size(); ++i) line.replace(35 + 11 * i + 8 - reals[i].size(), reals[i].size(), reals[i]);
  if (!from.empty()) line.replace(112, 16, from);
  if (!to.empty()) line.replace(131, 16, to);
  return line;
}

TEST_F(ClassMatrixGsuTest, ClassesAndEventsUpToTheFirstInvalidDate) {
  ASSERT_TRUE(allocate_job({"EventKey=PEG1", "InputFormatEvents=GSU"}));
  std::string text = "header\r\n PEG1     wrong column\r\n    PEG1      parameter\r\n1\r\n2\r\n3\r\n";
  text += gsu_line({"1", "2.5", "3", "4", "5", "6", "7"}) + "\r\nx\r\ny\r\n";
  text += gsu_line({"0", "0", "0", "0", "0", "0", "0"}, "01.01.2000 00:00", "01.01.2000 06:00") + "\r\n";
  text += gsu_line({"0"}, "02.01.2000 12:00", "02.01.2000 11:00") + "\r\n";
  text += gsu_line({"0"}, "31.02.2005 10:00", "01.03.2005 10:00") + "\r\n";
  text += gsu_line({"0"}, "03.01.2000 00:00", "03.01.2000 01:00") + "\r\n";
  ClassMatrixJob& j = job();
  j.InputFileEvents = Text512(dir_.write("events.gsu", text));
  j.OutputFileEvents = Text512(dir_.file("events.bin"));
  class_matrix_state().IUNIT_IN = 2211;
  class_matrix_state().IUNIT_OUT = 2212;
  ASSERT_TRUE(TCLSMATRIX_PROCESS_READEVENTS(j));
  EXPECT_EQ(j.NCLS, 7);
  EXPECT_FLOAT_EQ(j.R4CLS[1], 2.5f);
  EXPECT_FLOAT_EQ(j.R4CLS[6], 7.0f);
  // Two events; the second ends before it begins: -60 minutes, kept.
  EXPECT_EQ(j.NEVENT, 2);
  const ClassMatrixWork& w = class_matrix_state().work;
  ASSERT_EQ(w.NEVENTVAL, 4);
  EXPECT_DOUBLE_EQ(w.M_R8EVENT[0], DATE_JOIN(2000, 1, 1, 0, 0, 0));
  EXPECT_FLOAT_EQ(w.M_R4EVENT[0], 360.0f);
  EXPECT_FLOAT_EQ(w.M_R4EVENT[1], 0.0f);
  EXPECT_FLOAT_EQ(w.M_R4EVENT[2], -60.0f);
}

TEST_F(ClassMatrixGsuTest, NoEventFails) {
  ASSERT_TRUE(allocate_job({"EventKey=PEG1", "InputFormatEvents=GSU"}));
  std::string text = "    PEG1      parameter\r\n1\r\n2\r\n3\r\n" + gsu_line({"1"}) + "\r\nx\r\ny\r\n";
  text += gsu_line({"0"}, "31.02.2005 10:00", "01.03.2005 10:00") + "\r\n";
  ClassMatrixJob& j = job();
  const std::string in = dir_.write("events.gsu", text);
  j.InputFileEvents = Text512(in);
  j.OutputFileEvents = Text512(dir_.file("events.bin"));
  class_matrix_state().IUNIT_IN = 2211;
  class_matrix_state().IUNIT_OUT = 2212;
  entries();
  EXPECT_FALSE(TCLSMATRIX_PROCESS_READEVENTS(j));
  EXPECT_EQ(errors(), std::vector<std::string>{"Kein Ereignisbeginn/-ende beim Bearbeiten von Element und Parameter "
                                               "E-PEG1 in Datei: " + in + " gefunden!"});
}

}  // namespace
}  // namespace qx::test
