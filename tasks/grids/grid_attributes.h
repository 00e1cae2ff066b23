// What the attribute rows of the grid job types share. The GRID_TO_TIMESERIES,
// RASTER and GIS_MUSLE jobs read each key with the task server's TASK_GETATTR_*
// readers, which log their own WARNING for an absent key (their rows set the
// absent value); the GIS_FLOWTIME and GIS_EXTREM jobs look each key up in the
// plain way with messages of their own (gis_lookup_row). The task server's one
// reader reads both.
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
#include "postproc/task_server/job_attributes.h"
#include "postproc/task_server/task_messages.h"
#include "postproc/task_server/task_variables.h"

namespace qx {

// The texts of the grid job types that look their keys up themselves: the
// look-up failed, a key that must be a reference holds none, a number does
// not read.
struct GisLookupTexts {
  AttrHead not_read;
  AttrHead not_variable;
  AttrHead bad_format;
};

// A row of GIS_FLOWTIME or GIS_EXTREM: the plain lookup, a number read from
// the whole first 100 characters, the job type's texts; an empty key takes
// the absent value and is the not-found ERROR (by default the not-variable
// text), or, with go_on, its WARNING.
template <class Job>
constexpr JobAttribute<Job> gis_lookup_row(JobAttribute<Job> row, const GisLookupTexts& texts,
                                           AttrAbsent absent = AttrAbsent::fail) {
  row.lookup = AttrLookup::plain_fixed;
  row.absent = absent;
  row.not_read = AttrText(texts.not_read);
  row.not_variable = AttrText(texts.not_variable);
  row.bad_format = AttrText(texts.bad_format);
  if (!row.not_found.given()) row.not_found = AttrText(texts.not_variable);
  return row;
}

// The value of a key, as the look-up gives it; false when the look-up fails.
inline bool gis_lookup(int32_t unit, std::string_view file, std::string_view section, std::string_view key,
                       Text512& value) {
  int32_t status = 0;
  INI_GET_STRING(unit, file, section, key, "", TextOut(value), status);
  return status >= 0;
}

// --- Message pieces -----------------------------------------------------------

// "Falsches Format bei " and the key in a leading double quote.
inline std::string gis_msg_format(std::string_view, std::string_view key, std::string_view) {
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
inline std::string gis_msg_notfound_plain(std::string_view section, std::string_view key, std::string_view) {
  return gis_msg_notfound(section, key);
}

}  // namespace qx
