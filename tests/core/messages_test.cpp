#include "core/messages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/log_file.h"
#include "core/unit_table.h"
#include "support/fresh_job.h"
#include "support/temp_dir.h"

namespace qx {
namespace {

class Messages : public test::FreshJobTest {
 protected:
  void SetUp() override {
    FreshJobTest::SetUp();
    err_ = dir_.file("Sys.err");
    wrn_ = dir_.file("Sys.wrn");
    msg_set_file_names(err_, wrn_);
    MSG_SET_UNITS(7, 8);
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
  EXPECT_TRUE(MSG_WARNING(9999, "X", "Y", 1));
  MSG_SET_LANGUAGE(false);
  EXPECT_TRUE(MSG_WARNING(2, "X", "Y", 1));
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

// Counts the lines of a file that begin with the message number in 5 columns.
size_t count_numbered(const std::string& text, std::string_view number5) {
  size_t n = 0;
  for (size_t pos = 0; pos < text.size();) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    if (text.compare(pos, number5.size(), number5) == 0) ++n;
    pos = end + 1;
  }
  return n;
}

TEST_F(Messages, AtMostAThousandOfOneNumberTheRestNotedOnceInTheLog) {
  LOG_INIT();
  int32_t unit = 46;
  const std::string log = dir_.file("Sys.log");
  ASSERT_TRUE(LOG_OPEN(unit, log, "QUELIX"));
  // 1,500 equal keys make 1500*1499/2 = 1,124,250 pairs.
  for (int64_t i = 0; i < 1124250; ++i) EXPECT_TRUE(MSG_ERROR(99, "K1", "", 0));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(MSG_ERROR(53, "ALL", "", 0));
  for (int i = 0; i < 1001; ++i) EXPECT_TRUE(MSG_WARNING(1301, "TR1", "", 0));
  msg_log_left_out();
  msg_log_left_out();  // nothing further to note
  LOG_CLOSE();
  unit_table_reset();
  const std::string err = test::TempDir::read(err_);
  EXPECT_EQ(count_numbered(err, "   99 "), 1000u);
  EXPECT_EQ(count_numbered(err, "   53 "), 3u);
  EXPECT_EQ(count_numbered(test::TempDir::read(wrn_), " 1301 "), 1000u);
  const std::string text = test::TempDir::read(log);
  EXPECT_NE(text.find(";INFO;Error file: 1123250 further messages 99 not written\n"), std::string::npos);
  EXPECT_NE(text.find(";INFO;Warning file: 1 further messages 1301 not written\n"), std::string::npos);
  EXPECT_EQ(text.find("further messages 53"), std::string::npos);
  EXPECT_EQ(count_numbered(text, "    4;"), 0u);  // header + two notes = 3 entries
  log_reset();

  // New files start the count afresh.
  msg_set_file_names(dir_.file("B.err"), dir_.file("B.wrn"));
  EXPECT_TRUE(MSG_ERROR(99, "K1", "", 0));
  unit_table_reset();
  EXPECT_EQ(count_numbered(test::TempDir::read(dir_.file("B.err")), "   99 "), 1u);
}

TEST_F(Messages, LanguageKey) {
  EXPECT_TRUE(msg_language_is_english("en"));
  for (const char* v : {"EN", "En", "de", "", "english", "en "}) {
    EXPECT_FALSE(msg_language_is_english(v)) << v;
  }
}

}  // namespace
}  // namespace qx
