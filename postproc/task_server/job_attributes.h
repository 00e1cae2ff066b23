// A job type's attributes as data: one constant row per attribute of the
// job's section, walked in order by the one reader of every job type's READ,
// bound at PROCESS by the one binder, and described in the self-description
// file from the same rows.
//
// A row says: its key; its value kind; how the key is looked up; the default
// that stands in for an absent key and the value an absent key leaves; what
// an absent key does (go on, fail, fail with an ERROR); whether a task
// variable may stand for it; its messages (not readable, not found, not a
// variable, bad format), each a head built from the section, the key and the
// absent value, with a tail; the limits of a literal number; where the value
// and the variable number go; a check run after the row; its columns of the
// self-description file.
//
// Two lookups, as the job types read their keys:
//   readers   the TASK_GETATTR_* reader of the kind, which logs its own
//             WARNING for an absent key and its own format and read errors. A
//             negative result fails the READ. An absent key (0) leaves the
//             member as it was, or takes the absent value when the row sets
//             it, and then does what the row's absent action says (fail_error:
//             the absent-error ERROR, by default the not-found text). A value
//             that does not convert (0, the format ERROR logged) is followed
//             by the not-found WARNING, or, for a row that sets its absent
//             value, treated as absent.
//   plain     the settings reader (empty default) and the row's own messages:
//             a read error is the not-read ERROR and fails (or, for a row whose
//             unreadable key only warns, the not-read WARNING and the absent
//             value); a VARIABLE row without "%n" is the not-variable ERROR;
//             an empty key takes the absent value, then the not-found WARNING
//             (go_on), nothing (quiet) or ERROR (fail, fail_error); "%n" stores the variable
//             number; any other text is converted by the kind, and a text that
//             does not convert is the bad-format ERROR. In the plain lookup a
//             BOOL is an integer, true above 0; plain_fixed reads a number from
//             the whole first 100 characters (a comma does not end it).
// A row may log an ERROR of its own after its reader failed (read_error) and
// may let READ go on after it (read_error_goes_on); it may be read only when
// the rows before it left the job so (when). A literal number outside the
// row's limits is the limit ERROR. A row's check runs after the row was read
// and may fail the READ (it logs why).
//
//   struct MyJob { float factor = 1.0f; int32_t factor_var = 0; ... };
//   constexpr JobAttribute<MyJob> MY_ATTRIBUTES[] = {
//       {.key = "Factor", .kind = AttrKind::SNGL,
//        .target = {.sngl = &MyJob::factor, .variable = &MyJob::factor_var},
//        .default_text = "1.0", .limits = {.low = 0.0, .high = 10.0, .message = "..."}},
//   };
//   static_assert(job_attributes_valid<MyJob>(MY_ATTRIBUTES));
//   bool MY_READ(int32_t slot, std::string_view section, int32_t unit, std::string_view file) {
//     return read_job_attributes<MyJob>(MY_ATTRIBUTES, *my_job(slot), unit, section, file);
//   }
#pragma once
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/edit_descriptor.h"
#include "core/fixed_text.h"
#include "core/result_codes.h"
#include "core/settings_file.h"
#include "core/text_out.h"
#include "postproc/task_server/attribute_readers.h"
#include "postproc/task_server/task_messages.h"
#include "postproc/task_server/task_server_state.h"
#include "postproc/task_server/task_variables.h"

