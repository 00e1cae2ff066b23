// The catchment data file: layouts by version, how a record is found, how
// fields read; and the catchment container.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>

#include "elements/catchment/catchment_fixture.h"

namespace {

using namespace qx;
using qx::test::CatchmentTest;
using qx::test::EzgText;

TEST(CatchmentLayout, VersionTextSelectsTheLayout) {
  const struct {
    const char* version;
    EzgLayout want;
  } cases[] = {{"1.0", EzgLayout::V10}, {"2.0", EzgLayout::V10}, {"1.9", EzgLayout::V10}, {"", EzgLayout::V10}, {"1.1", EzgLayout::V11}, {"1.2", EzgLayout::V12}, {"1.3", EzgLayout::V14}, {"1.4", EzgLayout::V14}, {"1.5", EzgLayout::V15}, {"1.6", EzgLayout::V16}, {"1.7", EzgLayout::V17}, {"1.8x", EzgLayout::V18}};
  for (const auto& c : cases) EXPECT_EQ(ezg_layout_of(c.version), c.want) << c.version;
}

// A line of blanks with texts placed right-aligned in the given columns.
std::string at(std::initializer_list<std::tuple<size_t, size_t, std::string>> fields) {
  std::string l;
  for (const auto& [col, w, v] : fields) EzgText::num(l, col, w, v);
  return l;
}

TEST(CatchmentLayout, FiveKeyLayoutsPlaceTheKeysAsComponentsOneToSix) {
  std::string l = EzgText{}.line().substr(0, 226);
  for (size_t k = 0; k < 5; ++k) EzgText::chr(l, 227 + 5 * k, 4, "k" + std::to_string(k + 1) + "  ");
  EzgText::num(l, 274, 1, "1");    // SnowOption of "1.5"
  EzgText::num(l, 295, 6, "2.5");  // ScalePrecip of "1.5"
  EzgFileRecord r;
  ASSERT_TRUE(ezg_parse_line(l, EzgLayout::V15, r));
  const char* want[] = {"k1", "k2", "k3", "k3", "k4", "k5"};
  for (size_t k = 0; k < 6; ++k) EXPECT_EQ(r.KENSYSAB[k].view(), want[k]) << k;
  EXPECT_EQ(r.SnowOption, 1);
  EXPECT_EQ(r.ScalePrecip, 2.5f);
}

TEST(CatchmentLayout, OlderLayoutsLeaveTheNewerFieldsAtTheirValues) {
  // A "1.2" record has no snow fields and no precipitation factor.
  std::string l = EzgText{}.line();
  EzgFileRecord r;
  ASSERT_TRUE(ezg_parse_line(l.substr(0, 265), EzgLayout::V12, r));
  EXPECT_EQ(r.SnowOption, 0);
  EXPECT_EQ(r.ZreIDSnow, 0);
  EXPECT_EQ(r.ScalePrecip, 1.0f);
  EXPECT_EQ(r.CWRDemand, 0.0f);
  EXPECT_TRUE(r.GrwKey.empty());
  // "1.7" reads the crop-water share, but not the groundwater key.
  EzgText t;
  t.cwr = "0.5";
  t.grw_key = "G001";
  ASSERT_TRUE(ezg_parse_line(t.line(), EzgLayout::V17, r));
  EXPECT_EQ(r.CWRDemand, 0.5f);
  EXPECT_TRUE(r.GrwKey.empty());
  ASSERT_TRUE(ezg_parse_line(t.line(), EzgLayout::V18, r));
  EXPECT_EQ(r.GrwKey.view(), "G001");
}

TEST(CatchmentLayout, EvaporationSeriesColumnsOfTheOldestLayouts) {
  // Columns 66-73 hold 12345678; "1.1" reads 66-68 only and ETPID from 70-72.
  const std::string l = at({{66, 8, "12345678"}});
  EzgFileRecord r;
  ASSERT_TRUE(ezg_parse_line(l, EzgLayout::V11, r));
  EXPECT_EQ(r.ZreIDEtp, 123);
  EXPECT_EQ(r.ETPID, 567);
  ASSERT_TRUE(ezg_parse_line(l, EzgLayout::V10, r));
  EXPECT_EQ(r.ZreIDEtp, 12345678);
  EXPECT_EQ(r.ETPID, 0);
  ASSERT_TRUE(ezg_parse_line(l, EzgLayout::V12, r));
  EXPECT_EQ(r.ZreIDEtp, 12345678);
  // In "1.1" the temperature option stands in column 76, in "1.2" in 81.
  ASSERT_TRUE(ezg_parse_line(at({{76, 1, "2"}}), EzgLayout::V11, r));
  EXPECT_EQ(r.TempOption, 2);
  ASSERT_TRUE(ezg_parse_line(at({{76, 1, "2"}}), EzgLayout::V12, r));
  EXPECT_EQ(r.TempOption, 0);
}

TEST(CatchmentLayout, FieldsReadAsFixedColumns) {
  EzgFileRecord r;
  // A real field without a decimal point is a whole number; blanks are 0.
  ASSERT_TRUE(ezg_parse_line(at({{16, 6, "25"}, {22, 6, "1.5E1"}}), EzgLayout::V18, r));
  EXPECT_EQ(r.Aezg, 25.0f);
  EXPECT_EQ(r.VG, 15.0f);
  EXPECT_EQ(r.HMax, 0.0f);
  // A decimal point or a letter in an integer field makes the line unreadable.
  EXPECT_FALSE(ezg_parse_line(at({{11, 3, "1.0"}}), EzgLayout::V18, r));
  EXPECT_FALSE(ezg_parse_line(at({{47, 8, "12a"}}), EzgLayout::V18, r));
  EXPECT_FALSE(ezg_parse_line(at({{16, 6, "abc"}}), EzgLayout::V18, r));
}

class CatchmentFile : public CatchmentTest {};

// A valid mode-1 record in the "1.0" layout: the runoff coefficient in
// columns 110-114, where "1.8" reads blanks.
std::string oldest_line() {
  std::string l = at({{11, 3, "1"}, {16, 6, "100"}, {22, 6, "20"}, {28, 6, "120"}, {34, 6, "100"}, {40, 6, "2000"}, {110, 5, "1"}, {181, 6, "0.4"}, {188, 6, "0.4"}});
  EzgText::chr(l, 4, 4, "E001");
  return l;  // blank receivers: outlet 1; blank empirical switch: the (zero) constants
}

TEST_F(CatchmentFile, MissingSettingsAndUnknownVersionsReadTheOldestLayout) {
  for (const char* version : {"", "2.0", "1.9", "1.0"}) {
    SCOPED_TRACE(version);
    SetUp();
    setup_file({oldest_line()}, 1, version);
    ASSERT_TRUE(read());
    EXPECT_EQ(EZG_GET(1)->PSI, 1.0f);
    TearDown();
  }
  // Read as "1.8", the same line has no runoff coefficient.
  SetUp();
  setup_file({oldest_line()}, 1, "1.8");
  EXPECT_FALSE(read());
  EXPECT_EQ(errors(), std::vector<int>{210});
}

TEST_F(CatchmentFile, RecordIsFoundByUpperCasedKeyPassingOverCommentsAndUnreadableLines) {
  EzgText comment;
  comment.key = "E001";
  comment.area = "1";
  std::string c = comment.line();
  c[0] = '*';
  EzgText bad;
  bad.key = "e001";
  bad.mode = "1.0";  // a decimal point in an integer column
  EzgText good;
  good.key = "e001";
  good.area = "7";
  EzgText later;
  later.area = "9";  // a second record with the key is never read
  setup_file({c, bad.line(), good.line(), later.line()});
  ASSERT_TRUE(read("E001"));
  ASSERT_NE(EZG_GET(1), nullptr);
  EXPECT_EQ(EZG_GET(1)->Aezg, 7.0f);
  EXPECT_TRUE(errors().empty());
}

TEST_F(CatchmentFile, NonFiniteTextMakesTheRecordUnreadable) {
  // Each of these fields is checked only by comparisons, which a not-a-number
  // or an infinity would pass; the line must be unreadable instead, and an
  // unreadable record is no missing one: not message 150.
  const struct {
    const char* field;
    std::string EzgText::*member;
    const char* text;
  } cases[] = {
      {"area", &EzgText::area, "NaN"},       {"sealed share", &EzgText::vg, "nan"},
      {"HMax", &EzgText::hmax, "Inf"},       {"ETp", &EzgText::etp, "-inf"},
      {"QBasis", &EzgText::qbasis, "+NaN"},  {"Muld", &EzgText::muld, "INF"},
      {"ScalePrecip", &EzgText::scale, "Infinity"}, {"area", &EzgText::area, "1e99"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " = " + c.text);
    SetUp();
    EzgText t;
    t.*c.member = c.text;
    setup_file({t.line()});
    EXPECT_FALSE(read("E001"));
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(EZG_GET(1), nullptr);
    TearDown();
  }
}

TEST_F(CatchmentFile, MissingRecordNamesTheElement) {
  EzgText a, b;
  a.key = "E001";
  b.key = "E002";
  setup_file({a.line(), b.line()});
  EXPECT_FALSE(read("E009"));
  EXPECT_EQ(errors(), std::vector<int>{150});
  const std::string text = error_text();
  EXPECT_NE(text.find("E009"), std::string::npos) << text;
  EXPECT_EQ(text.find("E002"), std::string::npos) << text;
  EXPECT_EQ(EZG_GET(1), nullptr);
}

TEST_F(CatchmentFile, ContainerSlotsAndAccess) {
  setup_file({EzgText{}.line()}, 3);
  EXPECT_EQ(EZG_FIND(), 1);
  EXPECT_EQ(EZG_FIND(), 2);
  EXPECT_EQ(EZG_FIND(), 3);
  EXPECT_TRUE(errors().empty());
  EXPECT_EQ(EZG_FIND(), 0);
  EXPECT_EQ(errors(), std::vector<int>{50});
  EXPECT_NE(error_text().find("EZG"), std::string::npos);
  // Nothing created yet: every slot gives none.
  for (int32_t i = 0; i <= 4; ++i) EXPECT_EQ(EZG_GET(i), nullptr) << i;
  ElementReadArgs a;
  a.object_index = 1;
  a.key = "E001";
  a.outflow_keys = {FixedText<4>("OUT1"), FixedText<4>(""), FixedText<4>("")};
  a.warning = &warning_;
  ASSERT_TRUE(EZG_READ(a));
  EXPECT_EQ(catchment_state().NEZGREC, 1);
  EXPECT_NE(EZG_GET(1), nullptr);
  EXPECT_EQ(EZG_GET(0), nullptr);
  EXPECT_EQ(EZG_GET(2), nullptr);  // NEZGREC + 1
  EZG_FREE();
  EXPECT_EQ(catchment_state().NEZG, 0);
  EXPECT_EQ(catchment_state().NEZGREC, 0);
  for (int32_t i = 0; i <= 3; ++i) EXPECT_EQ(EZG_GET(i), nullptr) << i;
}

TEST_F(CatchmentFile, NoCatchmentsGiveEmptyContainers) {
  ASSERT_TRUE(EZG_ALLOCATE(0, kal_path()));
  EXPECT_EQ(EZG_FIND(), 0);
  EXPECT_EQ(errors(), std::vector<int>{50});
}

}  // namespace
