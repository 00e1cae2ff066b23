#include <gtest/gtest.h>

#include "timeseries/ts_constants.h"
#include "support/fresh_job.h"

namespace qx {
namespace {

class TsConstants : public test::FreshJobTest {};

TEST_F(TsConstants, FormatKeywords) {
  // The keywords of export and conversion; the import's own list is its
  // format table (tests/formats/import/import_job_test.cpp).
  struct Case {
    const char* word;
    int32_t exported;
  } cases[] = {{"ZRE", 1},  {"ZRX  ", 3},    {"HYD", 99},  {"BIN", 0},  {"bin", 0},
               {"WMX", 0},  {"FEWSPARA", 0}, {"WEB", 97},  {"QUELIXVAR", 28}, {"URBS", 30},
               {"ZRXP", 0}, {"MR", 25},      {" ZRE", 0},  {"", 0}};
  for (const Case& c : cases) EXPECT_EQ(TS_FILETYPE_CODE(c.word), c.exported) << c.word;
}

TEST_F(TsConstants, CommentMarks) {
  EXPECT_FALSE(TS_COMMENT_MARK("#A comment", 3));
  EXPECT_TRUE(TS_COMMENT_MARK("##comment", 3));
  EXPECT_TRUE(TS_IS_COMMENT("#A comment", 3));
  EXPECT_TRUE(TS_IS_COMMENT("##comment", 3));
  EXPECT_FALSE(TS_IS_COMMENT("", 3));
  EXPECT_TRUE(TS_COMMENT_MARK("# x", 7));
  EXPECT_TRUE(TS_COMMENT_MARK("$ header", 2));
  EXPECT_FALSE(TS_COMMENT_MARK("# header", 2));
  EXPECT_TRUE(TS_COMMENT_MARK("*", 13));
  EXPECT_TRUE(TS_COMMENT_MARK("=", 14));
  EXPECT_TRUE(TS_COMMENT_MARK(" 1.0", 15));
  EXPECT_FALSE(TS_COMMENT_MARK("1.0", 15));
  EXPECT_FALSE(TS_COMMENT_MARK("", 3));
}

TEST_F(TsConstants, DecimalsRecordsAndPerFileValues) {
  EXPECT_EQ(ts_constants_state().decimals, 2);
  TS_SET_DECIMALS(4);
  TS_SET_DECIMALS(-1);
  EXPECT_EQ(ts_constants_state().decimals, 4);
  TS_SET_DECIMALS(0);
  EXPECT_EQ(ts_constants_state().decimals, 0);
  EXPECT_EQ(TS_VALUE_BYTES(10, 1), 48);
  EXPECT_EQ(TS_VALUE_BYTES(10, 2), 48);
  EXPECT_EQ(TS_VALUE_BYTES(10, 3), 88);
  EXPECT_EQ(TS_VALUE_BYTES(10, 4), 18);
  EXPECT_EQ(TS_VALUE_BYTES(10, 5), 0);
  EXPECT_EQ(TS_VALUE_BYTES(INT32_MAX, 3), 0);
  TsConstantsState& st = ts_constants_state();
  st.file_name = "a.zrx";
  st.file_value64 = 5;
  st.file_int = 6;
  st.file_decimals = 3;
  st.file_value16 = 7;
  TS_CLEARSTATE();
  EXPECT_EQ(st.file_value64 + st.file_int + st.file_decimals + st.file_value16, 0);
  EXPECT_EQ(st.file_name.view(), "a.zrx");
}

TEST_F(TsConstants, GapModes) {
  EXPECT_EQ(TS_GAP_MODE("ORIGINAL"), 0);
  EXPECT_EQ(TS_GAP_MODE("INTERPOLATION  "), 3);
  EXPECT_EQ(TS_GAP_MODE("CANCEL"), 4);
  EXPECT_EQ(TS_GAP_MODE("Cancel"), -1);
  EXPECT_EQ(TS_GAP_MODE(""), -1);
  EXPECT_TRUE(TS_GAP_MODE_OK(0));
  EXPECT_TRUE(TS_GAP_MODE_OK(4));
  EXPECT_FALSE(TS_GAP_MODE_OK(5));
  EXPECT_FALSE(TS_GAP_MODE_OK(-1));
}

TEST_F(TsConstants, SixIntegersIntoARecordAndBack) {
  IntRecord6 r{};
  ts_ints_to_record6(1990, 1, 2, 3, -4, 5, r);
  EXPECT_EQ(r, (IntRecord6{1990, 1, 2, 3, -4, 5}));
  int32_t a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
  ts_record6_to_ints(IntRecord6{6, 5, 4, 3, 2, 1}, a, b, c, d, e, f);
  EXPECT_EQ((IntRecord6{a, b, c, d, e, f}), (IntRecord6{6, 5, 4, 3, 2, 1}));
}

}  // namespace
}  // namespace qx
