// The control-group error box and the opening of a system's own files.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/data_files.h"
#include "app/sys_read_rules.h"
#include "app_fixture.h"
#include "core/file_units.h"
#include "core/unit_table.h"

namespace qx {
namespace {

using test::SetupTest;

TEST_F(SetupTest, ControlGroupBoxOnlyWithControlsOnAndAnError) {
  struct Case {
    bool controls, error, box;
  };
  for (const Case c : {Case{false, true, false}, Case{true, false, false}, Case{true, true, true}}) {
    console_.str("");
    sys().DO_CONTROL = c.controls;
    SYS_KGRPERRBOX(1, c.error);
    const std::string out = console_.str();
    EXPECT_EQ(out.find("Error in Control Groups") != std::string::npos, c.box) << c.controls << c.error;
    if (!c.box) continue;
    // 38 characters wide, framed by a line of "!" above and below.
    for (const std::string& line : {std::string(38, '!'), "!!!!!" + std::string(28, ' ') + "!!!!!",
                                    std::string("!!!!! Error in Control Groups    !!!!!")})
      EXPECT_NE(out.find(" " + line + "\n"), std::string::npos) << line;
  }
  // An unknown system writes nothing.
  console_.str("");
  SYS_KGRPERRBOX(7, true);
  EXPECT_EQ(console_.str(), "");
}

TEST_F(SetupTest, OpenFileOfTheSystemByEnding) {
  settings().path = path_;
  settings().system_name = "Sys";
  // Mode 0 creates a missing text file; any other mode needs it to exist.
  EXPECT_FALSE(SYS_OPENFILE(false, 61, 1, ".OUT  "));
  EXPECT_FALSE(unit_is_connected(61));
  EXPECT_TRUE(SYS_OPENFILE(false, 61, 0, ".OUT  "));
  EXPECT_TRUE(unit_is_connected(61));
  FILE_CLOSE(61);
  EXPECT_TRUE(std::filesystem::exists(path_ + "Sys.OUT"));
  EXPECT_TRUE(SYS_OPENFILE(false, 61, 2, ".OUT"));
  FILE_CLOSE(61);
  // The binary file replaces an old one and starts with its header record.
  dir_.write("Sys.BIN", std::string(100, 'x'));
  ASSERT_TRUE(SYS_OPENFILE(true, 62, 1, ".BIN"));
  FILE_CLOSE(62);
  std::ifstream in(path_ + "Sys.BIN", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), 12u);
  EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 247u);
  EXPECT_EQ(bytes[1], 12);
}

}  // namespace
}  // namespace qx