namespace qx {

// The value kind of an attribute: the TASK_GETATTR_* reader of the same name,
// and five kinds of the plain lookup.
enum class AttrKind : uint8_t {
  DBLE, SNGL, INT, INT2, BOOL, STRING, STRING_NOVAR, R4ARR, R8ARR, I4ARR, CARR, BARR,
  VARIABLE,  // a variable reference only (both lookups)
  BOOL_ONE,  // plain: an integer, true when 1
  FLAG,      // plain: an integer that sets the flag when 1 or more (a smaller one leaves it)
  BOOL_NONZERO,  // plain: an integer, true when not 0
  LETTER,    // plain: the text's first character
};

enum class AttrLookup : uint8_t { readers, plain, plain_fixed };

// What an absent or empty key does after its absent value was taken (quiet:
// goes on without the plain lookup's not-found WARNING; the readers, which
// warn themselves, go on as for go_on).
enum class AttrAbsent : uint8_t { go_on, fail, fail_error, quiet };

// The range of a numeric value read as a literal (a bound that is absent does
// not limit), with the message logged as ERROR when the value lies outside;
// for a list, the largest number of rows (0: the room of the array).
struct AttrLimits {
  std::optional<double> low = std::nullopt;
  std::optional<double> high = std::nullopt;
  std::string_view message = {};
  int32_t max_rows = 0;
};

// Where the value goes: the member of the reader's kind, and the member that
// takes the number of the task variable that stands for it.
template <class Job>
struct AttrTarget {
  double Job::*dble = nullptr;
  float Job::*sngl = nullptr;
  int32_t Job::*int4 = nullptr;
  int16_t Job::*int2 = nullptr;
  bool Job::*boolean = nullptr;  // BOOL, BOOL_ONE, FLAG, BOOL_NONZERO
  char Job::*letter = nullptr;   // LETTER
  TextOut (*text)(Job&) = nullptr;  // STRING, STRING_NOVAR
  std::span<float> (*r4)(Job&) = nullptr;
  std::span<double> (*r8)(Job&) = nullptr;
  std::span<int32_t> (*i4)(Job&) = nullptr;
  TextArrayOut (*texts)(Job&) = nullptr;  // CARR
  std::span<bool> (*b)(Job&) = nullptr;
  int32_t Job::*count = nullptr;     // a list: Count as read
  int32_t Job::*variable = nullptr;  // the variable number; without it no variable may stand for the attribute
};

// A message built from the job's section and the key (TASK_MSG_NOTREAD and
// TASK_MSG_NOTFOUND have this form), and a head built from the section, the
// key and the row's absent value.
using AttrMessage = Text512 (*)(std::string_view section, std::string_view key);
using AttrHead = std::string (*)(std::string_view section, std::string_view key, std::string_view value);

// A message: its head (either form) and a tail appended to it.
struct AttrText {
  AttrHead head = nullptr;
  AttrMessage message = nullptr;
  std::string_view tail = {};
  bool set = false;  // a head was given (a constant expression cannot compare it with null)

  constexpr AttrText() = default;
  constexpr AttrText(AttrHead h, std::string_view t = {}) : head(h), tail(t), set(true) {}  // NOLINT: implicit
  constexpr AttrText(AttrMessage m, std::string_view t = {}) : message(m), tail(t), set(true) {}  // NOLINT: implicit
  // A head written in place (a lambda without captures).
  template <class F>
    requires std::is_convertible_v<F, AttrHead>
  constexpr AttrText(F f) : head(f), set(true) {}  // NOLINT: implicit
  template <class F>
    requires(!std::is_convertible_v<F, AttrHead> && std::is_convertible_v<F, AttrMessage>)
  constexpr AttrText(F f) : message(f), set(true) {}  // NOLINT: implicit

