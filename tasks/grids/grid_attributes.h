// The attribute tables of the grid job types and the two walkers that read
// them. The GRID_TO_TIMESERIES, RASTER and GIS_MUSLE jobs read each key with
// the task server's TASK_GETATTR_* readers, which log their own WARNING for
// an absent key; the GIS_FLOWTIME and GIS_EXTREM jobs look each key up
// themselves and write messages of their own. A row says what the key's
// value is, where it goes, what an absent key does and which messages say so.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/edit_descriptor.h"
#include "core/fixed_text.h"
#include "core/settings_file.h"
#include "core/text_out.h"
#include "postproc/task_server/attribute_readers.h"
#include "postproc/task_server/task_messages.h"
#include "postproc/task_server/task_variables.h"

namespace qx {

// A message of an attribute from the section, the key and the row's default.
using GisAttrMessage = std::string (*)(std::string_view section, std::string_view key, double default_number);

// What an absent or empty key does: its default is set, and then READ goes
// on, fails (the reader or the message has said why) or fails after the
// row's ERROR entry.
enum class GisAbsent : uint8_t { go_on, fail, fail_with_error };

// --- Keys read with the task server's readers --------------------------------

enum class GisReader : uint8_t { STRING, BOOL, INT, SNGL };

template <class Job>
struct GisReaderRow {
  std::string_view key;
  GisReader reader = GisReader::STRING;
  int32_t Job::*variable = nullptr;
  TextOut (*text)(Job&) = nullptr;
  bool Job::*boolean = nullptr;
  int32_t Job::*int4 = nullptr;
  float Job::*sngl = nullptr;
  GisAttrMessage not_found = nullptr;  // handed to the reader (its WARNING)
  GisAbsent absent = GisAbsent::go_on;
  GisAttrMessage absent_error = nullptr;  // the ERROR of fail_with_error (nullptr: not_found)
  bool variable_only = false;             // a plain value: not_found as ERROR, failure
  double default_number = 0.0;
  std::string_view default_text = {};
};

template <class Job>
void gis_set_default(const GisReaderRow<Job>& row, Job& job) {
  switch (row.reader) {
    case GisReader::STRING: row.text(job).assign(row.default_text); break;
    case GisReader::BOOL: job.*(row.boolean) = row.default_number != 0.0; break;
    case GisReader::INT: job.*(row.int4) = static_cast<int32_t>(row.default_number); break;
    case GisReader::SNGL: job.*(row.sngl) = static_cast<float>(row.default_number); break;
  }
}

template <class Job>
bool gis_read_with_readers(std::span<const GisReaderRow<Job>> table, Job& job, int32_t unit,
                           std::string_view section, std::string_view file) {
  for (const GisReaderRow<Job>& row : table) {
    const std::string not_read(TASK_MSG_NOTREAD(section, row.key).view());
    const std::string not_found = row.not_found(section, row.key, row.default_number);
    int32_t var = 0;
    int32_t r = 0;
    switch (row.reader) {
      case GisReader::STRING:
        r = TASK_GETATTR_STRING(unit, section, row.key, file, "", not_read, not_found, var, row.text(job));
        break;
      case GisReader::BOOL:
        r = TASK_GETATTR_BOOL(unit, section, row.key, file, "", not_read, not_found, var, job.*(row.boolean));
        break;
      case GisReader::INT:
        r = TASK_GETATTR_INT(unit, section, row.key, file, "", not_read, not_found, var, job.*(row.int4));
        break;
      case GisReader::SNGL:
        r = TASK_GETATTR_SNGL(unit, section, row.key, file, "", not_read, not_found, var, job.*(row.sngl));
        break;
    }
    if (r < 0) return false;
    if (r == 0) {
      gis_set_default(row, job);
      if (row.absent == GisAbsent::go_on) continue;
      if (row.absent == GisAbsent::fail_with_error) {
        task_log_error(row.absent_error != nullptr ? row.absent_error(section, row.key, row.default_number)
                                                   : not_found);
      }
      return false;
    }
    if (var > 0) {
      job.*(row.variable) = var;
    } else if (row.variable_only) {
      task_log_error(not_found);
      return false;
    }
  }
  return true;
}

// --- Keys looked up by the job type itself ------------------------------------

// A variable reference only; a variable or an integer (I100); a variable or
// a real (F100.0); a variable or a text; a variable or an integer that sets
// a flag when it is 1 or more.
enum class GisForm : uint8_t { variable_only, integer, real, text, flag };

// The messages common to the keys of one job type.
struct GisLookupTexts {
  GisAttrMessage not_read;      // the look-up failed
  GisAttrMessage not_variable;  // a variable_only key holds no reference
  GisAttrMessage bad_format;    // a number does not read
};

template <class Job>
struct GisLookupRow {
  std::string_view key;
  GisForm form = GisForm::text;
  int32_t Job::*variable = nullptr;
  TextOut (*text)(Job&) = nullptr;
  bool Job::*boolean = nullptr;
  int32_t Job::*int4 = nullptr;
  float Job::*sngl = nullptr;
  GisAbsent absent = GisAbsent::fail_with_error;
  GisAttrMessage absent_message = nullptr;  // WARNING for go_on, ERROR otherwise (nullptr: not_variable)
  double default_number = 0.0;
  std::string_view default_text = {};
};

// The value of a key, as the look-up gives it; false when the look-up fails.
inline bool gis_lookup(int32_t unit, std::string_view file, std::string_view section, std::string_view key,
                       Text512& value) {
  int32_t status = 0;
  INI_GET_STRING(unit, file, section, key, "", TextOut(value), status);
  return status >= 0;
}

template <class Job>
bool gis_read_by_lookup(std::span<const GisLookupRow<Job>> table, const GisLookupTexts& texts, Job& job,
                        int32_t unit, std::string_view section, std::string_view file) {
  const auto fail = [](const std::string& message) {
    task_log_error(message);
    return false;
  };
  for (const GisLookupRow<Job>& row : table) {
    Text512 value;
    if (!gis_lookup(unit, file, section, row.key, value)) return fail(texts.not_read(section, row.key, 0.0));
    const std::string_view v = value.view();
    if (v.empty()) {
      if (row.text != nullptr) row.text(job).assign(row.default_text);
      if (row.boolean != nullptr) job.*(row.boolean) = row.default_number != 0.0;
      if (row.int4 != nullptr) job.*(row.int4) = static_cast<int32_t>(row.default_number);
      if (row.sngl != nullptr) job.*(row.sngl) = static_cast<float>(row.default_number);
      const GisAttrMessage m = row.absent_message != nullptr ? row.absent_message : texts.not_variable;
      const std::string message = m(section, row.key, row.default_number);
      if (row.absent == GisAbsent::go_on) {
        task_log_warning(message);
        continue;
      }
      return fail(message);
    }
    const int32_t n = TASK_PARAM_NUMBER(v);
    if (n >= 1) {
      job.*(row.variable) = n;
      continue;
    }
    const std::string_view field = field_at(v, 1, 100);
    switch (row.form) {
      case GisForm::variable_only: return fail(texts.not_variable(section, row.key, 0.0));
      case GisForm::integer:
        if (read_I(field, job.*(row.int4)) != EDIT_OK) return fail(texts.bad_format(section, row.key, 0.0));
        break;
      case GisForm::real:
        if (read_F(field, 0, job.*(row.sngl)) != EDIT_OK) return fail(texts.bad_format(section, row.key, 0.0));
        break;
      case GisForm::text: row.text(job).assign(v); break;
      case GisForm::flag: {
        int32_t k = 0;
        if (read_I(field, k) != EDIT_OK) return fail(texts.bad_format(section, row.key, 0.0));
        if (k >= 1) job.*(row.boolean) = true;
        break;
      }
    }
  }
  return true;
}

// --- Message pieces -----------------------------------------------------------

// "Falsches Format bei " and the key in a leading double quote.
inline std::string gis_msg_format(std::string_view, std::string_view key, double) {
  return "Falsches Format bei \"" + std::string(key);
}
// "<section>:Attribut "<key>"" and the tail.
inline std::string gis_msg_attribut(std::string_view section, std::string_view key, std::string_view tail) {
  return std::string(trim_right_blanks(section)) + ":Attribut \"" + std::string(key) + "\"" + std::string(tail);
}
// The standard not-found text (TASK_MSG_NOTFOUND) with a tail.
inline std::string gis_msg_notfound(std::string_view section, std::string_view key, std::string_view tail = {}) {
  return task_msg({TASK_MSG_NOTFOUND(section, key).view(), tail});
}
inline std::string gis_msg_notfound_plain(std::string_view section, std::string_view key, double) {
  return gis_msg_notfound(section, key);
}

}  // namespace qx
