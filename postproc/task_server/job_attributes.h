// A job type's attributes as data: one constant row per attribute (its key,
// its reader kind, its default, whether a task variable may stand for it,
// whether it must be given, its two messages, its limits, the members of the
// job record that take the value and the variable number, and its columns of
// the self-description file), and the one reader that walks such a table in a
// job type's READ. At PROCESS a job takes each value through the helper of its
// kind, which gives the task variable's current value when a variable stands
// for the attribute.
//
// What the reader does around each attribute's reader call: a negative result
// fails the READ; 0 (absent, empty or unreadable) logs the not-found message
// once more, as ERROR and failure for a mandatory attribute, as WARNING for an
// optional one, whose member keeps its start value; a value read outside the
// row's limits logs the row's limit message as ERROR and fails. Checks across
// attributes follow the table in the job type's READ.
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
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/fixed_text.h"
#include "core/text_out.h"
#include "postproc/task_server/attribute_readers.h"
#include "postproc/task_server/task_messages.h"
#include "postproc/task_server/task_variables.h"

namespace qx {

// The reader of an attribute (the TASK_GETATTR_* of the same name).
enum class AttrKind : uint8_t { DBLE, SNGL, INT, INT2, BOOL, STRING, STRING_NOVAR, R4ARR, R8ARR, I4ARR, CARR, BARR };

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
  bool Job::*boolean = nullptr;
  TextOut (*text)(Job&) = nullptr;  // STRING, STRING_NOVAR
  std::span<float> (*r4)(Job&) = nullptr;
  std::span<double> (*r8)(Job&) = nullptr;
  std::span<int32_t> (*i4)(Job&) = nullptr;
  TextArrayOut (*texts)(Job&) = nullptr;  // CARR
  std::span<bool> (*b)(Job&) = nullptr;
  int32_t Job::*count = nullptr;     // a list: Count as read
  int32_t Job::*variable = nullptr;  // the variable number; without it no variable may stand for the attribute
};

// A message of an attribute, built from the job's section and the key.
using AttrMessage = Text512 (*)(std::string_view section, std::string_view key);

template <class Job>
struct JobAttribute {
  std::string_view key = {};
  AttrKind kind = AttrKind::STRING;
  AttrTarget<Job> target = {};
  std::string_view default_text = {};  // stands in when the key is absent
  bool variable = true;                // "%n" may stand for it
  bool mandatory = false;
  AttrMessage not_read = TASK_MSG_NOTREAD;
  AttrMessage not_found = TASK_MSG_NOTFOUND;
  AttrLimits limits = {};
  // The columns of the self-description file (a job type that describes itself).
  std::string_view info_mark = "N";   // "%" or "N"
  std::string_view info_type = {};    // "STRING", "FILE", "BOOL", "DATE", "INT", "SNGL", "DBLE"
  std::string_view info_default = {};
  std::string_view info_list = {};    // the name of its value list
  std::string_view info_description = {};
  std::string_view info_group = {};
};