  constexpr bool given() const { return set; }
  // This text, or the fallback when none was given.
  constexpr const AttrText& or_else(const AttrText& fallback) const { return given() ? *this : fallback; }
  std::string build(std::string_view section, std::string_view key, std::string_view value) const {
    std::string m = head != nullptr      ? head(section, key, value)
                    : message != nullptr ? std::string(message(section, key).view())
                                         : std::string();
    m += tail;
    return m;
  }
};

// The heads "<s>:Attribut "<k>"", "Falsches Format bei "<k>" and none.
inline std::string attr_head_attribut(std::string_view s, std::string_view k, std::string_view) {
  return std::string(trim_right_blanks(s)) + ":Attribut \"" + std::string(trim_right_blanks(k)) + "\"";
}
inline std::string attr_head_format(std::string_view, std::string_view k, std::string_view) {
  return "Falsches Format bei \"" + std::string(trim_right_blanks(k));
}
inline std::string attr_head_none(std::string_view, std::string_view, std::string_view) { return {}; }
// The head "Input für Variable "%<n>" (code page 1252) of the ERROR of an
// input variable that holds no text at PROCESS, and its English form; the
// value is the variable's number.
inline std::string attr_head_input_unset(std::string_view, std::string_view, std::string_view number) {
  return "Input f\xFCr Variable \"%" + std::string(number);
}
inline std::string attr_head_input_unset_en(std::string_view, std::string_view, std::string_view number) {
  return "Input for variable \"%" + std::string(number);
}

// The texts a row without its own not-read or not-found text takes.
inline constexpr AttrText kAttrNotRead = AttrText(TASK_MSG_NOTREAD);
inline constexpr AttrText kAttrNotFound = AttrText(TASK_MSG_NOTFOUND);

// How a row came out, for its check.
enum class AttrOutcome : uint8_t { value, variable, absent };

struct AttrContext {
  std::string_view section;
  std::string_view key;
  int32_t unit = 0;
  std::string_view file;
  AttrOutcome outcome = AttrOutcome::value;
};

template <class Job>
struct JobAttribute {
  std::string_view key = {};
  AttrKind kind = AttrKind::STRING;
  AttrTarget<Job> target = {};
  std::string_view default_text = {};  // readers: stands in when the key is absent
  bool variable = true;                // "%n" may stand for it
  bool mandatory = false;              // readers: an absent key is the not-found ERROR (as fail_error)
  AttrText not_read = {};   // not given: TASK_MSG_NOTREAD
  AttrText not_found = {};  // not given: TASK_MSG_NOTFOUND
  AttrLimits limits = {};
  AttrLookup lookup = AttrLookup::readers;
  AttrAbsent absent = AttrAbsent::go_on;
  std::string_view absent_value = {};  // the value an absent key leaves (plain always; readers with absent_sets)
  bool absent_sets = false;            // readers: an absent key takes the absent value
  bool unreadable_warns = false;       // plain: a read error warns with not_read and takes the absent value
  bool read_error_goes_on = false;     // readers: READ goes on after the reader's failure, the member unchanged
  AttrText read_error = {};            // readers: an ERROR logged after the reader's failure (not given: none)
  AttrText absent_error = {};          // readers, fail_error: the ERROR (empty head: not_found)
  AttrText not_variable = {};          // VARIABLE: a plain value (empty head: not_found)
  AttrText bad_format = AttrText(attr_head_format);
  // The row is read only when this holds for what the rows before it read
  // (nullptr: always); a row left unread keeps its member and binds nothing.
  bool (*when)(const Job& job) = nullptr;
  bool (*check)(Job& job, const AttrContext& at) = nullptr;
  // The file this attribute names is one the job writes anew (not appended
  // to, not read): it is removed before the job runs, so a failed job leaves
  // no output of an earlier run behind.
  bool output = false;
  // At PROCESS, for a row whose task variable holds no text (empty or "?"):
  // the middle of the temporary name "%<n><temporary>.tmp$" that the row
  // names instead, n the variable's number; the binder lets the variable
  // hold it, so that the jobs after this one read it (empty: no such name).
  std::string_view temporary = {};
  bool temporary_numbered = false;  // the input element's number follows the middle
  // At PROCESS: a row whose text is empty after binding is this ERROR (its
  // head gets no section, the key and the variable's number) and the job
  // does not run (not given: an empty text is bound as it is).
  AttrText unset = {};
  // The columns of the self-description file (a job type that describes itself).
  bool described = true;               // the row has an attribute line
  bool read = true;                    // the row is read (false: a line of the description only)
  std::string_view info_mark = "N";    // "%" or "N"
  std::string_view info_type = {};     // "STRING", "FILE", "BOOL", "DATE", "INT", "SNGL", "DBLE"
  std::string_view info_default = {};
  std::string_view info_list = {};     // the name of its value list
  std::string_view info_description = {};
  std::string_view info_group = {};
  // The page of the job types: what the attribute does, in English; its unit
  // (empty: none); the values it takes, one "<value>: <meaning>" per line
  // ("\n" between them; empty where any value of its type is taken as it
  // stands); the type and default the page shows where the row's own would
  // mislead (empty: from info_type or the kind, and from info_default,
  // default_text or absent_value).
  std::string_view doc = {};
  std::string_view doc_unit = {};
  std::string_view doc_values = {};
  std::string_view doc_type = {};
  std::string_view doc_default = {};
};

// The values of a time-unit attribute as the page of the job types lists
// them (the letters of the time units).
inline constexpr std::string_view kAttrDocTimeUnits =
    "y: years\nm: months\nw: weeks\nd: days\nh: hours\nn: minutes\ns: seconds";

// Every row has a key and the member its kind writes; a job type asserts it
// on its table: static_assert(job_attributes_valid<MyJob>(MY_ATTRIBUTES)).
template <class Job>
constexpr bool job_attributes_valid(std::span<const JobAttribute<Job>> table) {
  for (const JobAttribute<Job>& row : table) {
    if (row.key.empty()) return false;
    if (!row.read) continue;
    const AttrTarget<Job>& t = row.target;
    const bool plain = row.lookup != AttrLookup::readers;
    bool set = false;
    switch (row.kind) {
      case AttrKind::DBLE: set = t.dble != nullptr; break;
      case AttrKind::SNGL: set = t.sngl != nullptr; break;
      case AttrKind::INT: set = t.int4 != nullptr; break;
      case AttrKind::INT2: set = t.int2 != nullptr; break;
      case AttrKind::BOOL: set = t.boolean != nullptr; break;
      case AttrKind::STRING:
      case AttrKind::STRING_NOVAR: set = t.text != nullptr; break;
      case AttrKind::R4ARR: set = !plain && t.r4 != nullptr; break;
      case AttrKind::R8ARR: set = !plain && t.r8 != nullptr; break;
      case AttrKind::I4ARR: set = !plain && t.i4 != nullptr; break;
      case AttrKind::CARR: set = !plain && t.texts != nullptr; break;
      case AttrKind::BARR: set = !plain && t.b != nullptr; break;
      case AttrKind::VARIABLE: set = t.variable != nullptr; break;
      case AttrKind::BOOL_ONE:
      case AttrKind::FLAG:
      case AttrKind::BOOL_NONZERO: set = plain && t.boolean != nullptr; break;
      case AttrKind::LETTER: set = plain && t.letter != nullptr; break;
    }
    if (!set) return false;
    // The plain lookup stores every "%n" it meets.
    if (plain && t.variable == nullptr) return false;
  }
  return true;
}

// --- At PROCESS: the value, or the task variable's current value -----------

inline double attr_dble(double value, int32_t variable) { return variable > 0 ? TVARIA_GET_DBLE(variable) : value; }
inline float attr_sngl(float value, int32_t variable) { return variable > 0 ? TVARIA_GET_SNGL(variable) : value; }
inline int32_t attr_int(int32_t value, int32_t variable) { return variable > 0 ? TVARIA_GET_INT(variable) : value; }
inline int16_t attr_int2(int16_t value, int32_t variable) {
  return variable > 0 ? static_cast<int16_t>(TVARIA_GET_INT(variable)) : value;
}
inline bool attr_bool(bool value, int32_t variable) { return variable > 0 ? TVARIA_GET_BOOL(variable) : value; }
inline Text512 attr_string(std::string_view value, int32_t variable) {
  return variable > 0 ? TVARIA_GET_STRING(variable) : Text512(value);
}

// The value within the row's limits; otherwise the limit message as ERROR and
// false (also for a value a task variable gave, at PROCESS).
template <class Job>
bool attr_within_limits(const JobAttribute<Job>& row, double value) {
  const AttrLimits& l = row.limits;
  if ((l.low && value < *l.low) || (l.high && value > *l.high)) {
    task_log_error(l.message);
    return false;
  }
  return true;
}

// The temporary name of a row that names one: "%<n><middle>.tmp$", or
// "%<n><middle><i>.tmp$" with the number i of the input element.
template <class Job>
std::string attr_temporary_name(const JobAttribute<Job>& row, int32_t variable, int32_t input) {
  std::string name = "%" + std::to_string(variable) + std::string(row.temporary);
  if (row.temporary_numbered) name += std::to_string(input);
  return name + ".tmp$";
}

// The binder: every attribute of the table for which a task variable stands
// takes the variable's current value (the variable number stays, so the next
// input binds again), a letter the first character of the variable's text
// (blank for none); a VARIABLE row's text takes the variable's text, or its
// temporary name, which the variable then holds. False after the ERROR of a
// row whose text stays empty (unset), the rows after it unbound. `input`: the
// number of the input element the job runs for.
template <class Job>
bool bind_job_attributes(std::span<const JobAttribute<Job>> table, Job& job, int32_t input = 0) {
  for (const JobAttribute<Job>& row : table) {
    const AttrTarget<Job>& t = row.target;
    if (!row.read || t.variable == nullptr) continue;
    const int32_t var = job.*(t.variable);
    if (var <= 0) continue;
    switch (row.kind) {
      case AttrKind::DBLE: job.*(t.dble) = TVARIA_GET_DBLE(var); break;
      case AttrKind::SNGL: job.*(t.sngl) = TVARIA_GET_SNGL(var); break;
      case AttrKind::INT: job.*(t.int4) = TVARIA_GET_INT(var); break;
      case AttrKind::INT2: job.*(t.int2) = static_cast<int16_t>(TVARIA_GET_INT(var)); break;
      case AttrKind::BOOL:
      case AttrKind::BOOL_ONE:
      case AttrKind::FLAG:
      case AttrKind::BOOL_NONZERO: job.*(t.boolean) = TVARIA_GET_BOOL(var); break;
      case AttrKind::STRING:
      case AttrKind::STRING_NOVAR:
      case AttrKind::VARIABLE: {
        if (t.text == nullptr) break;
        const Text512 value = TVARIA_GET_STRING(var);
        TextOut text = t.text(job);
        if (value.len() == 0 && !row.temporary.empty()) {
          const std::string name = attr_temporary_name(row, var, input);
          TVARIA_LET_STRING(var, name);
          text.assign(name);
        } else {
          text.assign(value.view());
        }
        if (row.unset.given() && text.view().empty()) {
          task_log_error(trim_right_blanks(row.unset.build({}, row.key, std::to_string(var))));
          return false;
        }
        break;
      }
      case AttrKind::LETTER: {
        const Text512 value = TVARIA_GET_STRING(var);
        job.*(t.letter) = value.view().empty() ? ' ' : value.view()[0];
        break;
      }
      default: break;  // lists keep what they hold
    }
  }
  return true;
}

// --- Before PROCESS: the files a row names ----------------------------------

// The text of a task variable as the job reads it ("?" is none), without an
// entry for a number that is no variable.
inline std::string attr_variable_text(int32_t variable) {
  const TVARIA_REC* v = TVARIA_GETPTR(variable);
  if (v == nullptr || v->text.view() == "?") return {};
  return std::string(v->text.view());
}

// The text a row names at this input: the current value of the task variable
// that stands for it (its temporary name when it holds none and the row has
// one), else the row's own text; empty for a row of no text.
template <class Job>
std::string attr_named_text(const JobAttribute<Job>& row, Job& job) {
  const AttrTarget<Job>& t = row.target;
  if (t.variable != nullptr && job.*(t.variable) > 0) {
    const int32_t var = job.*(t.variable);
    std::string text = attr_variable_text(var);
    // A variable without text: the temporary name the binder gives the row
    // (for the input element the task runs now).
    if (text.empty() && !row.temporary.empty() && TVARIA_GETPTR(var) != nullptr)
      text = attr_temporary_name(row, var, tasksrv_state().M_IINPUT);
    return text;
  }
  const bool text_kind = row.kind == AttrKind::STRING || row.kind == AttrKind::STRING_NOVAR;
  if (text_kind && t.text != nullptr) return std::string(t.text(job).view());
  return {};
}

// Every text the rows of the table name at this input, the output rows' or
// the others' (a list row: each of its texts, "%n" the variable's value).
template <class Job>
std::vector<std::string> attr_named_texts(std::span<const JobAttribute<Job>> table, Job& job, bool outputs) {
  std::vector<std::string> texts;
  for (const JobAttribute<Job>& row : table) {
    if (!row.read || row.output != outputs) continue;
    if (row.kind == AttrKind::CARR && row.target.texts != nullptr) {
      const TextArrayOut list = row.target.texts(job);
      for (size_t i = 0; i < list.size(); ++i) {
        const std::string_view text = list.at(i).view();
        const int32_t var = TASK_PARAM_NUMBER(text);
        texts.push_back(var > 0 ? attr_variable_text(var) : std::string(text));
      }
      continue;
    }
    texts.push_back(attr_named_text(row, job));
  }
  std::erase_if(texts, [](const std::string& t) { return t.empty(); });
  return texts;
}

// --- At READ: the table walked ----------------------------------------------

namespace job_attr_detail {

// A plain value converted into the row's member; false when a number does not
// convert. `fixed`: a number is read from the whole first 100 characters.
template <class Job>
bool assign(const JobAttribute<Job>& row, Job& job, std::string_view text, bool fixed, bool plain_bool) {
  const AttrTarget<Job>& t = row.target;
  const std::string_view field = fixed ? field_at(text, 1, 100) : text;
  const auto read_int = [&](int32_t& v) { return fixed ? read_I(field, v) == EDIT_OK : attr_read_int(field, v); };
  int32_t i = 0;
  switch (row.kind) {
    case AttrKind::VARIABLE: return true;
    case AttrKind::STRING:
    case AttrKind::STRING_NOVAR: t.text(job).assign(text); return true;
    case AttrKind::INT:
      if (!read_int(i)) return false;
      job.*(t.int4) = i;
      return true;
    case AttrKind::INT2:
      if (!read_int(i) || i < std::numeric_limits<int16_t>::min() || i > std::numeric_limits<int16_t>::max())
        return false;
      job.*(t.int2) = static_cast<int16_t>(i);
      return true;
    case AttrKind::SNGL: {
      float x = 0.0f;
      if (fixed ? read_F(field, 0, x) != EDIT_OK : !attr_read_real(field, x)) return false;
      job.*(t.sngl) = x;
      return true;
    }
    case AttrKind::DBLE: {
      double x = 0.0;
      if (fixed ? read_F(field, 0, x) != EDIT_OK : !attr_read_real(field, x)) return false;
      job.*(t.dble) = x;
      return true;
    }
    case AttrKind::BOOL:
      if (plain_bool) {
        if (!read_int(i)) return false;
        job.*(t.boolean) = i > 0;
        return true;
      } else {
        bool b = false;
        if (!attr_read_bool(text, b)) return false;
        job.*(t.boolean) = b;
        return true;
      }
    case AttrKind::BOOL_ONE:
      if (!read_int(i)) return false;
      job.*(t.boolean) = i == 1;
      return true;
    case AttrKind::FLAG:
      if (!read_int(i)) return false;
      if (i >= 1) job.*(t.boolean) = true;
      return true;
    case AttrKind::BOOL_NONZERO:
      if (!read_int(i)) return false;
      job.*(t.boolean) = i != 0;
      return true;
    case AttrKind::LETTER: job.*(t.letter) = text.empty() ? ' ' : text[0]; return true;
    default: return false;
  }
}

// The literal number a row holds after its read (for the limits).
template <class Job>
std::optional<double> literal(const JobAttribute<Job>& row, const Job& job) {
  const AttrTarget<Job>& t = row.target;
  switch (row.kind) {
    case AttrKind::DBLE: return job.*(t.dble);
    case AttrKind::SNGL: return job.*(t.sngl);
    case AttrKind::INT: return job.*(t.int4);
    case AttrKind::INT2: return job.*(t.int2);
    default: return std::nullopt;
  }
}

// The key through the task server's reader of its kind; the reader's result.
template <class Job>
int32_t through_reader(const JobAttribute<Job>& row, Job& job, int32_t unit, std::string_view section,
                       std::string_view file, std::string_view not_read, std::string_view not_found,
                       int32_t& var) {
  const AttrTarget<Job>& t = row.target;
  const bool allowed = row.variable && t.variable != nullptr;
  const std::optional<bool> forbidden = allowed ? std::nullopt : std::optional<bool>(true);
  int32_t unused_count = 0;
  int32_t& count = t.count != nullptr ? job.*(t.count) : unused_count;
  const auto rows = [&](size_t room) {
    return row.limits.max_rows > 0 ? row.limits.max_rows : static_cast<int32_t>(room);
  };
  const auto args = [&](auto&& reader, auto&&... out) {
    return reader(unit, section, row.key, file, row.default_text, not_read, not_found, out...);
  };
  switch (row.kind) {
    case AttrKind::DBLE: return args(TASK_GETATTR_DBLE, var, job.*(t.dble), forbidden);
    case AttrKind::SNGL: return args(TASK_GETATTR_SNGL, var, job.*(t.sngl), forbidden);
    case AttrKind::INT: return args(TASK_GETATTR_INT, var, job.*(t.int4), forbidden);
    case AttrKind::INT2: return args(TASK_GETATTR_INT2, var, job.*(t.int2), forbidden);
    case AttrKind::BOOL: return args(TASK_GETATTR_BOOL, var, job.*(t.boolean), forbidden);
    case AttrKind::STRING: return args(TASK_GETATTR_STRING, var, t.text(job), forbidden);
    case AttrKind::STRING_NOVAR: return args(TASK_GETATTR_STRING_NOVAR, var, t.text(job), forbidden);
    case AttrKind::VARIABLE: {
      // A plain text lands in the row's text, when it has one, before it is refused.
      Text512 scratch;
      return args(TASK_GETATTR_STRING, var, t.text != nullptr ? t.text(job) : TextOut(scratch), forbidden);
    }
    case AttrKind::R4ARR: {
      const std::span<float> a = t.r4(job);
      return args(TASK_GETATTR_R4ARR, rows(a.size()), count, a);
    }
    case AttrKind::R8ARR: {
      const std::span<double> a = t.r8(job);
      return args(TASK_GETATTR_R8ARR, rows(a.size()), count, a);
    }
    case AttrKind::I4ARR: {
      const std::span<int32_t> a = t.i4(job);
      return args(TASK_GETATTR_I4ARR, rows(a.size()), count, a);
    }
    case AttrKind::CARR: {
      const TextArrayOut a = t.texts(job);
      return args(TASK_GETATTR_CARR, rows(a.size()), count, a);
    }
    case AttrKind::BARR: {
      const std::span<bool> a = t.b(job);
      return args(TASK_GETATTR_BARR, rows(a.size()), count, a);
    }
    default: return -1;
  }
}

// One row through the task server's readers; nullopt when READ fails.
template <class Job>
std::optional<AttrOutcome> read_by_readers(const JobAttribute<Job>& row, Job& job, int32_t unit,
                                           std::string_view section, std::string_view file) {
  const std::string not_read = row.not_read.or_else(kAttrNotRead).build(section, row.key, row.absent_value);
  const std::string not_found = row.not_found.or_else(kAttrNotFound).build(section, row.key, row.absent_value);
  const std::string_view found = trim_right_blanks(not_found);
  int32_t var = 0;
  const int32_t r = through_reader(row, job, unit, section, file, not_read, not_found, var);
  if (r < 0) {
    if (row.read_error.given())
      task_log_error(trim_right_blanks(row.read_error.build(section, row.key, row.absent_value)));
    return row.read_error_goes_on ? std::optional<AttrOutcome>(AttrOutcome::absent) : std::nullopt;
  }
  if (r == 0) {
    const bool left_out = attr_last_absent();
    if (row.absent_sets) {
      assign(row, job, row.absent_value, false, false);
    } else if (!left_out) {
      // The value did not convert: the reader logged the format error.
      task_log_warning(found);
    }
    if (row.mandatory || row.absent == AttrAbsent::fail_error) {
      if (row.absent_error.given()) {
        task_log_error(trim_right_blanks(row.absent_error.build(section, row.key, row.absent_value)));
      } else {
        task_log_error(found);
      }
      return std::nullopt;
    }
    if (row.absent == AttrAbsent::fail) return std::nullopt;
    return AttrOutcome::absent;
  }
  if (var > 0) {
    job.*(row.target.variable) = var;
    return AttrOutcome::variable;
  }
  if (row.kind == AttrKind::VARIABLE) {
    task_log_error(trim_right_blanks(
        row.not_variable.given() ? row.not_variable.build(section, row.key, row.absent_value) : not_found));
    return std::nullopt;
  }
  return AttrOutcome::value;
}

// One row through the settings reader and the row's own messages.
template <class Job>
std::optional<AttrOutcome> read_plain(const JobAttribute<Job>& row, Job& job, int32_t unit,
                                      std::string_view section, std::string_view file) {
  const bool fixed = row.lookup == AttrLookup::plain_fixed;
  const auto message = [&](const AttrText& text) { return text.build(section, row.key, row.absent_value); };
  const AttrText& not_read = row.not_read.or_else(kAttrNotRead);
  const AttrText& not_found = row.not_found.or_else(kAttrNotFound);
  const auto fail = [](const std::string& m) -> std::optional<AttrOutcome> {
    task_log_error(m);
    return std::nullopt;
  };
  Text512 value;
  int32_t status = 0;
  INI_GET_STRING(unit, file, section, row.key, "", TextOut(value), status);
  if (status < 0) {
    if (!row.unreadable_warns) return fail(message(not_read));
    task_log_warning(message(not_read));
    assign(row, job, row.absent_value, fixed, true);
    return AttrOutcome::absent;
  }
  const int32_t var = TASK_PARAM_NUMBER(value.view());
  if (row.kind == AttrKind::VARIABLE) {
    if (var < 1) return fail(message(row.not_variable.or_else(not_found)));
    job.*(row.target.variable) = var;
    return AttrOutcome::variable;
  }
  if (value.len() == 0) {
    assign(row, job, row.absent_value, fixed, true);
    if (row.absent == AttrAbsent::quiet) return AttrOutcome::absent;
    if (row.absent != AttrAbsent::go_on) return fail(message(not_found));
    task_log_warning(message(not_found));
    return AttrOutcome::absent;
  }
  if (var >= 1) {
    job.*(row.target.variable) = var;
    return AttrOutcome::variable;
  }
  if (!assign(row, job, value.view(), fixed, true)) return fail(message(row.bad_format));
  return AttrOutcome::value;
}

}  // namespace job_attr_detail

// The one reader: the rows of the table in order; false at the first row that
// fails (its reason logged), the rows after it unread.
template <class Job>
bool read_job_attributes(std::span<const JobAttribute<Job>> table, Job& job, int32_t unit,
                         std::string_view section, std::string_view file) {
  for (const JobAttribute<Job>& row : table) {
    if (!row.read || (row.when != nullptr && !row.when(job))) continue;
    const std::optional<AttrOutcome> outcome =
        row.lookup == AttrLookup::readers ? job_attr_detail::read_by_readers(row, job, unit, section, file)
                                          : job_attr_detail::read_plain(row, job, unit, section, file);
    if (!outcome) return false;
    if (*outcome == AttrOutcome::value) {
      const std::optional<double> number = job_attr_detail::literal(row, job);
      if (number && !attr_within_limits(row, *number)) return false;
    }
    if (row.check != nullptr && !row.check(job, AttrContext{section, row.key, unit, file, *outcome})) return false;
  }
  return true;
}

}  // namespace qx
