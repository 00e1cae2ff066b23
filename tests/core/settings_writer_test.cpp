#include "core/settings_writer.h"

#include <gtest/gtest.h>

#include "core/result_codes.h"
#include "core/unit_table.h"
#include "support/fresh_job.h"
#include "support/temp_dir.h"

namespace qx {
namespace {

class SettingsWriter : public test::FreshJobTest {
 protected:
  test::TempDir dir;
};

TEST_F(SettingsWriter, WritesLinesWhereTheUnitStands) {
  const std::string p = dir.file("out.ini");
  UnitRequest w;
  w.action = UnitAction::Write;
  ASSERT_EQ(unit_connect(40, p, w), UnitError::None);
  EXPECT_EQ(INI_WRITE_SECTION(40, p, "Header  "), FILE_RC_OK);
  EXPECT_EQ(INI_WRITE_KEY(40, p, "Unit", "m3/s   "), FILE_RC_OK);  // trailing blanks go
  EXPECT_EQ(INI_WRITE_KEY(40, p, "Unit", " x\ty"), FILE_RC_OK);    // written again; control characters go
  EXPECT_EQ(INI_WRITE_KEY(40, p, "Empty", ""), FILE_RC_OK);
  EXPECT_EQ(INI_WRITE_SECTION(40, p, std::string(300, 'S')), FILE_RC_OK);  // the line is cut to 255
  unit_disconnect(40);
  EXPECT_EQ(test::TempDir::read(p),
            "[Header]\nUnit=m3/s\nUnit= xy\nEmpty=\n[" + std::string(254, 'S') + "\n");
}

TEST_F(SettingsWriter, FileChecks) {
  const std::string p = dir.write("in.ini", "[A]\n");
  UnitRequest w;
  w.action = UnitAction::Write;
  // The file exists but was never opened: -101, and the unit is closed.
  ASSERT_EQ(unit_connect(41, dir.file("other.ini"), w), UnitError::None);
  EXPECT_EQ(INI_WRITE_KEY(41, p, "K", "V"), FILE_RC_CANNOT_OPEN);
  EXPECT_FALSE(unit_is_connected(41));
  ASSERT_EQ(unit_connect(41, dir.file("other.ini"), w), UnitError::None);
  EXPECT_EQ(INI_WRITE_SECTION(41, dir.file("none.ini"), "S"), FILE_RC_NOT_FOUND);
  EXPECT_FALSE(unit_is_connected(41));
  // Open for direct access: -107, the unit stays open.
  UnitRequest d;
  d.access = UnitAccess::Direct;
  d.recl = 12;
  const std::string bin = dir.file("data.bin");
  ASSERT_EQ(unit_connect(42, bin, d), UnitError::None);
  EXPECT_EQ(INI_WRITE_KEY(42, bin, "K", "V"), FILE_RC_ACCESS_MISMATCH);
  EXPECT_TRUE(unit_is_connected(42));
  // Open for reading only: the write fails, -133, the unit stays open.
  UnitRequest r;
  r.status = UnitStatus::Old;
  r.action = UnitAction::Read;
  ASSERT_EQ(unit_connect(43, p, r), UnitError::None);
  EXPECT_EQ(INI_WRITE_KEY(43, p, "K", "V"), FILE_RC_WRITE_FAILED);
  EXPECT_TRUE(unit_is_connected(43));
  unit_disconnect(43);
  EXPECT_EQ(test::TempDir::read(p), "[A]\n");
}

}  // namespace
}  // namespace qx
