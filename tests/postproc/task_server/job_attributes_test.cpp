// The reader of a job type's attribute table and the values a job takes at
// process time.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "postproc/task_server/job_attributes.h"
#include "postproc/task_server/job_container.h"
#include "task_fixture.h"

namespace qx::test {
namespace {

struct Probe {
  float weight = 3.0f;  // start value, kept when the attribute is not given
  int32_t weight_var = 0;
  int32_t steps = 0;
  int32_t steps_var = 0;
  bool flag = false;
  FixedText<8> name;
  int32_t name_var = 0;
  std::array<float, 4> classes{};
  int32_t n_classes = 0;
};

Text512 own_not_found(std::string_view section, std::string_view) {
  return Text512("Schritte fehlen in " + std::string(section) + "!");
}

constexpr JobAttribute<Probe> kProbeAttributes[] = {
    {.key = "Weight",
     .kind = AttrKind::SNGL,
     .target = {.sngl = &Probe::weight, .variable = &Probe::weight_var},
     .limits = {.low = 0.0, .high = 10.0, .message = "Weight ausserhalb 0 bis 10!"}},
    {.key = "Steps",
     .kind = AttrKind::INT,
     .target = {.int4 = &Probe::steps, .variable = &Probe::steps_var},
     .mandatory = true,
     .not_found = own_not_found},
    {.key = "Flag", .kind = AttrKind::BOOL, .target = {.boolean = &Probe::flag}, .default_text = "WAHR"},
    {.key = "Name",
     .kind = AttrKind::STRING,
     .target = {.text = [](Probe& p) { return TextOut(p.name); }, .variable = &Probe::name_var}},
    {.key = "Classes",
     .kind = AttrKind::R4ARR,
     .target = {.r4 = [](Probe& p) { return std::span<float>(p.classes); }, .count = &Probe::n_classes},
     .limits = {.max_rows = 3}},
};
static_assert(job_attributes_valid<Probe>(kProbeAttributes));

class JobAttributesTest : public TaskServerTest {
 protected:
  bool read(const std::vector<std::string>& keys, Probe& p) {
    std::vector<std::string> lines = {"[P]"};
    lines.insert(lines.end(), keys.begin(), keys.end());
    lines.insert(lines.end(), {"[C]", "Count=2", "1.5", "2.5"});
    const std::string path = open_template(lines);
    return read_job_attributes<Probe>(kProbeAttributes, p, kTemplateUnit, "P", path);
  }
};

TEST_F(JobAttributesTest, ValuesVariablesAndDefaults) {
  Probe p;
  ASSERT_TRUE(read({"Weight=%2", "Steps=4", "Name=abc", "Classes={C}"}, p));
  EXPECT_EQ(p.weight_var, 2);
  EXPECT_EQ(p.weight, 3.0f);
  EXPECT_EQ(p.steps, 4);
  EXPECT_TRUE(p.flag);  // the default text "WAHR"
  EXPECT_EQ(p.name.view(), "abc");
  EXPECT_EQ(p.n_classes, 2);
  EXPECT_EQ(p.classes[1], 2.5f);
  EXPECT_TRUE(entries().empty());
}

TEST_F(JobAttributesTest, AnOptionalAttributeKeepsItsStartValue) {
  Probe p;
  ASSERT_TRUE(read({"Steps=4", "Classes={C}"}, p));
  EXPECT_EQ(p.weight, 3.0f);
  // One entry each for Weight and Name: the reader's, not repeated by the table.
  const LogEntry weight{"WARNING", "In section P:Attribute <Weight> could not be found."};
  const LogEntry name{"WARNING", "In section P:Attribute <Name> could not be found."};
  EXPECT_EQ(entries(), (std::vector<LogEntry>{weight, name}));
}

TEST_F(JobAttributesTest, FailuresEndTheRead) {
  struct Case {
    std::vector<std::string> keys;
    std::vector<LogEntry> tail;  // the last entries
    bool ok = false;
  };
  const std::vector<Case> cases = {
      {{"Weight=2"}, {{"WARNING", "Schritte fehlen in P!"}, {"ERROR", "Schritte fehlen in P!"}}},
      {{"Weight=12", "Steps=1"}, {{"ERROR", "Weight ausserhalb 0 bis 10!"}}},
      {{"Weight=-0.5", "Steps=1"}, {{"ERROR", "Weight ausserhalb 0 bis 10!"}}},
      // An optional value that does not convert is not given: its start value stays.
      {{"Weight=x", "Steps=1", "Name=n", "Classes={C}"},
       {{"ERROR", "Falsches Format bei \"Weight"}, {"WARNING", "In section P:Attribute <Weight> could not be found."}},
       true},
      // A list is never optional: the array readers refuse an absent one.
      {{"Steps=1", "Name=n"}, {{"WARNING", "In section P:Attribute <Classes> could not be found."}}},
      // A list longer than its maximum rows.
      {{"Steps=1", "Name=n", "Classes={D}", "[D]", "Count=4"},
       {{"ERROR", "In section P: attribute <Classes> is the number too high! Maximal possible are:    3"}}},
      // Flag has no variable member: no task variable may stand for it.
      {{"Steps=1", "Flag=%1"}, {{"ERROR", "P:Attribut <Flag> darf nicht als Variable gesetzt sein!"}}},
  };
  for (const Case& c : cases) {
    Probe p;
    EXPECT_EQ(read(c.keys, p), c.ok) << c.keys[0];
    const std::vector<LogEntry> all = entries();
    ASSERT_GE(all.size(), c.tail.size());
    EXPECT_EQ(std::vector<LogEntry>(all.end() - static_cast<std::ptrdiff_t>(c.tail.size()), all.end()), c.tail)
        << c.keys[0];
  }
}

struct Switched {
  FixedText<8> mode;
  int32_t mode_var = 0;
  int32_t extra = 7;
  int32_t extra_var = 0;
};

std::string mode_unreadable(std::string_view section, std::string_view key, std::string_view) {
  return std::string(section) + ": " + std::string(key) + " unlesbar!";
}

constexpr JobAttribute<Switched> kSwitchedAttributes[] = {
    {.key = "Mode",
     .target = {.text = [](Switched& s) { return TextOut(s.mode); }, .variable = &Switched::mode_var},
     .read_error = AttrText(mode_unreadable)},
    {.key = "Extra",
     .kind = AttrKind::INT,
     .target = {.int4 = &Switched::extra, .variable = &Switched::extra_var},
     .when = [](const Switched& s) { return s.mode.view() == "on"; }},
};
static_assert(job_attributes_valid<Switched>(kSwitchedAttributes));

TEST_F(JobAttributesTest, ARowReadOnlyWhenTheRowsBeforeSaySoAndAReadErrorOfItsOwn) {
  struct Case {
    std::vector<std::string> keys;
    bool ok;
    int32_t extra;
    std::vector<LogEntry> log;
  };
  const std::vector<Case> cases = {
      {{"Mode=on", "Extra=3"}, true, 3, {}},
      // Not read: no entry, the start value stays.
      {{"Mode=off", "Extra=3"}, true, 7, {}},
      {{"Mode=on"}, true, 7, {{"WARNING", "In section P:Attribute <Extra> could not be found."}}},
      // A value of control characters only cannot be read: the reader's ERROR,
      // then the row's own.
      {{"Mode=\t", "Extra=3"},
       false,
       7,
       {{"ERROR", "In section P: Attribute <Mode> could not be read!"}, {"ERROR", "P: Mode unlesbar!"}}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = {"[P]"};
    lines.insert(lines.end(), c.keys.begin(), c.keys.end());
    const std::string path = open_template(lines);
    Switched s;
    EXPECT_EQ(read_job_attributes<Switched>(kSwitchedAttributes, s, kTemplateUnit, "P", path), c.ok) << c.keys[0];
    EXPECT_EQ(s.extra, c.extra) << c.keys[0];
    EXPECT_EQ(entries(), c.log) << c.keys[0];
  }
}

TEST_F(JobAttributesTest, AtProcessAVariableGivesItsCurrentValue) {
  ASSERT_TRUE(TVARIA_INI(1));
  ASSERT_EQ(TVARIA_CREATE(), 1);
  TVARIA_LET_SNGL(1, 12.5f);
  TVARIA_LET_STRING(1, "from variable");
  TVARIA_LET_INT(1, 9);
  EXPECT_EQ(attr_sngl(2.0f, 1), 12.5f);
  EXPECT_EQ(attr_sngl(2.0f, 0), 2.0f);
  EXPECT_EQ(attr_string("literal", 1).view(), "from variable");
  EXPECT_EQ(attr_string("literal", 0).view(), "literal");
  EXPECT_EQ(attr_int(3, 1), 9);
  EXPECT_EQ(attr_int2(3, 1), 9);
  EXPECT_FALSE(attr_bool(false, 1));
  EXPECT_EQ(attr_dble(1.0, 0), 1.0);
  // A value a variable gives is checked against the limits when the job runs.
  EXPECT_FALSE(attr_within_limits(kProbeAttributes[0], 12.5));
  EXPECT_TRUE(attr_within_limits(kProbeAttributes[0], 10.0));
  EXPECT_EQ(errors(), std::vector<std::string>{"Weight ausserhalb 0 bis 10!"});
}

// A job whose Input and Output are variables only, bound at process time: an
// Input variable without text is an ERROR that ends the binding, an Output
// variable without text names the temporary file "%<n>tagOut.tmp$".
struct Pair {
  Text512 input;
  int32_t input_var = 0;
  Text512 output;
  int32_t output_var = 0;
  Text512 key;
  int32_t key_var = 0;
};
std::string pair_unset(std::string_view, std::string_view key, std::string_view number) {
  return std::string(key) + " %" + std::string(number);
}
constexpr JobAttribute<Pair> kPairRows[] = {
    {.key = "Input",
     .kind = AttrKind::VARIABLE,
     .target = {.text = [](Pair& j) { return TextOut(j.input); }, .variable = &Pair::input_var},
     .unset = AttrText(pair_unset, " leer!")},
    {.key = "Output",
     .kind = AttrKind::VARIABLE,
     .target = {.text = [](Pair& j) { return TextOut(j.output); }, .variable = &Pair::output_var},
     .output = true,
     .temporary = "tagOut"},
    {.key = "Key",
     .kind = AttrKind::STRING,
     .target = {.text = [](Pair& j) { return TextOut(j.key); }, .variable = &Pair::key_var}},
};
static_assert(job_attributes_valid<Pair>(kPairRows));

TEST_F(JobAttributesTest, AtProcessAVariableRowTakesItsTextOrItsTemporaryName) {
  ASSERT_TRUE(TVARIA_INI(3));
  for (int i = 0; i < 3; ++i) ASSERT_GT(TVARIA_CREATE(), 0);
  Pair p;
  p.input_var = 1;
  p.output_var = 3;
  p.key_var = 2;
  p.key.assign("literal");
  TVARIA_LET_STRING(1, "in.bin");
  TVARIA_LET_STRING(2, "K1");
  struct Case {
    std::string output;    // the Output variable's text
    std::string expected;  // what the row names
  };
  for (const Case& c : std::vector<Case>{{"out.bin", "out.bin"}, {"", "%3tagOut.tmp$"}, {"?", "%3tagOut.tmp$"}}) {
    TVARIA_LET_STRING(3, c.output);
    // Before the process, the clearing of the outputs sees the name the
    // binder gives, and the variable is left as it is.
    EXPECT_EQ(attr_named_text<Pair>(kPairRows[1], p), c.expected) << c.output;
    EXPECT_EQ(TVARIA_GET_STRING(3).view(), c.output == "?" ? "" : c.output);
    ASSERT_TRUE(bind_job_attributes<Pair>(kPairRows, p));
    EXPECT_EQ(p.input.view(), "in.bin");
    EXPECT_EQ(p.output.view(), c.expected);
    EXPECT_EQ(p.key.view(), "K1");
    // The jobs after this one read the temporary name from the variable.
    EXPECT_EQ(TVARIA_GET_STRING(3).view(), c.expected);
  }
  // An Input variable without text: the row's ERROR, the rows after it unbound.
  TVARIA_LET_STRING(1, "");
  TVARIA_LET_STRING(2, "K2");
  EXPECT_FALSE(bind_job_attributes<Pair>(kPairRows, p));
  EXPECT_EQ(errors(), std::vector<std::string>{"Input %1 leer!"});
  EXPECT_EQ(p.key.view(), "K1");
}

// In the plain lookup an attribute left out takes its absent value; go_on
// says so in a WARNING, quiet says nothing, fail ends the read.
constexpr JobAttribute<Probe> kPlainAbsent[] = {
    {.key = "Steps",
     .kind = AttrKind::INT,
     .target = {.int4 = &Probe::steps, .variable = &Probe::steps_var},
     .lookup = AttrLookup::plain,
     .absent = AttrAbsent::quiet,
     .absent_value = "7"},
    {.key = "Name",
     .kind = AttrKind::STRING,
     .target = {.text = [](Probe& p) { return TextOut(p.name); }, .variable = &Probe::name_var},
     .not_found = AttrText(attr_head_attribut, " fehlt."),
     .lookup = AttrLookup::plain,
     .absent_value = "anon"},
    {.key = "Weight",
     .kind = AttrKind::SNGL,
     .target = {.sngl = &Probe::weight, .variable = &Probe::weight_var},
     .not_found = AttrText(attr_head_attribut, " muss angegeben sein!"),
     .lookup = AttrLookup::plain,
     .absent = AttrAbsent::fail},
};
static_assert(job_attributes_valid<Probe>(kPlainAbsent));

TEST_F(JobAttributesTest, APlainAttributeLeftOutWarnsSaysNothingOrFails) {
  Probe p;
  const std::string path = open_template({"[P]", "Weight=1.5", "[Q]"});
  ASSERT_TRUE(read_job_attributes<Probe>(kPlainAbsent, p, kTemplateUnit, "P", path));
  EXPECT_EQ(p.steps, 7);
  EXPECT_EQ(p.name.view(), "anon");
  EXPECT_EQ(p.weight, 1.5f);
  EXPECT_EQ(entries(), (std::vector<LogEntry>{{"WARNING", "P:Attribut \"Name\" fehlt."}}));
  Probe q;
  EXPECT_FALSE(read_job_attributes<Probe>(kPlainAbsent, q, kTemplateUnit, "Q", path));
  EXPECT_EQ(entries(), (std::vector<LogEntry>{{"WARNING", "Q:Attribut \"Name\" fehlt."},
                                              {"ERROR", "Q:Attribut \"Weight\" muss angegeben sein!"}}));
}

// A row without the member of its kind, and one without a key, are refused.
constexpr JobAttribute<Probe> kNoMember[] = {{.key = "Weight", .kind = AttrKind::SNGL, .target = {.int4 = &Probe::steps}}};
constexpr JobAttribute<Probe> kNoKey[] = {{.kind = AttrKind::INT, .target = {.int4 = &Probe::steps}}};
static_assert(!job_attributes_valid<Probe>(kNoMember));
static_assert(!job_attributes_valid<Probe>(kNoKey));

constexpr JobContainerTexts kProbeTexts = {"PROBE", "PROBE {Container} nicht allokiert!", "PROBE voll!",
                                           "PROBE-Objekt fehlt!"};

TEST_F(JobAttributesTest, TheJobContainer) {
  JobContainer<Probe> jobs(kProbeTexts);
  ASSERT_TRUE(jobs.INI(2));
  EXPECT_EQ(jobs.CREATE(), 1);
  EXPECT_EQ(jobs.CREATE(), 2);
  EXPECT_EQ(jobs.CREATE(), -301);
  EXPECT_EQ(jobs.GET(2)->weight, 3.0f);
  EXPECT_EQ(jobs.GET(3), nullptr);
  EXPECT_FALSE(jobs.INI(-1));
  ASSERT_TRUE(jobs.INI(1));
  EXPECT_EQ(jobs.count(), 0);
  EXPECT_EQ(errors(),
            (std::vector<std::string>{"PROBE voll!", "PROBE-Objekt fehlt!", "PROBE {Container} nicht allokiert!"}));
}

}  // namespace
}  // namespace qx::test
