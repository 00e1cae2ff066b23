// Reading the parameter-update file, reading the values of a variation and
// handing them to their targets.
#include "support/test_paths.h"
#include "network/parameter_updates.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "core/domain_catalogue.h"
#include "core/file_units.h"
#include "core/tag_file.h"
#include "core/log_file.h"
#include "core/messages.h"
#include "core/unit_table.h"
#include "network/element_container.h"
#include "network/element_kinds.h"
#include "network/module_objects.h"
#include "support/fresh_job.h"
#include "support/message_numbers.h"
#include "support/temp_dir.h"

namespace qx {
namespace {

using test::TempDir;

// One call of a test setter.
struct Call {
  // The index handed to the setter is the object index, which is 12 for T001 although that is the
  // third element.
  int32_t idobj = 0;
  std::string key, name;
  std::vector<double> values;
  // Compares the values exactly, without a tolerance; the expected numbers, such as 1350.5 and
  // 3.5, have an exact binary form.
  bool operator==(const Call&) const = default;
};

// GoogleTest finds this function through the type's namespace and uses it to show a call in
// readable form when a comparison fails.
void PrintTo(const Call& c, std::ostream* os) {
  *os << c.idobj << " " << c.key << " " << c.name << " [";
  for (double v : c.values) *os << " " << v;
  *os << " ]";
}

// The shipped catalogue with the variation options of the test targets.
std::string catalogue_text() {
  // Changes the text in two places that must stay in step: the count of the variation options goes
  // up by the number of rows added, and the rows themselves go to the end of that section.
  std::string text = TempDir::read(std::string(QX_SOURCE_DIR) + "/data/OrvelDomain.ini");
  // The reservoir rows differ in the type alone, so a test can change the type of an update and
  // keep its target.
  const std::vector<std::string> rows = {
      "TAL| |0|0|VOL|Volume|DBLE", "TAL| |0|0|VOL|Volume|SNGL", "TAL| |0|0|VOL|Volume|INT",
      "TAL| |0|0|VOL|Volume|BOOL", "TAL| |0|0|VOL|Volume|REAL", "SYS| |0|0|SIM|NAME|STRING"};
  std::string add;
  // The rows get the IDs 100 to 105; the first becomes "100|1|TAL|
  // |0|0|VOL|Volume|DBLE|-|1|-|0|test".
  for (size_t i = 0; i < rows.size(); ++i)
    add += std::to_string(100 + i) + "|1|" + rows[i] + "|-|1|-|0|test\n";
  const size_t head = text.find("[VariationOption]");
  const size_t count = text.find("CountValues=", head);
  const size_t eol = text.find('\n', count);
  // 12 is the length of "CountValues=", so the text from there to the end of the line is the old
  // count.
  const int n = std::stoi(text.substr(count + 12, eol - count - 12));
  text.replace(count, eol - count, "CountValues=" + std::to_string(n + static_cast<int>(rows.size())));
  // Searched only after the count was replaced, since a longer number moves what follows; head
  // lies before the change and stays valid. The first blank line ends the section, and end + 1 is
  // the place just after the newline of its last row.
  const size_t end = text.find("\n\n", head);
  text.insert(end + 1, add);
  return text;
}

// The reservoir updates the stand-in receives (the fixture's list).
std::vector<Call>* g_update_calls = nullptr;

// Gives each test a catalogue, three elements and a reservoir setter that records its calls. Tests
// with a table call SetUp again for each row, so SetUp has to undo by itself whatever the row
// before has left.
class ParameterUpdates : public test::FreshJobTest {
 protected:
  void SetUp() override {
    FreshJobTest::SetUp();
    calls_.clear();
    path_ = dir_.path().string() + "/";
    // The directory lasts for the whole test, so the messages and log lines of an earlier row
    // would otherwise be read again.
    for (const char* f : {"Sys.err", "Sys.wrn", "Sys.log"}) std::remove((path_ + f).c_str());
    msg_set_file_names(path_ + "Sys.err", path_ + "Sys.wrn");
    MSG_SET_UNITS(7, 8);
    LOG_INIT();
    int32_t unit = 46;
    ASSERT_TRUE(LOG_OPEN(unit, path_ + "Sys.log", "TEST"));
    // Must come before an update file is read, because the definitions in it are tested against
    // this catalogue.
    ASSERT_TRUE(DOMAIN_READ(dir_.write("OrvelDomain.ini", catalogue_text())));
    // A catchment, a routing reach and a reservoir T001 with object index 12.
    const std::array<int32_t, 8> izu{};
    const std::array<int32_t, 3> iab{};
    const std::array<ElementKey, 3> absys{};
    ASSERT_TRUE(ELEM_ALLOCATE(3));
    const struct {
      const char* key;
      // The object indices 3, 1 and 12 differ from the element numbers 1, 2 and 3, so a mix-up of
      // the two shows up in the recorded calls.
      int32_t ksys, idobj;
    } es[] = {{"A001", KSYS_EZG, 3}, {"S001", KSYS_TRS, 1}, {"T001", KSYS_TAL, 12}};
    for (const auto& e : es) {
      const int32_t slot = ELEM_NEWID();
      ASSERT_TRUE(ELEM_CREATE(slot, slot, slot, "name", e.key, e.ksys, 0, 0, 0, false, false, izu, iab, absys));
      ELEM_GET(slot)->IDOBJ = e.idobj;
    }
    // The setter below captures nothing and reaches the list through this pointer, so it has to be
    // set before an update runs.
    g_update_calls = &calls_;
    element_kind_table().tal.UPDATE = [](int32_t idobj, std::string_view key, std::string_view name, int32_t n,
                                         std::span<const double> values) {
      // Key, name and values arrive as views, so they are copied to outlast the call. Only the
      // first n values are kept, and n must not exceed the size of the span.
      g_update_calls->push_back({idobj, std::string(key), std::string(name),
                        std::vector<double>(values.begin(), values.begin() + n)});
      // 1 is the status for success; a negative status would make the phase fail.
      return 1;
    };
  }

