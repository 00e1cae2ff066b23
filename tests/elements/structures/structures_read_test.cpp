// The structures file: counting, the records of the three kinds, the
// continuation lines of sections and curve points, every check with its
// message, the look-up of equal ids, unreadable lines and the controls the
// structures name.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/cp1252.h"
#include "elements/structures/structures_fixture.h"

namespace {

using namespace qx;
using qx::test::HyaPower;
using qx::test::HyaSection;
using qx::test::HyaWeir;

// Writes small structures files with the fixture's line builders, reads them with HYA_COUNT, the
// allocations and HYA_READ, and checks records, messages and log. Counting comes first because its
// numbers size the list of structures and the containers of weirs, pipes and power plants.
// HYA_FIND turns an id into a slot of the list, while HYA_WEIR, HYA_PIPE and HYA_POWER lead from
// an id to the record of its kind. A structure that fails a check ends the reading. The structures
// live in module state, so tests that loop over cases set it up afresh for each case.
class StructuresRead : public qx::test::StructuresTest {};

TEST_F(StructuresRead, CountsByKindAndSkipsCommentsBlanksAndIdZero) {
  // Three of the eight lines count: the weir, the pipe and the power plant. The section line has
  // no id and belongs to the pipe above it, and the last line would read as a structure but for
  // its leading asterisk.
  hya_file({"* a comment line", test::hya_weir({}), "", test::hya_weir({.id = "0"}),
            test::hya_pipe("2", "5", {}), test::hya_section({}), test::hya_power({}), "*  9     5     1"});
  // Starting at -1 shows that the count writes all four results, also the zero for "no unknown
  // kind".
  int32_t nwer = -1, nror = -1, npow = -1, unknown = -1;
  EXPECT_EQ(HYA_COUNT(HYA_FILE_UNIT, nwer, nror, npow, &unknown), 3);
  EXPECT_EQ(nwer, 1);
  EXPECT_EQ(nror, 1);
  EXPECT_EQ(npow, 1);
  EXPECT_EQ(unknown, 0);
  EXPECT_EQ(unit_line_pos(HYA_FILE_UNIT), 0u);  // rewound
}

TEST_F(StructuresRead, CountGivesTheFirstStructureOfAnUnknownKind) {
  // Kinds 4 and 0 are both unknown. Their lines still enter the total of 3 but none of the three
  // counts by kind, and the last result is the id of the first one, 7, not its kind.
  hya_file({test::hya_weir({}), test::HyaLineText{}.head("7", "5", "4").l, test::HyaLineText{}.head("8", "5", "0").l});
  int32_t nwer = 0, nror = 0, npow = 0, unknown = 0;
  EXPECT_EQ(HYA_COUNT(HYA_FILE_UNIT, nwer, nror, npow, &unknown), 3);
  EXPECT_EQ(nwer + nror + npow, 1);
  EXPECT_EQ(unknown, 7);
}

TEST_F(StructuresRead, FileOfCommentsGivesNoStructures) {
  hya_file({"* only comments", "", test::hya_weir({.id = "0"}), "*"});
  // The count is 0 here, so the list is allocated for no structures and the containers of the
  // kinds are not allocated at all; the reading must still succeed.
  EXPECT_TRUE(read_all());
  EXPECT_EQ(HYA_NUMBER(), 0);
  EXPECT_FALSE(error_);
}

TEST_F(StructuresRead, WeirRecordAndItsEntry) {
  hya_file({test::hya_weir({.id = "12", .ktr = "4", .type = "3", .crest = "101.25", .width = "7.5", .mu = "0.7",
                            .crest_ktr = "6"})});
  ASSERT_TRUE(read_all());
  const HYA_RECORD* h = HYA_GET(HYA_FIND(12));
  ASSERT_NE(h, nullptr);
  // A weir names two controls: the downstream one, 4, is kept in the list's record, and the one
  // for the crest, 6, in the weir's own record.
  EXPECT_EQ(h->KTRID, 4);
  EXPECT_EQ(h->KIND, HYA_KIND_WEIR);
  const HWER_RECORD* w = HYA_WEIR(12);
  ASSERT_NE(w, nullptr);
  EXPECT_FLOAT_EQ(w->HYA_WEHRKANTE, 101.25f);
  EXPECT_FLOAT_EQ(w->BREITE, 7.5f);
  EXPECT_FLOAT_EQ(w->MUE, 0.7f);
  EXPECT_EQ(w->TYP, 3);
  EXPECT_EQ(w->KTRID, 6);
  EXPECT_EQ(HYA_GETKTRID(12), 4);
  EXPECT_EQ(HYA_GETKIND(12), HYA_KIND_WEIR);
  EXPECT_EQ(HYA_FIND(99), 0);
  EXPECT_TRUE(warnings().empty());
}

TEST_F(StructuresRead, WeirChecks) {
  // The cases sit on the limits: a coefficient of 1.0 passes while 1.01 and 0 fail, and types 0
  // and 6 are refused. The last case fixes the order of the checks as well: type, crest, width,
  // coefficient.
  const struct {
    HyaWeir w;
    std::vector<int> errors;
  } cases[] = {
      {{.mu = "1.0"}, {}},
      {{.mu = "1.01"}, {3207}},
      {{.mu = "0"}, {3207}},
      {{.type = "0"}, {3208}},
      {{.type = "6"}, {3208}},
      {{.crest = "0"}, {3205}},
      {{.width = "0"}, {3206}},
      // All checks of the structure run.
      {{.type = "9", .crest = "0", .width = "0", .mu = "2"}, {3208, 3205, 3206, 3207}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(test::hya_weir(c.w));
    // The framework has already run SetUp once before the body and runs TearDown once more after
    // it, so both must bear being called twice in a row. Without the fresh start, messages of one
    // case would be counted in the next.
    SetUp();
    hya_file({test::hya_weir(c.w)});
    EXPECT_EQ(read_all(), c.errors.empty());
    EXPECT_EQ(error_, !c.errors.empty());
    EXPECT_EQ(errors(), c.errors);
    // The refused weir must not stay in the list.
    EXPECT_EQ(HYA_NUMBER(), c.errors.empty() ? 1 : 0);
    TearDown();
  }
}

// The message lines of 3207: the number in 5 columns, the lead text, the id
// in 8 columns; the further line after 5 blanks.
TEST_F(StructuresRead, CoefficientMessageInBothLanguages) {
  for (const bool english : {true, false}) {
    SetUp();
    MSG_SET_LANGUAGE(english);
    hya_file({test::hya_weir({.id = "42", .mu = "1.01"})});
    EXPECT_FALSE(read_all());
    const std::vector<std::string> lines = error_lines();
    ASSERT_GE(lines.size(), 2u);
    if (english) {
      EXPECT_EQ(lines[0], " 3207 The hydraulic-element ...................       42");
      EXPECT_EQ(lines[1], "      contains an invalid weir/crest coefficient!");
    } else {
      EXPECT_EQ(lines[0], " 3207 Beim Hydraulik-Element ..................       42");
      // The literal is UTF-8, where the umlaut takes two bytes; the error file holds it as one
      // byte of code page 1252, so the text is converted before the comparison.
      EXPECT_EQ(lines[1], utf8_to_cp1252("      ist der Überfallbeiwert falsch!"));
    }
    TearDown();
  }
}

TEST_F(StructuresRead, PipeGeometryFromDiameterOrAreaAndPerimeter) {
  // The section's default diameter is 1000, so pipe 1 sets it to 0 to leave the area and perimeter
  // as its only geometry.
  hya_file({test::hya_pipe("1", "5", {.diameter = "0", .area = "0.5", .perimeter = "2.5"}),
            test::hya_pipe("2", "5", {.diameter = "400"}),
            test::hya_pipe("3", "5", {.diameter = "400", .area = "0.5", .perimeter = "2.5"})});
  ASSERT_TRUE(read_all());
  const HROR_RECORD* a = HYA_PIPE(1);
  const HROR_RECORD* b = HYA_PIPE(2);
  const HROR_RECORD* c = HYA_PIPE(3);
  ASSERT_TRUE(a && b && c);
  // 4 * 0.5 / 2.5 = 0.8 m.
  EXPECT_FLOAT_EQ(a->DHYA[0], 0.8f);
  EXPECT_FLOAT_EQ(a->A[0], 0.5f);
  EXPECT_FLOAT_EQ(a->AOUT, 0.5f);
  // 400 mm: D 0.4 m, A = pi * 0.2^2 = 0.125664 m2.
  EXPECT_FLOAT_EQ(b->DHYA[0], 0.4f);
  EXPECT_NEAR(b->A[0], 0.12566, 1e-5);
  EXPECT_NEAR(b->AOUT, 0.12566, 1e-5);
  // Both given: area and perimeter count.
  EXPECT_FLOAT_EQ(c->DHYA[0], 0.8f);
  EXPECT_FLOAT_EQ(c->A[0], 0.5f);
  // Roughness 1 mm in m, the loss sum zeta * (Aout/A)^2 = 0.5 of one section.
  EXPECT_FLOAT_EQ(b->KB[0], 0.001f);
  EXPECT_FLOAT_EQ(b->SUMLOSS, 0.5f);
  EXPECT_EQ(b->N, 1);
  EXPECT_EQ(b->Q, 0.0f);
  EXPECT_EQ(HYA_GETNSECT(2), 1);
}

TEST_F(StructuresRead, PipeLossSumOverSectionsReferredToTheOutlet) {
  // Section 1 of 1 m2 (zeta 0.5), section 2 the outlet of 0.5 m2 (zeta 0.2):
  // 0.5 * (0.5/1)^2 + 0.2 * 1^2 = 0.325.
  hya_file({test::hya_pipe("1", "5", {.diameter = "0", .area = "1", .perimeter = "4"}),
            test::hya_section({.inlet = "99.5", .diameter = "0", .area = "0.5", .perimeter = "2.5", .zeta = "0.2"})});
  ASSERT_TRUE(read_all());
  const HROR_RECORD* p = HYA_PIPE(1);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->N, 2);
  EXPECT_FLOAT_EQ(p->AOUT, 0.5f);
  EXPECT_FLOAT_EQ(p->SUMLOSS, 0.325f);
  EXPECT_FLOAT_EQ(p->EINLAUFHOEHE[1], 99.5f);
}

TEST_F(StructuresRead, PipeChecks) {
  // The defaults are a length of 100, a roughness of 1.0 and a zeta of 0.5, so each case names
  // just what it changes. A length above 0 needs a roughness, an area without its perimeter is no
  // geometry, and a section with neither length nor zeta has no loss at all.
  const struct {
    HyaSection s;
    std::vector<int> errors;
  } cases[] = {
      {{.length = "0", .kb = "0", .zeta = "0.5"}, {}},  // a local loss only needs no roughness
      {{.length = "30", .kb = "0"}, {3203}},
      {{.diameter = "0"}, {3201}},
      {{.diameter = "0", .area = "0.5"}, {3201}},
      {{.length = "0", .zeta = "0"}, {3202}},
      {{.inlet = "0"}, {3205}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(test::hya_section(c.s));
    SetUp();
    hya_file({test::hya_pipe("1", "5", c.s)});
    EXPECT_EQ(read_all(), c.errors.empty());
    EXPECT_EQ(errors(), c.errors);
    TearDown();
  }
}

TEST_F(StructuresRead, TwentyFiveSectionsFromTwentyFiveContinuationLines) {
  std::vector<std::string> lines{test::hya_pipe("1", "5", {.inlet = "200"})};
  // The inlet tells the sections apart: line k has 200 - k, so k = 25 gives 175 in index 24 and k
  // = 26 gives 174, which must not appear.
  for (int k = 2; k <= 26; ++k) lines.push_back(test::hya_section({.inlet = std::to_string(200 - k) + ".0"}));
  lines.push_back(test::hya_weir({.id = "2"}));
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  open(HYA_FILE_UNIT, "Sys.HYA", text);
  ASSERT_TRUE(read_all());
  const HROR_RECORD* p = HYA_PIPE(1);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->N, 25);
  EXPECT_FLOAT_EQ(p->EINLAUFHOEHE[24], 175.0f);  // the 24th continuation line
  EXPECT_EQ(p->EINLAUFHOEHE[25], 0.0f);          // the 25th is not used
  // The surplus line is passed over without an error, and the weir behind it is still read.
  EXPECT_NE(HYA_WEIR(2), nullptr);
}

TEST_F(StructuresRead, LastStructureKeepsItsPointsUpToTheEndOfTheFile) {
  // The power plant's own line holds the first curve point, share 0, and the two lines after the
  // comment add 50 and 100 percent, which makes three. No further structure follows to close the
  // curve, so the end of the file has to.
  hya_file({test::hya_weir({}), test::hya_power({.share = "0", .eta = "0.05"}), "* between the points",
            test::hya_point("50", "0.8"), test::hya_point("100", "0.9")});
  ASSERT_TRUE(read_all());
  const HPOW_RECORD* p = HYA_POWER(3);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->N, 3);
  // Shares as fractions of Qmax; an efficiency below 0.1 raised to it.
  EXPECT_FLOAT_EQ(p->QETA[1], 0.5f);
  EXPECT_FLOAT_EQ(p->QETA[2], 1.0f);
  EXPECT_FLOAT_EQ(p->ETA[0], 0.1f);
  EXPECT_FLOAT_EQ(p->ETA[1], 0.8f);
  EXPECT_FLOAT_EQ(p->P, 1000.0f);
  EXPECT_FLOAT_EQ(p->QMAX, 10.0f);
  EXPECT_FLOAT_EQ(p->QMIN, 1.0f);
  EXPECT_FLOAT_EQ(p->WSPMIN, 100.0f);
}

