// The relation lines of [TEMPERATUR]: their layouts, checks and messages,
// the relations they attach, and the reach interface of a reach passage.
#include <gtest/gtest.h>

#include <cstdio>

#include "model/system_series.h"
#include "network/kind_traits.h"
#include "network/run_context.h"
#include "temperature_fixture.h"

namespace qx {
namespace {

using test::RelationFields;
using test::relation_line;

// Shared steps of the relation tests: read() writes and reads a temperature file and then builds
// three linked systems, and relation() looks up one element's line and attaches what it finds to
// that system. read() must come first, because relation() reads from the unit it leaves open and
// takes the key from the system it built.
class TemperatureRelations : public test::TemperatureTest {
 protected:
  // Three elements: a catchment E001, a reach S001, a junction P001.
  void read(const std::string& version, const std::vector<std::string>& lines, const std::string& start = "0") {
    std::string text = "[SETTINGS]\nVERSION=" + version + "\nAKTIV=1\nSTARTTEMP=5.0\n[TEMPERATUR]\nStart=" + start + "\n";
    for (const std::string& l : lines) text += l + "\n";
    text += "[TEMP_RELATION]\nStart=0\n";
    ASSERT_TRUE(read_tem(text, 3));
    // Unlike build() of the fixture, nothing is allocated here, so the loop relies on the read for
    // 3 elements just before it. The table is ordered by index: entry i - 1 describes system i,
    // and the neighbours in it are 1-based with 0 for none.
    for (int32_t i = 1; i <= 3; ++i) {
      const test::TempElement e[] = {{"E001", KSYS_EZG, {}, {2, 0, 0}}, {"S001", KSYS_TRS, {1}, {3, 0, 0}},
                                     {"P001", KSYS_P, {2}, {}}};
      const auto& x = e[i - 1];
      TEMP_BUILDSYS(1, i, i, x.key, x.key, false, 0, x.kind, x.up, x.down);
    }
  }
  // Reads the relation of element i; its status.
  int32_t relation(int32_t i, bool* result = nullptr) {
    // The outcome comes back twice, as a status (0 for success) and as the bool that a caller may
    // ask for through result.
    int32_t status = 0;
    const bool r = TEMP_READRELATION(TEMP_FILE_UNIT, i, sys(i).CKENSYS.view(), status);
    if (result != nullptr) *result = r;
    return status;
  }
};

// The same text "1234" from column 88 on is read as 1234 in layout 1.1 but as 123 in layout 1.0,
// which takes three digits. With source 1 the number stays 0 although the columns are filled.
TEST_F(TemperatureRelations, SeriesNumberTakesTheColumnsOfTheLayout) {
  const struct {
    const char* version;
    int source;
    int32_t izre;
  } cases[] = {{"1.1", 2, 1234}, {"1.0", 2, 123}, {"1.1", 1, 0}};
  run_context_fill().forecast_mode = true;  // no check of the series
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.version) + " source " + std::to_string(c.source));
    // Drops the systems of the case before, so that the relation found below comes from this
    // case's line.
    temperature_reset();
    read(c.version, {relation_line({.key = "E001", .type = 1, .source = c.source, .tval = "12.5", .zre = "1234"})});
    EXPECT_EQ(relation(1), 0);
    ASSERT_NE(TEMP_GETTQAB(1), nullptr);
    EXPECT_EQ(TEMP_GETTQAB(1)->IZRE, c.izre);
    EXPECT_EQ(TEMP_GETTQAB(1)->R8TVAL, 12.5);
    // The outflow temperature starts from STARTTEMP=5.0 in the settings, not from the 12.5 of the
    // line.
    EXPECT_EQ(TEMP_GETTQAB(1)->R8TAB, 5.0);
    EXPECT_EQ(TEMP_GETTQAB(1)->R4HOEHE, TEMP_MISSING_ELEVATION);
    EXPECT_EQ(sys(1).ITYP, 1);
  }
}