  // The update file with its attribute lines (version 1.2) and the files.
  int32_t read(const std::vector<std::string>& lines, int32_t variation = 2, const std::string& settings = "") {
    // Empty settings stand for an active file of version 1.2. The attribute count is taken from
    // the lines passed in, so a test that needs a wrong count has to write the file itself.
    std::string text = settings.empty() ? "[SETTINGS]\nVERSION=1.2\nIsActive=1\n" : settings;
    text += "[ATTRIBUTES]\nCountAttributes=" + std::to_string(lines.size()) + "\n";
    // A comment line with the names of the 14 fields in the order in which the definitions below
    // give them.
    text +=
        "* ID;IsActive;Identifier;Type;Kensys;IDObj;IDDatabase;ParKey;ParName;ParType;InputFile;"
        "PrePostCalc;MultiLine;Description\n";
    for (const std::string& l : lines) text += l + "\n";
    dir_.write("Sys.upd", text);
    // The variation has to be set before the reading, since with 0 or a negative one nothing is
    // read.
    UPD_SETVARIATION(variation);
    return UPD_READ(41, 5000, path_, path_ + "Sys.upd");
  }
  // An input file with one block per (identifier, body).
  void input(const std::string& name, const std::vector<std::pair<std::string, std::string>>& blocks) {
    // The section name is what ties a block to its definition: it has to equal the definition's
    // Identifier field. The blocks go into the folder upd, which the definitions name with a
    // backslash.
    std::string text;
    for (const auto& [id, body] : blocks) text += "<section name=\"" + id + "\">\n" + body + "</section>\n";
    std::filesystem::create_directories(dir_.path() / "upd");
    dir_.write("upd/" + name, text);
  }
  std::vector<std::string> log_with(const std::string& what) {
    // Log lines may still be held in the buffer, and the file is read directly.
    unit_flush_file(path_ + "Sys.log");
    std::vector<std::string> out;
    std::istringstream in(TempDir::read(path_ + "Sys.log"));
    // Matching lines lose their first 26 characters, so that a comparison starts at "PROGRESS;" or
    // "ERROR;". Lines of 26 characters or fewer are kept whole.
    for (std::string l; std::getline(in, l);)
      if (l.find(what) != std::string::npos) out.push_back(l.size() > 26 ? l.substr(26) : l);
    return out;
  }
  // Gives every number written since the last SetUp, so within one setup the expected lists grow
  // from check to check.
  std::vector<int> errors() {
    unit_flush(7);
    return test::message_numbers(path_ + "Sys.err");
  }
  std::vector<int> warnings() {
    unit_flush(8);
    return test::message_numbers(path_ + "Sys.wrn");
  }