TEST_F(StructuresRead, PowerPlantChecks) {
  // Each plant starts with the point of share 0 and efficiency 0.9 on its own line. The shares
  // must rise strictly, so 50 after 50 fails like 30 after 40. A share outside 0 to 100 and an
  // efficiency above 1 are refused, while a Qmin of 0 and an efficiency of exactly 1 pass.
  const struct {
    HyaPower p;
    std::vector<std::string> more;
    std::vector<int> errors;
  } cases[] = {
      {{}, {test::hya_point("50", "0.9"), test::hya_point("50", "0.9")}, {3213}},
      {{}, {test::hya_point("40", "0.9"), test::hya_point("30", "0.9")}, {3213}},
      {{.share = "101"}, {}, {3211}},
      {{.share = "-1"}, {}, {3211}},
      {{.eta = "1.2"}, {}, {3212}},
      {{.P = "0"}, {}, {3209}},
      {{.qmax = "0"}, {}, {3210}},
      {{.qmin = "-1"}, {}, {3214}},
      {{.qmin = "0", .eta = "1"}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(test::hya_power(c.p));
    SetUp();
    std::string text = test::hya_power(c.p) + "\r\n";
    for (const std::string& l : c.more) text += l + "\r\n";
    open(HYA_FILE_UNIT, "Sys.HYA", text);
    EXPECT_EQ(read_all(), c.errors.empty());
    EXPECT_EQ(errors(), c.errors);
    TearDown();
  }
}

TEST_F(StructuresRead, WithoutDownstreamControlWarnsAndStores) {
  // An empty text leaves the control's columns blank, and they are read as control 0. That is a
  // warning only: the reading succeeds and the weir is stored.
  hya_file({test::hya_weir({.id = "8", .ktr = ""})});
  ASSERT_TRUE(read_all());
  EXPECT_TRUE(warning_);
  EXPECT_EQ(warnings(), std::vector<int>{3200});
  EXPECT_NE(HYA_WEIR(8), nullptr);
  EXPECT_EQ(HYA_GETKTRID(8), 0);
  // Flushed first, so that the message has reached the file before the test reads it.
  unit_flush_file(wrn_);
  EXPECT_NE(test::TempDir::read(wrn_).find("is no downstream element associated!"), std::string::npos);
}

TEST_F(StructuresRead, TwoEqualIdsAreStoredAndTheFirstIsFound) {
  hya_file({test::hya_weir({.id = "5", .crest = "101.0"}), test::hya_weir({.id = "5", .crest = "102.0"})});
  ASSERT_TRUE(read_all());
  EXPECT_EQ(HYA_NUMBER(), 2);
  EXPECT_EQ(HYA_FIND(5), 1);
  EXPECT_FLOAT_EQ(HYA_WEIR(5)->HYA_WEHRKANTE, 101.0f);
  // The second weir can be reached by its slot only, as a look-up by id stops at the first.
  EXPECT_FLOAT_EQ(HWER_GET(2)->HYA_WEHRKANTE, 102.0f);
}

// Structures are found by id through an index of the ids: the first of two
// equal ids, the largest id the file holds, ids not stored and ids beyond
// the index (filed directly, as the file cannot hold them).
TEST_F(StructuresRead, IdsAreFoundThroughTheIndex) {
  // The weirs take slots 1 to 4 in the order of the file, so id 7 lies in slots 2 and 4.
  hya_file({test::hya_weir({.id = "999", .crest = "101.0"}), test::hya_weir({.id = "7", .crest = "102.0"}),
            test::hya_weir({.id = "1", .crest = "103.0"}), test::hya_weir({.id = "7", .crest = "104.0"})});
  ASSERT_TRUE(read_all());
  ASSERT_EQ(HYA_NUMBER(), 4);
  hya_index_add(HYA_DENSE_IDS, 2);
  // The same id filed again with another slot must not replace the first entry: the look-up below
  // expects slot 2.
  hya_index_add(HYA_DENSE_IDS, 3);
  // Pairs of an id and the slot expected for it. The zeros cover the neighbours of stored ids,
  // zero, a negative id and both sides of HYA_DENSE_IDS.
  const std::vector<std::pair<int32_t, int32_t>> found = {{999, 1}, {7, 2}, {1, 3}, {HYA_DENSE_IDS, 2},
                                                          {6, 0},   {8, 0}, {998, 0}, {1000, 0},
                                                          {0, 0},   {-7, 0}, {HYA_DENSE_IDS - 1, 0}, {HYA_DENSE_IDS + 1, 0}};
  for (const auto& [id, slot] : found) EXPECT_EQ(HYA_FIND(id), slot) << id;
  EXPECT_FLOAT_EQ(HYA_WEIR(7)->HYA_WEHRKANTE, 102.0f);
  HYA_FREE();
  // The release must clear the ids within the index and those beyond it; a stale entry would lead
  // to a slot that no longer exists.
  EXPECT_EQ(HYA_FIND(7), 0);
  EXPECT_EQ(HYA_FIND(HYA_DENSE_IDS), 0);
}

TEST_F(StructuresRead, FailingStructureEndsTheReadingAndKeepsThoseBefore) {
  // Weir 2 fails for its width of 0. Weir 3 has no fault of its own and is missing afterwards
  // because the reading stopped before it.
  hya_file({test::hya_weir({.id = "1"}), test::hya_weir({.id = "2", .width = "0"}), test::hya_weir({.id = "3"})});
  EXPECT_FALSE(read_all());
  EXPECT_TRUE(error_);
  EXPECT_EQ(errors(), std::vector<int>{3206});
  EXPECT_NE(HYA_WEIR(1), nullptr);
  EXPECT_EQ(HYA_FIND(2), 0);
  EXPECT_EQ(HYA_FIND(3), 0);
}

TEST_F(StructuresRead, UnknownKindInTheReaderGives3200) {
  hya_file({test::HyaLineText{}.head("7", "5", "4").l});
  // One free slot is provided, so that the unknown kind is what fails and not a full container.
  // Number 3200 arrives as an error here, while a missing downstream control gives the same number
  // as a warning.
  ASSERT_TRUE(HYA_ALLOCATE(1));
  EXPECT_FALSE(HYA_READ(HYA_FILE_UNIT, error_, warning_));
  EXPECT_EQ(errors(), std::vector<int>{3200});
}

TEST_F(StructuresRead, NoFreeSlotGivesMessage50) {
  hya_file({test::hya_weir({.id = "1"}), test::hya_weir({.id = "2"})});
  // Allocated by hand for one weir although the file holds two; read_all would size the containers
  // from the count and never run out.
  ASSERT_TRUE(HYA_ALLOCATE(1));
  ASSERT_TRUE(HWER_ALLOCATE(1));
  EXPECT_FALSE(HYA_READ(HYA_FILE_UNIT, error_, warning_));
  EXPECT_EQ(errors(), std::vector<int>{50});
  EXPECT_NE(error_text().find("HYA"), std::string::npos);
  EXPECT_NE(HYA_WEIR(1), nullptr);
}

// A counted structure line and a continuation line that cannot be read end
// the reading with an error naming the file and the line.
TEST_F(StructuresRead, UnreadableLinesEndTheReadingWithTheirLineNumber) {
  std::string bad_weir = test::hya_weir({.id = "2"});
  // Index 35 is column 36, where the right-aligned default "10.0" begins, so the word covers
  // exactly the number. The id and kind columns stay intact and the line is still counted as a
  // weir.
  bad_weir.replace(35, 4, "wide");  // crest width columns 35-39
  std::string bad_section = test::hya_section({});
  bad_section.replace(58, 4, "long");  // length columns 58-63
  const struct {
    std::vector<std::string> lines;
    const char* log;
  } cases[] = {
      {{test::hya_weir({.id = "1"}), "* comment", bad_weir}, "Sys.HYA: line 3 cannot be read as a hydraulic structure"},
      {{test::hya_pipe("1", "5", {}), test::hya_section({}), bad_section, test::hya_section({})},
       "Sys.HYA: line 3 cannot be read as a section of hydraulic structure 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.log);
    SetUp();
    std::string text;
    for (const std::string& l : c.lines) text += l + "\r\n";
    open(HYA_FILE_UNIT, "Sys.HYA", text);
    EXPECT_FALSE(read_all());
    EXPECT_TRUE(error_);
    EXPECT_EQ(log_count("ERROR", c.log), 1);
    TearDown();
  }
}

TEST_F(StructuresRead, EveryNamedControlMustExist) {
  // Weir 1 names two controls and pipe 2 one. Weir 3 names none, so it must give no error although
  // no controls exist.
  hya_file({test::hya_weir({.id = "1", .ktr = "5", .crest_ktr = "6"}), test::hya_pipe("2", "7", {}),
            test::hya_weir({.id = "3", .ktr = ""})});
  ASSERT_TRUE(read_all());
  // No controls at all.
  EXPECT_FALSE(HYA_CHECK_CONTROLS());
  EXPECT_EQ(log_count("ERROR", "Sys.HYA: the downstream control 5 of hydraulic structure 1"), 1);
  EXPECT_EQ(log_count("ERROR", "Sys.HYA: the crest control 6 of hydraulic structure 1"), 1);
  EXPECT_EQ(log_count("ERROR", "control 7 of hydraulic structure 2"), 1);
  EXPECT_EQ(log_count("ERROR", "structure 3"), 0);
  // One missing.
  controls({{5, 100.0f}, {7, 99.0f}});
  EXPECT_FALSE(HYA_CHECK_CONTROLS());
  // The log keeps the lines of the first check, so the crest control, still missing, now stands
  // there twice, while control 7, which exists by now, stays at one.
  EXPECT_EQ(log_count("ERROR", "the crest control 6 of hydraulic structure 1"), 2);
  EXPECT_EQ(log_count("ERROR", "control 7 of hydraulic structure 2"), 1);
}

TEST_F(StructuresRead, NamedControlsThatExistPass) {
  hya_file({test::hya_weir({.id = "1", .ktr = "5", .crest_ktr = "6"})});
  ASSERT_TRUE(read_all());
  controls({{5, 100.0f}, {6, 0.5f}});
  EXPECT_TRUE(HYA_CHECK_CONTROLS());
}

TEST_F(StructuresRead, FreeReleasesEverything) {
  hya_file({test::hya_weir({}), test::hya_pipe("2", "5", {}), test::hya_power({})});
  ASSERT_TRUE(read_all());
  EXPECT_EQ(HYA_NUMBER(), 3);
  HYA_FREE();
  EXPECT_EQ(HYA_NUMBER(), 0);
  EXPECT_EQ(HYA_FIND(1), 0);
  // The capacity is checked and not the size, since a vector that is merely cleared keeps its
  // memory. The sum is 0 when all three containers have given theirs back.
  EXPECT_EQ(structures_state().HWERCONT.capacity() + structures_state().HRORCONT.capacity() +
                structures_state().HPOWCONT.capacity(),
            0);
}

}  // namespace