// What each line attaches to the element, and the messages it writes.
TEST_F(TemperatureRelations, LinesAttachTheirRelation) {
  // A missing line or a switched-off one is no error: status 0 and no relation. An unloaded series
  // does give message 162 and a non-zero status, yet the relation stays attached, so ITYP is set.
  const struct {
    const char* name;
    std::vector<std::string> lines;
    int32_t element;
    int32_t type;  // ITYP afterwards
    std::vector<int> messages;
  } cases[] = {
      {"no line", {relation_line({.key = "S001", .type = 2})}, 1, 0, {}},
      {"switch 0", {relation_line({.key = "E001", .active = 0, .type = 1})}, 1, 0, {}},
      {"type 5", {relation_line({.key = "E001", .type = 5})}, 1, 0, {7100}},
      {"the first of two", {relation_line({.key = "E001", .type = 1, .tval = "3"}),
                            relation_line({.key = "E001", .type = 2})}, 1, 1, {}},
      {"unloaded series", {relation_line({.key = "E001", .type = 1, .source = 2, .zre = "7"})}, 1, 1, {162}},
      {"unloaded series of a reach", {relation_line({.key = "S001", .type = 2, .source = 2, .zre = "7"})}, 2, 2, {162}},
      {"reach passage", {relation_line({.key = "S001", .type = 2, .alpha = "10.0", .tval = "20.0"})}, 2, 2, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::fresh_job();
    // The folder is the same for the whole test, so the messages of the case before would
    // otherwise be counted again.
    std::remove(err_.c_str());
    SetUp();
    read("1.1", c.lines);
    const int32_t status = relation(c.element);
    EXPECT_EQ(status != 0, !c.messages.empty());
    EXPECT_EQ(sys(c.element).ITYP, c.type);
    EXPECT_EQ(errors(), c.messages);
  }
  // These checks read what the last case of the table left behind, the reach passage; a case added
  // after it would change them. NAB is still 0 because TEMP_TRS_START has not been called.
  EXPECT_EQ(TEMP_GETTTRS(2)->R8ALPHA, 10.0);
  EXPECT_EQ(TEMP_GETTTRS(2)->R8TVAL, 20.0);
  EXPECT_EQ(TEMP_GETTTRS(2)->NAB, 0);
  EXPECT_EQ(TEMP_GETTQAB(1), nullptr);
}

// The line is the one that gives message 162 in a normal run.
TEST_F(TemperatureRelations, ForecastRunDoesNotCheckTheSeries) {
  run_context_fill().forecast_mode = true;
  read("1.1", {relation_line({.key = "E001", .type = 1, .source = 2, .zre = "7"})});
  EXPECT_EQ(relation(1), 0);
  EXPECT_EQ(sys(1).ITYP, 1);
  EXPECT_TRUE(errors().empty());
}

TEST_F(TemperatureRelations, ReachPassageOnAnotherKindIsAnError) {
  read("1.1", {relation_line({.key = "E001", .type = 2})});
  EXPECT_NE(relation(1), 0);
  EXPECT_EQ(sys(1).ITYP, 0);
  EXPECT_EQ(log_count("ERROR", "element E001 is no routing reach"), 1);
  EXPECT_EQ(log_count("ERROR", "Sys.TEM, line 7"), 1);
}

TEST_F(TemperatureRelations, NegativeStartFailsEveryElementWithAnError) {
  // read() itself still succeeds with Start=-1; the error appears when a relation is asked for.
  read("1.1", {relation_line({.key = "E001", .type = 1})}, "-1");
  // Set to true beforehand, so that the false below must have been written by the call.
  bool result = true;
  EXPECT_NE(relation(1, &result), 0);
  EXPECT_FALSE(result);
  EXPECT_EQ(sys(1).ITYP, 0);
  EXPECT_EQ(log_count("ERROR", "Start of [TEMPERATUR]"), 1);
}

// A line that cannot be read: the elements whose lines stand before it get
// theirs, every other element's reading fails naming the line.
TEST_F(TemperatureRelations, UnreadableLineFailsTheElementsAfterIt) {
  std::string bad = relation_line({.key = "P001", .type = 1});
  // Offset 17 is column 18, the start of the four-column type field, so the type becomes "x1"
  // while the key stays readable.
  bad.replace(17, 4, "  x1");
  read("1.1", {relation_line({.key = "E001", .type = 1}), bad, relation_line({.key = "S001", .type = 2})});
  EXPECT_EQ(relation(1), 0);
  EXPECT_EQ(sys(1).ITYP, 1);
  EXPECT_NE(relation(2), 0);
  EXPECT_EQ(sys(2).ITYP, 0);
  EXPECT_EQ(log_count("ERROR", "line 8: the relation line cannot be read"), 1);
}

// Only a reservoir runs the layered model.
TEST_F(TemperatureRelations, LayeredModelNeedsAReservoir) {
  read("1.1", {relation_line({.key = "S001", .type = 3, .n_layers = 4})});
  EXPECT_EQ(relation(2), 1);
  EXPECT_EQ(TEMP_GETHYP(2), nullptr);
  EXPECT_EQ(sys(2).ITYP, 0);
  EXPECT_EQ(log_count("ERROR", "element S001 is no reservoir and cannot have a layered temperature model"), 1);
}

// The reach interface: only an active reach passage links the reach.
TEST_F(TemperatureRelations, ReachHandsItsValuesToItsPassage) {
  read("1.1", {relation_line({.key = "E001", .type = 1}), relation_line({.key = "S001", .type = 2})});
  relation(1);
  relation(2);
  relation(3);
  EXPECT_FALSE(TEMP_HASREACH(1));  // a given temperature
  EXPECT_TRUE(TEMP_HASREACH(2));
  EXPECT_FALSE(TEMP_HASREACH(3));  // no relation
  EXPECT_FALSE(TEMP_HASREACH(4));  // no such system
  TEMP_TRS_START(2, 2, 1000.0f, 350.5f);
  TEMP_TRS_STEP(2, 5000.0f, 0.4f);
  const TEMP_TTRS& r = *TEMP_GETTTRS(2);
  EXPECT_EQ(r.NAB, 2);
  EXPECT_EQ(r.R8LEN, 1000.0);
  EXPECT_EQ(r.R4HOEHE, 350.5f);
  EXPECT_EQ(r.R8AREA, 5000.0);
  // The velocity arrives as a float, and 0.4f widened to double is not equal to the double 0.4.
  EXPECT_EQ(r.R8VEL, static_cast<double>(0.4f));
  // The passage stays attached with its values; its own switch alone is enough to unlink the
  // reach.
  TEMP_GETTTRS(2)->LAKTIV = false;
  EXPECT_FALSE(TEMP_HASREACH(2));
}

}  // namespace
}  // namespace qx