// Every row has a key and the member its kind writes; a job type asserts it
// on its table: static_assert(job_attributes_valid<MyJob>(MY_ATTRIBUTES)).
template <class Job>
constexpr bool job_attributes_valid(std::span<const JobAttribute<Job>> table) {
  for (const JobAttribute<Job>& row : table) {
    if (row.key.empty()) return false;
    const AttrTarget<Job>& t = row.target;
    bool set = false;
    switch (row.kind) {
      case AttrKind::DBLE: set = t.dble != nullptr; break;
      case AttrKind::SNGL: set = t.sngl != nullptr; break;
      case AttrKind::INT: set = t.int4 != nullptr; break;
      case AttrKind::INT2: set = t.int2 != nullptr; break;
      case AttrKind::BOOL: set = t.boolean != nullptr; break;
      case AttrKind::STRING:
      case AttrKind::STRING_NOVAR: set = t.text != nullptr; break;
      case AttrKind::R4ARR: set = t.r4 != nullptr; break;
      case AttrKind::R8ARR: set = t.r8 != nullptr; break;
      case AttrKind::I4ARR: set = t.i4 != nullptr; break;
      case AttrKind::CARR: set = t.texts != nullptr; break;
      case AttrKind::BARR: set = t.b != nullptr; break;
    }
    if (!set) return false;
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

// --- At READ: the table walked ----------------------------------------------

template <class Job>
bool read_job_attributes(std::span<const JobAttribute<Job>> table, Job& job, int32_t unit,
                         std::string_view section, std::string_view file) {
  for (const JobAttribute<Job>& row : table) {
    const Text512 not_read = row.not_read(section, row.key);
    const Text512 not_found = row.not_found(section, row.key);
    const AttrTarget<Job>& t = row.target;
    const bool allowed = row.variable && t.variable != nullptr;
    const std::optional<bool> forbidden = allowed ? std::nullopt : std::optional<bool>(true);
    int32_t var = 0;
    int32_t unused_count = 0;
    int32_t& count = t.count != nullptr ? job.*(t.count) : unused_count;
    const auto rows = [&](size_t room) {
      return row.limits.max_rows > 0 ? row.limits.max_rows : static_cast<int32_t>(room);
    };
    const auto args = [&](auto&& reader, auto&&... out) {
      return reader(unit, section, row.key, file, row.default_text, not_read.view(), not_found.view(), out...);
    };
    int32_t r = 0;
    double literal = 0.0;
    bool numeric = true;
    switch (row.kind) {
      case AttrKind::DBLE:
        r = args(TASK_GETATTR_DBLE, var, job.*(t.dble), forbidden);
        literal = job.*(t.dble);
        break;
      case AttrKind::SNGL:
        r = args(TASK_GETATTR_SNGL, var, job.*(t.sngl), forbidden);
        literal = job.*(t.sngl);
        break;
      case AttrKind::INT:
        r = args(TASK_GETATTR_INT, var, job.*(t.int4), forbidden);
        literal = job.*(t.int4);
        break;
      case AttrKind::INT2:
        r = args(TASK_GETATTR_INT2, var, job.*(t.int2), forbidden);
        literal = job.*(t.int2);
        break;
      case AttrKind::BOOL:
        r = args(TASK_GETATTR_BOOL, var, job.*(t.boolean), forbidden);
        numeric = false;
        break;
      case AttrKind::STRING:
        r = args(TASK_GETATTR_STRING, var, t.text(job), forbidden);
        numeric = false;
        break;
      case AttrKind::STRING_NOVAR:
        r = args(TASK_GETATTR_STRING_NOVAR, var, t.text(job), forbidden);
        numeric = false;
        break;
      case AttrKind::R4ARR: {
        const std::span<float> a = t.r4(job);
        r = args(TASK_GETATTR_R4ARR, rows(a.size()), count, a);
        numeric = false;
        break;
      }
      case AttrKind::R8ARR: {
        const std::span<double> a = t.r8(job);
        r = args(TASK_GETATTR_R8ARR, rows(a.size()), count, a);
        numeric = false;
        break;
      }
      case AttrKind::I4ARR: {
        const std::span<int32_t> a = t.i4(job);
        r = args(TASK_GETATTR_I4ARR, rows(a.size()), count, a);
        numeric = false;
        break;
      }
      case AttrKind::CARR: {
        const TextArrayOut a = t.texts(job);
        r = args(TASK_GETATTR_CARR, rows(a.size()), count, a);
        numeric = false;
        break;
      }
      case AttrKind::BARR: {
        const std::span<bool> a = t.b(job);
        r = args(TASK_GETATTR_BARR, rows(a.size()), count, a);
        numeric = false;
        break;
      }
    }
    if (r < 0) return false;
    if (r == 0) {
      if (row.mandatory) {
        task_log_error(not_found.view());
        return false;
      }
      task_log_warning(not_found.view());
      continue;
    }
    if (var > 0) {
      job.*(t.variable) = var;
    } else if (numeric && !attr_within_limits(row, literal)) {
      return false;
    }
  }
  return true;
}

}  // namespace qx
