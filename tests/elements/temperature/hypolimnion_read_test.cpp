// The relations of the layered reservoir model in the temperature file:
// the record a type-3 or type-4 line makes, the hypolimnion report, the
// control relations of [TEMP_RELATION] and the lines that are refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings_file.h"
#include "network/kind_traits.h"
#include "network/run_context.h"
#include "temperature_fixture.h"

namespace qx {
namespace {

using test::relation_line;

// A control relation line: key in 4-7, function code in 11-13, control in 19-21.
std::string control_line(const std::string& key, const std::string& code, int control) {
  // The line starts as 21 blanks and each replace swaps in as many characters as it removes, so
  // the columns stay fixed. An empty key leaves columns 4-7 blank, which makes a continuation
  // line.
  std::string l(21, ' ');
  l.replace(3, key.size(), key);
  l.replace(10, code.size(), code);
  const std::string c = std::to_string(control);
  // The number is right-aligned to end in column 21: 4 fills column 21 alone, 21 fills columns 20
  // and 21.
  l.replace(21 - c.size(), c.size(), c);
  return l;
}

// A test calls read() first, which writes the file and builds the three elements. relation(i) then
// takes its key from element i, so it depends on that set-up.
class HypolimnionRelations : public test::TemperatureTest {
 protected:
  // Two reservoirs T001 and T002 and a junction P001.
  void read(const std::vector<std::string>& lines, const std::vector<std::string>& controls = {}) {
    std::string text = "[SETTINGS]\nVERSION=1.1\nAKTIV=1\nSOHLTEMP=3.5\n[TEMPERATUR]\nStart=0\n";
    for (const std::string& l : lines) text += l + "\n";
    text += "[TEMP_RELATION]\nStart=0\n";
    for (const std::string& l : controls) text += l + "\n";
    // A failed ASSERT leaves only read(), not the calling test, and no elements are built then.
    ASSERT_TRUE(read_tem(text, 3));
    // Both reservoirs drain to element 3, and the junction names 1 and 2 as its upstream elements.
    // Element numbers count from 1, the array from 0.
    const test::TempElement e[] = {{"T001", KSYS_TAL, {}, {3, 0, 0}}, {"T002", KSYS_TAL, {}, {3, 0, 0}},
                                   {"P001", KSYS_P, {1, 2}, {}}};
    for (int32_t i = 1; i <= 3; ++i)
      TEMP_BUILDSYS(1, i, i, e[i - 1].key, e[i - 1].key, true, 0, e[i - 1].kind, e[i - 1].up, e[i - 1].down);
  }
  int32_t relation(int32_t i) {
    int32_t status = 0;
    TEMP_READRELATION(TEMP_FILE_UNIT, i, sys(i).CKENSYS.view(), status);
    return status;
  }
  std::string report() {
    // The report's unit may still hold buffered text, so it is flushed before the file is read
    // back.
    unit_flush_file(dir_.file("Sys.HYPO.RPT"));
    return test::TempDir::read(dir_.file("Sys.HYPO.RPT"));
  }
};

TEST_F(HypolimnionRelations, LayeredLinesMakeTheModelAndReportIt) {
  read({relation_line({.key = "T001", .type = 3, .alpha = "3.0", .tval = "15.0", .jgg = 2, .tgg = 3, .n_layers = 4,
                       .t_top = "12.0", .t_bottom = "4.0", .depth = "2.5", .k_lower = "1.5", .method = 2}),
        relation_line({.key = "T002", .type = 4, .n_layers = -3})});
  EXPECT_EQ(relation(1), 0);
  EXPECT_EQ(relation(2), 0);
  // P001 has no line in the file. That is no error: the status stays 0 and no model is made.
  EXPECT_EQ(relation(3), 0);
  ASSERT_TRUE(TEMP_HASHYPO(1));
  EXPECT_TRUE(TEMP_HASHYPO(2));
  EXPECT_FALSE(TEMP_HASHYPO(3));
  const Hypolimnion_Objekt& m = *TEMP_GETHYP(1);
  EXPECT_EQ(sys(1).ITYP, 3);
  EXPECT_EQ(m.KENSYS.view(), "T001");
  EXPECT_EQ(m.IZIRKMODUS, 3);
  EXPECT_EQ(m.R8TSTARTOBEN, 12.0);
  EXPECT_EQ(m.R8TSTARTUNTEN, 4.0);
  EXPECT_EQ(m.NLAM, 4);
  // One entry more than NLAM, because entry 0 is the bed layer: 4 layers give 5 entries.
  EXPECT_EQ(m.PTRLAM.size(), 5u);
  EXPECT_EQ(m.R8TIEFE, 2.5);
  // The upper coefficient comes from the line's alpha field, the lower one from k_lower.
  EXPECT_EQ(m.R8KOBEN, 3.0);
  EXPECT_EQ(m.R8KUNTEN, 1.5);
  EXPECT_EQ(m.IKMETHODE, 2);
  EXPECT_EQ(m.R8TLUFTKONST, 15.0);
  EXPECT_EQ(m.IJGGLUFT, 2);
  EXPECT_EQ(m.ITGGLUFT, 3);
  EXPECT_EQ(m.IZRELUFT, 0);
  EXPECT_EQ(m.IZIRKENDE, 5);
  EXPECT_EQ(m.IGRADOBEN, 3);
  EXPECT_EQ(m.R8TZUAB[7], 3.5);  // the bed temperature
  EXPECT_EQ(m.PTRLAM[0].R8TOBEN, 3.5);
  EXPECT_EQ(m.IAB[20], 1);
  EXPECT_EQ(m.IUNITRPT, TEMP_REPORT_UNIT);
  // A negative number of layers: the bed layer alone.
  EXPECT_EQ(TEMP_GETHYP(2)->NLAM, 0);
  EXPECT_EQ(TEMP_GETHYP(2)->PTRLAM.size(), 1u);
  // The heading appears once, followed by one line per model in the order the elements were read.
  EXPECT_EQ(report(), "Hypolimnion-Report\nNeues Hypolimnion-Objekt: T001\nNeues Hypolimnion-Objekt: T002\n");
}

// The blocks of [TEMP_RELATION] stand anywhere in the section; a line
// with a blank key belongs to the block before it.
TEST_F(HypolimnionRelations, ControlRelationsByBlock) {
  read({relation_line({.key = "T001", .type = 3, .n_layers = 2}), relation_line({.key = "T002", .type = 4})},
       {control_line("T002", "G05", 4), control_line("", "G06", 5), control_line("T001", "G03", 1),
        control_line("T001", "G01", 2)});
  EXPECT_EQ(relation(1), 0);
  EXPECT_EQ(relation(2), 0);
  const Hypolimnion_Objekt& a = *TEMP_GETHYP(1);
  // Only T001's own two lines count, although T002's block stands before them.
  ASSERT_EQ(a.NREL, 2);
  // The model's relations are stored from index 1 and keep the order of the file, G03 before G01.
  EXPECT_EQ(a.CFKTKNG[1].view(), "G03");
  EXPECT_EQ(a.KTRID[1], 1);
  EXPECT_EQ(a.CFKTKNG[2].view(), "G01");
  EXPECT_EQ(a.KTRID[2], 2);
  const Hypolimnion_Objekt& b = *TEMP_GETHYP(2);
  ASSERT_EQ(b.NREL, 2);
  EXPECT_EQ(b.CFKTKNG[2].view(), "G06");
  EXPECT_EQ(b.KTRID[2], 5);
}

// Lines that are refused: each fails the element's reading.
TEST_F(HypolimnionRelations, RefusedLines) {
  std::vector<std::string> many;
  // Only the first line carries the key. The 20 blank ones continue it, so T002 gets a block of 21
  // relations.
  for (int k = 1; k <= 21; ++k) many.push_back(control_line(k == 1 ? "T002" : "", "G01", k));
  read({relation_line({.key = "T001", .type = 3, .n_layers = 21}), relation_line({.key = "T002", .type = 3})},
       many);
  EXPECT_EQ(relation(1), 1);
  EXPECT_EQ(TEMP_GETHYP(1), nullptr);
  EXPECT_EQ(log_count("ERROR", "layered temperature model of element T001 has 21 layers, at most 20"), 1);
  EXPECT_EQ(relation(2), 1);
  // The reading fails, yet the model stays attached with the first 20 relations, whereas T001 gets
  // no model at all.
  EXPECT_EQ(TEMP_GETHYP(2)->NREL, 20);
  EXPECT_EQ(log_count("ERROR", "element T002 has more than 20 control relations"), 1);
}

TEST_F(HypolimnionRelations, SwitchOffAndUnloadedAirSeries) {
  read({relation_line({.key = "T001", .active = 0, .type = 3, .n_layers = 2}),
        relation_line({.key = "T002", .type = 3, .source = 2, .zre = "7", .n_layers = 2})});
  EXPECT_EQ(relation(1), 0);
  EXPECT_FALSE(TEMP_HASHYPO(1));
  EXPECT_NE(relation(2), 0);
  // The missing air series is the only error logged, and the model still keeps the series number
  // 7.
  EXPECT_EQ(errors(), std::vector<int>{162});
  EXPECT_EQ(TEMP_GETHYP(2)->IZRELUFT, 7);
}

// One block read from the position after `Start`: the run of lines up to
// the first line with another key; blank keys continue it.
TEST_F(HypolimnionRelations, BlockFromTheCurrentPosition) {
  struct Case {
    const char* name;
    std::string key;
    std::vector<std::string> lines;
    bool found;
    int32_t count;
  };
  // A note line does not end a block. Blank-key lines ahead of the own key are counted too, while
  // a foreign key in first place ends the search at once, even with an own line after it.
  const std::vector<Case> cases = {
      {"own block, then another", "T001",
       {control_line("T001", "G01", 1), "* note", control_line("", "G02", 2), control_line("T002", "G03", 3)}, true, 2},
      {"another block first", "T001", {control_line("T002", "G03", 3), control_line("T001", "G01", 1)}, false, 0},
      {"blank keys before the own line", "T001", {control_line("", "G02", 2), control_line("T001", "G01", 1)}, true, 2},
      {"blank element key", "", {control_line("T001", "G01", 1)}, false, 0},
      {"section ends it", "T001", {control_line("T001", "G01", 1), "[TEMP_HYPO]", control_line("", "G02", 2)}, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    read({}, c.lines);
    FixedText<512> value;
    // Looking up Start leaves the unit just behind that line, where TEMP_READKTRREL begins. The
    // value itself is not used.
    ASSERT_GE(INI_FIND_KEY(TEMP_FILE_UNIT, "", "TEMP_RELATION", "Start", "", value), 0);
    TempControlList list;
    EXPECT_EQ(TEMP_READKTRREL(TEMP_FILE_UNIT, c.key, list), c.found);
    EXPECT_EQ(list.count, c.count);
    // Of the cases with two relations only the first begins with a T001 line, so only there is G02
    // the second entry. This list counts from 0, unlike the model's arrays.
    if (c.count == 2 && c.lines[0].substr(3, 4) == "T001") {
      EXPECT_EQ(list.CFKTKNG[1].view(), "G02");
      EXPECT_EQ(list.KTRID[1], 2);
    }
    EXPECT_EQ(list.overflow_line, 0);
  }
  // A 21st line of the block is not taken; its file line is named.
  std::vector<std::string> many;
  for (int k = 1; k <= 21; ++k) many.push_back(control_line("T001", "G01", k));
  read({}, many);
  FixedText<512> value;
  INI_FIND_KEY(TEMP_FILE_UNIT, "", "TEMP_RELATION", "Start", "", value);
  const int32_t after_start = static_cast<int32_t>(unit_line_pos(TEMP_FILE_UNIT));
  TempControlList list;
  EXPECT_TRUE(TEMP_READKTRREL(TEMP_FILE_UNIT, "T001", list));
  EXPECT_EQ(list.count, 20);
  // Controls are numbered 1 to 21, so a 20 in the last slot shows that the first 20 lines were
  // kept.
  EXPECT_EQ(list.KTRID[19], 20);
  EXPECT_EQ(list.overflow_line, after_start + 21);
}

TEST_F(HypolimnionRelations, HypolimnionAttachedToTheElement) {
  read({});
  // The element takes over the model, and the third argument becomes its ITYP.
  EXPECT_TRUE(TEMP_SETHYP(2, std::make_unique<Hypolimnion_Objekt>(), 4));
  EXPECT_EQ(sys(2).ITYP, 4);
  EXPECT_NE(TEMP_GETHYP(2), nullptr);
  // Only elements 1 to 3 exist, so number 9 is refused.
  EXPECT_FALSE(TEMP_SETHYP(9, std::make_unique<Hypolimnion_Objekt>(), 3));
}

}  // namespace
}  // namespace qx
