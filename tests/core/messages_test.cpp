#include "core/messages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/unit_table.h"
#include "support/temp_dir.h"

namespace qx {
namespace {

class Messages : public ::testing::Test {
 protected:
  void SetUp() override {
    unit_table_reset();
    message_reset();
    err_ = dir_.file("Sys.err");
    wrn_ = dir_.file("Sys.wrn");
    msg_set_file_names(err_, wrn_);
    MSG_SET_UNITS(7, 8);
  }
  void TearDown() override {
    unit_table_reset();
    message_reset();
  }
  static bool exists(const std::string& p) { return std::filesystem::exists(p); }
  test::TempDir dir_;
  std::string err_, wrn_;
};

TEST_F(Messages, FilesAreCreatedByTheirFirstMessageAndKeepTheOrder) {
  EXPECT_FALSE(exists(err_));
  EXPECT_FALSE(exists(wrn_));
  EXPECT_TRUE(MSG_WARNING(1301, "TR1", "", 0));
  EXPECT_TRUE(exists(wrn_));
  EXPECT_FALSE(exists(err_));
  EXPECT_TRUE(MSG_ERROR(53, "ALL   ", "", 0));
  EXPECT_TRUE(MSG_ERROR(11, "EXT", "", 0, "unused"));
  EXPECT_TRUE(unit_is_connected(7));
  EXPECT_EQ(test::TempDir::read(err_),
            "   53 File with extension ....................  ALL\n"
            "      cannot be opened!\n"
            "   11 File (*. EXT) is missing!\n");
}

TEST_F(Messages, LanguageSwitchBetweenTwoWarnings) {
  EXPECT_TRUE(MSG_WARNING(1302, "TR1", "", 0));
  MSG_SET_LANGUAGE(false);
  EXPECT_TRUE(MSG_WARNING(1302, "TR1", "", 0));
  EXPECT_TRUE(MSG_ERROR(9, "ALL", "", 0));
  unit_table_reset();
  EXPECT_EQ(test::TempDir::read(wrn_),
            " 1302 At the transport element ...............  TR1\n"
            "      is the mean discharge < Null! Was set to Null.\n"
            " 1302 Beim Transportelement ..................  TR1\n"
            "      ist der mittlere Abfluss kleiner Null!    \n"
            "      Er wurde auf Null gesetzt.\n");
  // Windows-1252 bytes on disk.
  EXPECT_EQ(test::TempDir::read(err_),
            "    9 Das Datum in der Datei allg. Angaben   (*.ALL\n"
            "      f\xFCr Simulationsanfang liegt zu fr\xFCh!\n");
}

TEST_F(Messages, AlwaysTrueEvenWhenNothingIsWritten) {
  // A number without a text: the file is opened, nothing is written.
  EXPECT_TRUE(MSG_ERROR(9999, "X", "Y", 1));
  EXPECT_TRUE(MSG_WARNING(2221, "X", "Y", 1));
  MSG_SET_LANGUAGE(false);
  EXPECT_TRUE(MSG_WARNING(8, "X", "Y", 1));
  unit_table_reset();
  EXPECT_EQ(test::TempDir::read(err_), "");
  EXPECT_EQ(test::TempDir::read(wrn_), "");

  // A file that cannot be created swallows its messages.
  msg_set_file_names(dir_.file("no/such/Sys.err"), dir_.file("no/such/Sys.wrn"));
  EXPECT_TRUE(MSG_ERROR(50, "EZG", "", 0));
  EXPECT_TRUE(MSG_WARNING(200, "E1", "", 0));
  EXPECT_FALSE(unit_is_connected(7));
  EXPECT_FALSE(unit_is_connected(8));
}

TEST_F(Messages, LanguageKey) {
  EXPECT_TRUE(msg_language_is_english("en"));
  for (const char* v : {"EN", "En", "de", "", "english", "en "}) {
    EXPECT_FALSE(msg_language_is_english(v)) << v;
  }
}

}  // namespace
}  // namespace qx