  TempDir dir_;
  std::string path_;
  std::vector<Call> calls_;
};

// An active update of the reservoir T001, applied in phase PRES, with its values on a single line
// (MultiLine 0).
const char* const kRes1 = "1;1;Res1Volume;TAL;T001;12;0;VOL;Volume;DBLE;upd\\res1.txt;PRES;0;start content";
// Phase PRE together with the key SIM makes the reading itself apply this update, without a later
// run.
const char* const kSimEnd = "2;1;SimEnd;SYS;;0;0;SIM;SIMEND;DATE;upd\\sim.txt;PRE;0;end of simulation";
// Each line holds a variation number and then its values; variation 2, the default of read, gets
// 1350.5. The line with the asterisk is passed over.
const char* const kRes1Block = "Values=1\n* variation, start content\n1, 1200.0\n2, 1350.5\n3, 1100.0\n";

TEST_F(ParameterUpdates, TheExampleChangesTheEndAtOnceAndTheReservoirBeforeTheStart) {
  input("res1.txt", {{"Res1Volume", kRes1Block}});
  input("sim.txt", {{"SimEnd", "Values=1\n1\t01.01.2001 06:00\n2\t01.01.2001 12:00\n"}});
  ASSERT_EQ(read({kRes1, kSimEnd}), 1);
  // Nothing has called UPD_RUN yet: this line comes from the last step of the reading, which runs
  // phase PRE for SIM.
  EXPECT_EQ(log_with("Parameter-Update"), std::vector<std::string>{"PROGRESS; -Parameter-Update: PRE SIM"});
  // The index goes in and out. With 0 the call looks for the setting and returns its number, 1
  // here; with that number it can be asked for again, and 2 finds nothing.
  int32_t index = 0;
  double r8 = 0;
  float r4 = 0;
  int32_t i4 = 0;
  bool b = false;
  UpdText16 text, date;
  ASSERT_TRUE(UPD_GETVALUE("SIM", "SIMEND", index, r8, r4, i4, b, text, date));
  EXPECT_EQ(index, 1);
  ASSERT_TRUE(UPD_GETVALUE("SIM", "SIMEND", index, r8, r4, i4, b, text, date));
  // The date is handed out with the year first, unlike the 01.01.2001 of the input file.
  EXPECT_EQ(date.view(), "20010101 12:00");
  index = 2;
  // Filled beforehand to show that a call without a result leaves the date as it was.
  date = "unchanged";
  EXPECT_FALSE(UPD_GETVALUE("SIM", "SIMEND", index, r8, r4, i4, b, text, date));
  EXPECT_EQ(date.view(), "unchanged");
  EXPECT_TRUE(calls_.empty());  // the reservoir waits for its phase

  EXPECT_EQ(UPD_RUN("PRES"), 1);
  EXPECT_EQ(log_with("Parameter-Update: PRES"), std::vector<std::string>{"PROGRESS; -Parameter-Update: PRES"});
  EXPECT_EQ(calls_, (std::vector<Call>{{12, "VOL", "Volume", {1350.5}}}));
  // A phase for which no update is defined succeeds and calls no setter.
  EXPECT_EQ(UPD_RUN("POST"), 1);
  EXPECT_EQ(calls_.size(), 1u);
  EXPECT_TRUE(errors().empty());
}

TEST_F(ParameterUpdates, AnErrorValueRejectsTheUpdateAndThePhaseSucceeds) {
  const struct {
    const char* type;
    // The error value depends on the type: whole numbers use -9999, the two real types -9999.999.
    const char* value;
  } cases[] = {{"SNGL", "-9999.999"}, {"DBLE", "-9999.999"}, {"INT", "-9999"}};
  for (const auto& c : cases) {
    SetUp();
    input("res1.txt", {{"Res1Volume", std::string("Values=1\n1, 1200\n2, ") + c.value + "\n"}});
    ASSERT_EQ(read({std::string("1;1;Res1Volume;TAL;T001;12;0;VOL;Volume;") + c.type + ";upd\\res1.txt;PRES;0;x"}),
              1);
    // A rejected update counts as done: the phase returns 1 although the setter is not called, and
    // only the log tells of it.
    EXPECT_EQ(UPD_RUN("PRES"), 1) << c.type;
    EXPECT_TRUE(calls_.empty()) << c.type;
    EXPECT_EQ(log_with("abgelehnt"),
              std::vector<std::string>{
                  "PROGRESS; - ---Update - Res1Volume - [VOL, Volume]: Update abgelehnt kein Update wegen Errorwert"})
        << c.type;
  }
}

TEST_F(ParameterUpdates, ValuesOfTheVariationByLayout) {
  // -1 in `result` stands for the failure status -125 with message 6008.
  const struct {
    const char* type;
    // Without this flag all values stand on one line of the variation; with it each line of the
    // variation gives one value. Logicals also differ: on a single line "10" counts as true by its
    // 1, while the multi-line form takes "0.5" as a whole and finds it true.
    bool multi;
    // The variation to look for; a line with this number or with 0 is taken.
    int32_t variation;
    std::string body;
    std::vector<double> handed;  // empty: nothing handed over
    int32_t result;
    std::vector<int> messages;
  } cases[] = {
      {"DBLE", false, 2, "Values=2\n1, 1, 2\n2, 3.5 4\n", {3.5, 4.0}, 1, {}},
      // A line with variation 0 ends the search whatever the variation.
      {"DBLE", false, 2, "Values=1\n1, 5\n0, 7\n2, 9\n", {7.0}, 1, {}},
      // An unreadable line is skipped.
      {"SNGL", false, 2, "Values=1\n2, abc\n2, 8\n", {8.0}, 1, {}},
      // A short line hands nothing over.
      {"DBLE", false, 2, "Values=2\n1, 1, 2\n2, 5\n3, 6, 7\n", {}, UPD_STATUS_CONTENT, {6008}},
      // No line for the variation.
      {"DBLE", false, 2, "Values=1\n1, 5\n3, 6\n", {}, UPD_STATUS_CONTENT, {6008}},
      // Places 1 and 2 from lines 2 and 4, places 3 and 4 keep their zeros.
      {"INT", true, 2, "Values=4\n1, 10\n2, 20\n1, 30\n2, 40\n", {20, 40, 0, 0}, 1, {}},
      // A multi-line block without any line for the variation.
      {"INT", true, 3, "Values=2\n1, 10\n2, 20\n", {}, UPD_STATUS_CONTENT, {6008}},
      // Single-line logicals count by their first character.
      {"BOOL", false, 2, "Values=3\n1 N N N\n2 Ja 0 10\n", {1, 0, 1}, 1, {}},
      // Multi-line logicals by the whole text.
      {"BOOL", true, 2, "Values=2\n2 0.5\n2 n\n", {1, 0}, 1, {}},
  };
  for (const auto& c : cases) {
    SetUp();
    input("res1.txt", {{"Res1Volume", c.body}});
    ASSERT_EQ(read({std::string("1;1;Res1Volume;TAL;T001;12;0;VOL;Volume;") + c.type + ";upd\\res1.txt;PRES;" +
                    (c.multi ? "1" : "0") + ";x"},
                   c.variation),
              1)
        << c.body;
    EXPECT_EQ(UPD_RUN("PRES"), c.result) << c.body;
    // An empty list means that the setter must not be called at all, not that it gets zero values.
    if (c.handed.empty()) {
      EXPECT_TRUE(calls_.empty()) << c.body;
    } else {
      EXPECT_EQ(calls_, (std::vector<Call>{{12, "VOL", "Volume", c.handed}})) << c.body;
    }
    EXPECT_EQ(errors(), c.messages) << c.body;
  }
}

TEST_F(ParameterUpdates, AFailedUpdateFailsThePhaseButNotTheUpdatesAfterIt) {
  input("res1.txt", {{"First", "Values=1\n1, 5\n"}, {"Second", "Values=1\n2, 6\n"}});
  // Both updates take their values from the same file, each from the block with its own
  // identifier.
  ASSERT_EQ(read({"1;1;First;TAL;T001;12;0;VOL;Volume;DBLE;upd\\res1.txt;PRES;0;x",
                  "2;1;Second;TAL;T001;12;0;VOL;Volume;DBLE;upd\\res1.txt;PRES;0;x"}),
            1);
  // First has no line for variation 2 and sets the status of the phase, yet Second still hands
  // over its 6.
  EXPECT_EQ(UPD_RUN("PRES"), UPD_STATUS_CONTENT);
  EXPECT_EQ(calls_, (std::vector<Call>{{12, "VOL", "Volume", {6.0}}}));
  // The next run applies the valid update again, and fails again.
  EXPECT_EQ(UPD_RUN("PRES"), UPD_STATUS_CONTENT);
  EXPECT_EQ(calls_.size(), 2u);
  // Both runs wrote to the same error file, so the message of each is there.
  EXPECT_EQ(errors(), (std::vector<int>{6008, 6008}));
}

TEST_F(ParameterUpdates, DatesAndTextsAreKeptForTheSettings) {
  const struct {
    const char* type;
    bool multi;
    // A multi-line date keeps the first line of the variation, so 03.01.2001 wins over 04.01.2001.
    // A blank before the variation number does no harm, and 31.02. is refused as a date. Texts are
    // cut to 16 characters, which is just the length of "long text beyond".
    std::string body;
    const char* value;  // nullptr: message 6009 and no value
  } cases[] = {
      {"DATE", false, "Values=1\n1\t01.01.2001 06:00\n 2\t15.03.2002 18:30\n", "20020315 18:30"},
      {"DATE", true, "Values=2\n1\t01.01.2001 06:00\n1\t02.01.2001 06:00\n2\t03.01.2001 06:00\n2\t04.01.2001 07:00\n",
       "20010103 06:00"},
      {"DATE", false, "Values=1\n2\t31.02.2001 00:00\n", nullptr},
      {"STRING", false, "Values=1\n1\tnone\n2\tlong text beyond sixteen\n", "long text beyond"},
  };
  for (const auto& c : cases) {
    SetUp();
    input("sim.txt", {{"S", c.body}});
    const std::string name = std::string(c.type) == "DATE" ? "SIMEND" : "NAME";
    // These updates are applied while the file is read, so a bad date makes the reading itself
    // fail.
    ASSERT_EQ(read({"1;1;S;SYS;;0;0;SIM;" + name + ";" + c.type + ";upd\\sim.txt;PRE;" + (c.multi ? "1" : "0") + ";x"}),
              c.value ? 1 : UPD_STATUS_CONTENT)
        << c.body;
    int32_t index = 1;
    double r8 = 0;
    float r4 = 0;
    int32_t i4 = 0;
    bool b = false;
    UpdText16 text, date;
    EXPECT_EQ(UPD_GETVALUE("SIM", name, index, r8, r4, i4, b, text, date), c.value != nullptr) << c.body;
    if (c.value) {
      // Texts and dates come back in separate arguments, and the type of the setting decides which
      // one is filled.
      EXPECT_EQ((name == "NAME" ? text : date).view(), c.value) << c.body;
    }
    EXPECT_EQ(errors(), c.value ? std::vector<int>{} : std::vector<int>{6009}) << c.body;
  }
}

TEST_F(ParameterUpdates, ASettingOutsideItsPhaseIsNeverHandedOut) {
  input("sim.txt", {{"S", "Values=1\n2 1\n"}});
  // The definition is accepted, but the reading applies only updates of phase PRE, and this one
  // names POST.
  ASSERT_EQ(read({"1;1;S;SYS;;0;0;SIM;TIMESTEPMONTH;BOOL;upd\\sim.txt;POST;0;x"}), 1);
  int32_t index = 0;
  double r8 = 0;
  float r4 = 0;
  int32_t i4 = 0;
  bool b = false;
  UpdText16 text, date;
  EXPECT_FALSE(UPD_GETVALUE("SIM", "TIMESTEPMONTH", index, r8, r4, i4, b, text, date));
  // A search without a result also leaves the index at 0.
  EXPECT_EQ(index, 0);
}

TEST_F(ParameterUpdates, ReadingTheFile) {
  // The last four fields shared by the rows: input file, phase, MultiLine and description.
  const std::string ok = "upd\\res1.txt;PRES;0;x";
  const struct {
    std::string settings;  // empty: version 1.2, active
    // The IDs may come in any order but must leave no gap: 2 and 1 are both found, while 1 and 3
    // give message 6004. An inactive line is still tested, so its unknown type INT8 fails as it
    // does on an active one.
    std::vector<std::string> lines;
    int32_t variation;
    int32_t result;
    // Errors and warnings go to separate files. An empty input file name is a warning, 6002,
    // whereas a file that does not exist is an error, 6007.
    std::vector<int> messages, warns;
    size_t applied;  // reservoir calls in phase PRES
  } cases[] = {
      {"", {"2;1;B;TAL;T001;12;0;VOL;Volume;DBLE;" + ok, "1;1;Res1Volume;TAL;T001;12;0;VOL;Volume;DBLE;" + ok}, 2, 1, {}, {}, 2},  // in reverse order, each found
      {"[SETTINGS]\nVERSION=1.2\nIsActive=0\n", {std::string(kRes1)}, 2, 1, {}, {}, 0},
      {"", {}, 2, 1, {}, {}, 0},
      {"", {std::string(kRes1)}, 0, 1, {}, {}, 0},   // no variation: nothing read
      {"", {std::string(kRes1)}, -1, 1, {}, {}, 0},  // a negative one neither
      {"", {"1;1;Res1Volume;TAL;T001;12;0;VOL;Volume;DBLE;" + ok, "3;1;X;TAL;T001;12;0;VOL;Volume;DBLE;" + ok}, 2, UPD_STATUS_CONTENT, {6004}, {}, 0},
      {"", {"00001234;1;Res1Volume;TAL;T001;12;0;VOL;Volume;DBLE;" + ok}, 2, 1, {}, {}, 1},                                             // ID from 5 digits
      {"[SETTINGS]\nVERSION=1.0\nIsActive=1\n", {"1;1;Res1Volume;TAL;T001;12;0;VOL;Volume;DBLE;upd\\res1.txt;PRES"}, 2, 1, {}, {}, 0},  // item 12 is the description: never applied
      {"[SETTINGS]\nVERSION=1.25\nIsActive=1\n", {std::string(kRes1)}, 2, 1, {}, {}, 1},
      {"", {"1;1;Res1Volume;TAL;T001;12;0;VOL;Volume;DBLE;;PRES;0;x"}, 2, UPD_STATUS_UNUSABLE, {}, {6002}, 0},
      {"", {"1;1;Res1Volume;TAL;T001;12;0;VOL;Volume;DBLE;upd\\none.txt;PRES;0;x"}, 2, UPD_STATUS_FILE, {6007}, {}, 0},
      {"", {"1;1;Res1Volume;TAL;T001;12;0;VOL;Volume;INT8;" + ok}, 2, UPD_STATUS_UNUSABLE, {6011}, {}, 0},
      {"", {"1;0;Res1Volume;TAL;T001;12;0;VOL;Volume;INT8;" + ok}, 2, UPD_STATUS_UNUSABLE, {6011}, {}, 0},
      {"", {"1;1;;TAL;T001;12;0;VOL;Volume;DBLE;" + ok}, 2, UPD_STATUS_CONTENT, {6006}, {}, 0},
      {"", {"1;x;Res1Volume;TAL;T001;12;0;VOL;Volume;DBLE;" + ok}, 2, UPD_STATUS_CONTENT, {6005}, {}, 0},
      {"", {"1 no delimiter"}, 2, UPD_STATUS_CONTENT, {6006}, {}, 0},
      // A type outside the six is still tested against the catalogue, but reads no values.
      {"", {"1;1;Res1Volume;TAL;T001;12;0;VOL;Volume;REAL;" + ok}, 2, 1, {}, {}, 1},
  };
  for (const auto& c : cases) {
    SetUp();
    // The block B serves the first row, whose two updates both reach the reservoir.
    input("res1.txt", {{"Res1Volume", kRes1Block}, {"B", "Values=1\n2, 1\n"}});
    EXPECT_EQ(read(c.lines, c.variation, c.settings), c.result) << c.settings << c.lines.size();
    EXPECT_EQ(errors(), c.messages) << c.settings << c.lines.size();
    EXPECT_EQ(warnings(), c.warns) << c.settings << c.lines.size();
    // The phase is run only after a successful reading; a failed row is checked by its status and
    // messages alone.
    if (c.result == 1) {
      UPD_RUN("PRES");
      EXPECT_EQ(calls_.size(), c.applied) << c.settings << c.lines.size();
    }
  }
}

// The steps of the reading, each called on its own.
TEST_F(ParameterUpdates, ReadingStepsOneByOne) {
  // Starts at -1, a value the file does not hold, so the 2 below must come from the reading.
  int32_t count = -1;
  EXPECT_EQ(UPD_READ_SETTINGS(41, path_ + "none.upd", count), UPD_STATUS_FILE);
  EXPECT_EQ(errors(), std::vector<int>{6000});
  dir_.write("Sys.upd", "[SETTINGS]\nVERSION=1.2\nIsActive=1\n[ATTRIBUTES]\nCountAttributes=2\n");
  EXPECT_EQ(UPD_READ_SETTINGS(41, path_ + "Sys.upd", count), 1);
  EXPECT_EQ(count, 2);
  // The unit is free again afterwards, so the next step can open the same file on it.
  EXPECT_FALSE(unit_is_connected(41));

  // Makes two slots, handed out as 1 and 2. The third request gets 0 and message 50, and the count
  // stays at 2.
  ASSERT_TRUE(UPD_ALLOCATE(2));
  EXPECT_EQ(UPD_NEW(), 1);
  EXPECT_EQ(UPD_NEW(), 2);
  EXPECT_EQ(UPD_NEW(), 0);  // no free slot
  EXPECT_EQ(errors(), (std::vector<int>{6000, 50}));
  EXPECT_EQ(UPD_COUNT(), 2);
  EXPECT_EQ(UPD_ID(2), 2);
  // An index beyond the last definition gives 0 instead of an ID.
  EXPECT_EQ(UPD_ID(3), 0);
  EXPECT_EQ(UPD_GET(2)->ID, 2);

  UPD_DEF& d = *UPD_GET(1);
  // Logicals fill two lists of equal length: the values start at 0 and their characters as blanks.
  ASSERT_TRUE(UPD_ALLOC_VALUES(d, "BOOL", 3));
  EXPECT_EQ(d.BVARIA, std::vector<char>(3, 0));
  EXPECT_EQ(d.CVARIA, std::vector<char>(3, ' '));
  ASSERT_TRUE(UPD_ALLOC_VALUES(d, "DATE", 2));
  EXPECT_EQ(d.STRVARIA.size(), 2u);
  // A negative count is treated as none: the call succeeds and the list is empty.
  EXPECT_TRUE(UPD_ALLOC_VALUES(d, "INT", -4));
  EXPECT_TRUE(d.I4VARIA.empty());
  // REAL is in the catalogue of this fixture but has no list of its own, so there is nothing to
  // allocate.
  EXPECT_FALSE(UPD_ALLOC_VALUES(d, "REAL", 2));
  d.ParType = "SNGL";
  // Only the list of the definition's type gets the full length of 4; the lists of the other types
  // are kept at one element.
  upd_size_value_lists(d, 4);
  EXPECT_EQ(d.value_count, 4);
  EXPECT_EQ(d.R4VARIA, std::vector<float>(4, 0.0f));
  EXPECT_EQ(d.I4VARIA.size(), 1u);
  EXPECT_EQ(d.R8VARIA.size(), 1u);
  EXPECT_EQ(d.STRVARIA.size(), 1u);
  EXPECT_EQ(UPD_READ_ATTRIBUTE(3), UPD_STATUS_UNUSABLE);  // no such definition

  // The reading without its last step leaves the "SIM" update unapplied.
  input("res1.txt", {{"Res1Volume", kRes1Block}});
  input("sim.txt", {{"SimEnd", "Values=1\n1\t01.01.2001 06:00\n2\t01.01.2001 12:00\n"}});
  ASSERT_EQ(read({kRes1, kSimEnd}), 1);  // stores the path
  EXPECT_EQ(upd_read_definitions(41, path_ + "Sys.upd"), 1);
  EXPECT_EQ(UPD_COUNT(), 2);
  int32_t index = 1;
  double r8 = 0;
  float r4 = 0;
  int32_t i4 = 0;
  bool b = false;
  UpdText16 text, date;
  // The full reading above had applied this setting. Reading the definitions again has dropped
  // that value, and nothing has set it anew.
  EXPECT_FALSE(UPD_GETVALUE("SIM", "SIMEND", index, r8, r4, i4, b, text, date));
  // The second argument limits the run to updates with the key SIM; this is the step left out
  // above.
  EXPECT_EQ(UPD_RUN("PRE", "SIM"), 1);
  EXPECT_TRUE(UPD_GETVALUE("SIM", "SIMEND", index, r8, r4, i4, b, text, date));
  EXPECT_EQ(date.view(), "20010101 12:00");
}

// The value readers of each type on the block of a definition, positioned
// after its Values line: the variation of the line taken, -1 when the
// values end.
TEST_F(ParameterUpdates, ValueReadersByType) {
  const struct {
    const char* type;
    std::string body;
    // The variation number on the line that was taken: the SNGL row gives 0 because its line for
    // all variations comes before the one for 2.
    int32_t result;
    std::vector<int> messages;
  } cases[] = {
      {"DBLE", "Values=2\n1, 1, 2\n2, 3.5, 4\n", 2, {}},
      {"DBLE", "Values=1\n1, 5\n3, 6\n", -1, {6008}},
      {"SNGL", "Values=1\n0, 7.5\n2, 8\n", 0, {}},
      {"INT", "Values=1\n2, 20\n", 2, {}},
      {"STRING", "Values=1\n1\tabc\n2\tdef\n", 2, {}},
  };
  for (const auto& c : cases) {
    SetUp();
    input("res1.txt", {{"Res1Volume", c.body}});
    // The catalogue has no text type for the reservoir volume, so texts need the setting NAME as
    // their target.
    const std::string target = std::string(c.type) == "STRING" ? "SYS;;0;0;SIM;NAME;" : "TAL;T001;12;0;VOL;Volume;";
    // With phase PRES the reading stores the definition but takes no values yet, which leaves that
    // to the readers called below.
    ASSERT_EQ(read({"1;1;Res1Volume;" + target + c.type + ";upd\\res1.txt;PRES;0;x"}), 1) << c.body;
    UPD_DEF& d = *UPD_GET(1);
    ASSERT_EQ(FILE_OPEN_TEXT(d.input_unit, d.InputFile, 1), 1);
    int32_t status = 0;
    // Besides giving the count, this leaves the file just after the Values line, where the readers
    // go on.
    ASSERT_GE(TAG_GET_INT(d.input_unit, d.Identifier, "Values", 0, status), 1);
    // Starts as true to show that the readers clear it when no error value is met.
    bool reject = true;
    const std::string type = c.type;
    const int32_t got = type == "DBLE"   ? UPD_READ_DBLES(d, reject)
                        : type == "SNGL" ? UPD_READ_SNGLS(d, reject)
                        : type == "INT"  ? UPD_READ_INTS(d, reject)
                                         : UPD_READ_STRINGS(d, reject);
    EXPECT_EQ(got, c.result) << c.body;
    EXPECT_FALSE(reject);
    EXPECT_EQ(errors(), c.messages) << c.body;
    // The second DBLE row has no line for variation 2, so there are no values to compare.
    if (type == "DBLE" && got == 2) { EXPECT_EQ(d.R8VARIA, (std::vector<double>{3.5, 4.0})); }
    if (type == "SNGL") { EXPECT_EQ(d.R4VARIA, std::vector<float>{7.5f}); }
    if (type == "INT") { EXPECT_EQ(d.I4VARIA, std::vector<int32_t>{20}); }
    if (type == "STRING") { EXPECT_EQ(d.STRVARIA[0].view(), "def"); }
    // A reader of another numeric type reads nothing.
    if (type == "DBLE") { EXPECT_EQ(UPD_READ_INTS(d, reject), -1); }
    // The test opened this unit itself and has to free it before the next row opens the same file.
    FILE_CLOSE(d.input_unit);
  }
}

TEST_F(ParameterUpdates, CountsBeyondTheLinesThatCanHoldThemSizeNothing) {
  const struct {
    // A count far above the single definition line that follows; it is refused with 6002 when the
    // file is read.
    std::string upd_count;  // CountAttributes written
    std::string body;
    bool multi;
    int message;
  } cases[] = {
      {"2000000000", kRes1Block, false, 6002},
      {"1", "Values=2000000000\n1, 1200.0\n2, 1350.5\n", false, 6008},
      {"1", "Values=3\n1, 1\n2, 2\n", true, 6008},  // three lines needed, two there
  };
  for (const auto& c : cases) {
    SetUp();
    input("res1.txt", {{"Res1Volume", c.body}});
    // Written here and not through read, because read always writes the true number of lines.
    dir_.write("Sys.upd", "[SETTINGS]\nVERSION=1.2\nIsActive=1\n[ATTRIBUTES]\nCountAttributes=" + c.upd_count +
                              "\n1;1;Res1Volume;TAL;T001;12;0;VOL;Volume;DBLE;upd\\res1.txt;PRES;" +
                              (c.multi ? "1" : "0") + ";x\n");
    UPD_SETVARIATION(2);
    EXPECT_EQ(UPD_READ(41, 5000, path_, path_ + "Sys.upd"), UPD_STATUS_CONTENT) << c.body;
    EXPECT_EQ(errors(), std::vector<int>{c.message}) << c.body;
  }
}

TEST_F(ParameterUpdates, ATargetThisProgramDoesNotHaveFailsTheReading) {
  input("t.txt", {{"T", "Values=1\n2 1\n"}});
  const struct {
    std::string line;
    const char* missing;  // nullptr: the reading succeeds
  } cases[] = {
      {"1;1;T;TEM;;0;0;TEMPERATURE;;INT;upd\\t.txt;PRES;0;x", nullptr},  // the temperature is registered
      {"1;1;T;BF;;0;0;MAXINF;;SNGL;upd\\t.txt;PRES;0;x", nullptr},  // the soil is registered
      {"1;1;T;HYA;;0;0;TEMPERATURE;;INT;upd\\t.txt;PRES;0;x", nullptr},
      {"1;0;T;TEM;;0;0;TEMPERATURE;;INT;upd\\t.txt;PRES;0;x", nullptr},  // inactive
      {"1;1;T;KTR;;0;0;FKT_REPLACE;F01;FKT;upd\\t.txt;PRES;0;x", nullptr},  // the controls are registered
      {"1;1;T;TAL;T001;0;0;FKT_REPLACE;F01;FKT;upd\\t.txt;PRES;0;x", nullptr},  // the function reader is there
  };
  for (const auto& c : cases) {
    SetUp();
    // Without this call the temperature and function-file lines are refused, as the blocks after
    // the loop show.
    register_modules();
    input("t.txt", {{"T", "Values=1\n2 1\n"}});
    const int32_t r = read({c.line});
    EXPECT_EQ(r, c.missing ? UPD_STATUS_UNUSABLE : 1) << c.line;
    const std::vector<std::string> logged = log_with("ERROR;");
    if (c.missing) {
      // The message names the definition by its ID and its identifier, here 1 and T.
      EXPECT_EQ(logged, std::vector<std::string>{"ERROR;Parameter-Update 1 (T): " + std::string(c.missing) +
                                                 " - not available in this build"})
          << c.line;
    } else {
      EXPECT_TRUE(logged.empty()) << c.line;
    }
  }
  // A function to replace without the function reader.
  SetUp();
  input("t.txt", {{"T", "Values=1\n2 1\n"}});
  // A target that is not there is noticed during the reading, although the update belongs to the
  // later phase PRES.
  EXPECT_EQ(read({"1;1;T;TAL;T001;0;0;FKT_REPLACE;F01;FKT;upd\\t.txt;PRES;0;x"}), UPD_STATUS_UNUSABLE);
  EXPECT_EQ(log_with("ERROR;"),
            std::vector<std::string>{"ERROR;Parameter-Update 1 (T): function-file updates - not available in this build"});
  // A temperature update without the temperature module.
  SetUp();
  input("t.txt", {{"T", "Values=1\n2 1\n"}});
  EXPECT_EQ(read({"1;1;T;TEM;;0;0;TEMPERATURE;;INT;upd\\t.txt;PRES;0;x"}), UPD_STATUS_UNUSABLE);
  EXPECT_EQ(log_with("ERROR;"),
            std::vector<std::string>{"ERROR;Parameter-Update 1 (T): temperature updates - not available in this build"});
  // A control function to replace without the controls.
  SetUp();
  // Has to follow SetUp, so that the entry is empty when the file is read.
  module_update_ops().KTR_FINDID = nullptr;
  input("t.txt", {{"T", "Values=1\n2 1\n"}});
  EXPECT_EQ(read({"1;1;T;KTR;;0;0;FKT_REPLACE;F01;FKT;upd\\t.txt;PRES;0;x"}), UPD_STATUS_UNUSABLE);
  EXPECT_EQ(log_with("ERROR;"), std::vector<std::string>{
                                    "ERROR;Parameter-Update 1 (T): control function updates - not available in this build"});
  // The reservoir without its setter.
  SetUp();
  // Takes away the recording setter that SetUp has just installed.
  element_kind_table().tal.UPDATE = nullptr;
  input("res1.txt", {{"Res1Volume", kRes1Block}});
  EXPECT_EQ(read({kRes1}), UPD_STATUS_UNUSABLE);
  EXPECT_EQ(log_with("ERROR;"), std::vector<std::string>{
                                    "ERROR;Parameter-Update 1 (Res1Volume): reservoir updates - not available in this build"});
}

TEST_F(ParameterUpdates, ModuleTargetsGetKeyNameAndValues) {
  std::vector<std::string> seen;
  // The kind is the ParKey field of the definition and the key its ParName: SNOW and SNOWSCALING
  // here. The value comes as a double whatever the type of the update.
  module_object_ops(ModuleObject::SNOW).UPDATE = [&](std::string_view kind, std::string_view key, int32_t n,
                                                     double v) {
    seen.push_back("snow " + std::string(kind) + " " + std::string(key) + " " + std::to_string(n) + " " +
                   std::to_string(v));
    return 1;
  };
  module_object_ops(ModuleObject::TEMP).UPDATE = [&](std::string_view kind, std::string_view, int32_t, double v) {
    seen.push_back("temp " + std::string(kind) + " " + std::to_string(v));
    return -7;  // a target's negative status is passed on
  };
  // Static because only its address is stored, so the flag must outlive this scope.
  static const bool temperatures_computed = true;
  module_update_ops().TEMP_CALC = &temperatures_computed;
  input("m.txt", {{"Snow", "Values=1\n2 0.5\n"}, {"Temp", "Values=1\n2 1\n"}});
  ASSERT_EQ(read({"1;1;Snow;HYO;;0;0;SNOW;SNOWSCALING;SNGL;upd\\m.txt;PRES;0;x",
                  "2;1;Temp;TEM;;0;0;TEMPERATURE;;INT;upd\\m.txt;PRES;0;x"}),
            1);
  // The snow update has succeeded before this; the status of the phase is still the -7 of the
  // temperature.
  EXPECT_EQ(UPD_RUN("PRES"), -7);
  // The integer 1 appears as 1.000000 because the setter takes a double and std::to_string prints
  // six decimals.
  EXPECT_EQ(seen, (std::vector<std::string>{"snow SNOW SNOWSCALING 1 0.500000", "temp TEMPERATURE 1.000000"}));
  EXPECT_EQ(log_with("Temperaturberechnung").size(), 1u);
}

}  // namespace
}  // namespace qx
