#include "tasks/series/binheader_job.h"

#include <string>
#include <utility>

#include "core/file_units.h"
#include "core/text_util.h"
#include "postproc/task_server/attribute_readers.h"
#include "postproc/task_server/job_attributes.h"
#include "postproc/task_server/task_variables.h"
#include "tasks/series/series_module.h"
#include "timeseries/bin_info.h"

namespace qx {

namespace {

enum class HeaderKind : uint8_t { TEXT, DATE, BOOL, SNGL, INT };

// One attribute of a BINHEADER section: its reader, the tail of its
// not-found message (and of the not-read one for the reals), its default,
// and the members that take the value and the variable number.
struct HeaderAttribute {
  std::string_view key;
  HeaderKind kind;
  std::string_view tail;
  bool tail_on_not_read;
  std::string_view default_text;
  Text512 BinHeaderJob::*text;
  FixedText<19> BinHeaderJob::*date;
  bool BinHeaderJob::*boolean;
  float BinHeaderJob::*sngl;
  int32_t BinHeaderJob::*int4;
  int32_t BinHeaderJob::*variable;
  float sngl_default;
};

constexpr HeaderAttribute text_row(std::string_view key, std::string_view tail, std::string_view def,
                                   Text512 BinHeaderJob::*text, int32_t BinHeaderJob::*var) {
  return {key, HeaderKind::TEXT, tail, false, def, text, nullptr, nullptr, nullptr, nullptr, var, 0.0f};
}
constexpr HeaderAttribute sngl_row(std::string_view key, std::string_view tail, float def,
                                   float BinHeaderJob::*value, int32_t BinHeaderJob::*var) {
  return {key, HeaderKind::SNGL, tail, true, "", nullptr, nullptr, nullptr, value, nullptr, var, def};
}
constexpr HeaderAttribute int_row(std::string_view key, int32_t BinHeaderJob::*value, int32_t BinHeaderJob::*var) {
  return {key, HeaderKind::INT, " Set to 0 !", false, "", nullptr, nullptr, nullptr, nullptr, value, var, 0.0f};
}
constexpr HeaderAttribute date_row(std::string_view key, std::string_view tail, std::string_view def,
                                   FixedText<19> BinHeaderJob::*date, int32_t BinHeaderJob::*var) {
  return {key, HeaderKind::DATE, tail, false, def, nullptr, date, nullptr, nullptr, nullptr, var, 0.0f};
}

// The attributes after Input, Output, Key and UseOutput: an absent or
// unreadable one keeps its default and READ goes on.
const HeaderAttribute kOptional[] = {
    sngl_row("ErrorValue", " Set to -9999.999  !", -9999.999f, &BinHeaderJob::ErrorValue,
             &BinHeaderJob::errorvalue_var),
    sngl_row("Min", " Set to 0.0 !", 0.0f, &BinHeaderJob::Min, &BinHeaderJob::min_var),
    sngl_row("Max", " Set to 0.0 !", 0.0f, &BinHeaderJob::Max, &BinHeaderJob::max_var),
    int_row("TimeStepMin", &BinHeaderJob::TimeStepMin, &BinHeaderJob::timestepmin_var),
    int_row("DataPoints", &BinHeaderJob::DataPoints, &BinHeaderJob::datapoints_var),
    text_row("ExchangeKey", " Set to empty !", "", &BinHeaderJob::ExchangeKey, &BinHeaderJob::exchangekey_var),
    text_row("Interpretation", " Set to INTERPOL !", "INTERPOL", &BinHeaderJob::Interpretation,
             &BinHeaderJob::interpretation_var),
    text_row("Description", " Set to empty !", "", &BinHeaderJob::Description, &BinHeaderJob::description_var),
    text_row("Unit", " Set to ? !", "?", &BinHeaderJob::Unit, &BinHeaderJob::unit_var),
    text_row("Origin", " Set to ? !", "?", &BinHeaderJob::Origin, &BinHeaderJob::origin_var),
    text_row("Station", " Set to empty !", "", &BinHeaderJob::Station, &BinHeaderJob::station_var),
    text_row("TimeSeriesType", " Set to ? !", "?", &BinHeaderJob::TimeSeriesType,
             &BinHeaderJob::timeseriestype_var),
    text_row("SystemState", " Set to ? !", "?", &BinHeaderJob::SystemState, &BinHeaderJob::systemstate_var),
    date_row("StartDate", " Set to 01.01.1901 00:00:00 !", "01.01.1901 00:00:00", &BinHeaderJob::StartDate,
             &BinHeaderJob::startdate_var),
    date_row("EndDate", " Set to 01.01.1901 01:00:00 !", "01.01.1901 01:00:00", &BinHeaderJob::EndDate,
             &BinHeaderJob::enddate_var),
};

struct HeaderReader {
  int32_t unit;
  std::string_view section;
  std::string_view file;

  // The reader of the row's kind; `not_found` replaces the standard message
  // when given.
  int32_t read(const HeaderAttribute& row, BinHeaderJob& job, std::string_view not_found_own = {}) const {
    std::string not_read(TASK_MSG_NOTREAD(section, row.key).view());
    if (row.tail_on_not_read) not_read += row.tail;
    std::string not_found;
    if (!not_found_own.empty()) {
      not_found = not_found_own;
    } else {
      not_found = TASK_MSG_NOTFOUND(section, row.key).view();
      not_found += row.tail;
    }
    int32_t& var = job.*(row.variable);
    switch (row.kind) {
      case HeaderKind::TEXT:
        return TASK_GETATTR_STRING(unit, section, row.key, file, "", not_read, not_found, var,
                                   TextOut(job.*(row.text)));
      case HeaderKind::DATE: {
        Text512 value;
        const int32_t r = TASK_GETATTR_STRING(unit, section, row.key, file, "", not_read, not_found, var,
                                              TextOut(value));
        if (r > 0 && var == 0) job.*(row.date) = value.full().substr(0, 19);
        return r;
      }
      case HeaderKind::BOOL:
        return TASK_GETATTR_BOOL(unit, section, row.key, file, "", not_read, not_found, var, job.*(row.boolean));
      case HeaderKind::SNGL:
        return TASK_GETATTR_SNGL(unit, section, row.key, file, "", not_read, not_found, var, job.*(row.sngl));
      case HeaderKind::INT:
        return TASK_GETATTR_INT(unit, section, row.key, file, "", not_read, not_found, var, job.*(row.int4));
    }
    return 0;
  }
};

// The default of a row put back after an absent or unreadable value.
void header_put_default(const HeaderAttribute& row, BinHeaderJob& job) {
  switch (row.kind) {
    case HeaderKind::TEXT: job.*(row.text) = Text512(row.default_text); break;
    case HeaderKind::DATE: job.*(row.date) = row.default_text; break;
    case HeaderKind::BOOL: job.*(row.boolean) = false; break;
    case HeaderKind::SNGL: job.*(row.sngl) = row.sngl_default; break;
    case HeaderKind::INT: job.*(row.int4) = 0; break;
  }
}

std::string header_must_be_variable(std::string_view section, std::string_view key) {
  return std::string(trim_right_blanks(section)) + ":Attribute {" + std::string(key) + "} must be a variable!";
}

std::string header_not_set(std::string_view what, int32_t var) {
  return std::string(what) + " for variable \"%" + series_number(var) + "\" not set! {TZHEADER_PROCESS}";
}

bool header_process(BinHeaderJob& job) {
  SeriesModuleState& s = series_state();
  series_progress("BINHEADER." + std::string(job.section.view()));
  s.read_unit = TZHEADER_UNIT_BASE + job.object_number;
  s.write_unit = TZHEADER_UNIT_BASE + 1 + job.object_number;
  job.input = TVARIA_GET_STRING(job.input_var);
  if (job.input.len() == 0) {
    series_error(header_not_set("Input", job.input_var));
    return false;
  }
  if (job.key_var > 0) job.Key = TVARIA_GET_STRING(job.key_var);
  job.UseOutput = attr_bool(job.UseOutput, job.useoutput_var);
  if (job.errorvalue_var > 0) job.ErrorValue = TVARIA_GET_SNGL(job.errorvalue_var);
  if (job.min_var > 0) job.Min = TVARIA_GET_SNGL(job.min_var);
  if (job.max_var > 0) job.Max = TVARIA_GET_SNGL(job.max_var);
  if (job.timestepmin_var > 0) job.TimeStepMin = TVARIA_GET_INT(job.timestepmin_var);
  if (job.datapoints_var > 0) job.DataPoints = TVARIA_GET_INT(job.datapoints_var);
  for (const HeaderAttribute& row : kOptional) {
    const int32_t var = job.*(row.variable);
    if (var <= 0) continue;
    if (row.kind == HeaderKind::TEXT) job.*(row.text) = TVARIA_GET_STRING(var);
    if (row.kind == HeaderKind::DATE) job.*(row.date) = TVARIA_GET_STRING(var).full().substr(0, 19);
  }
  if (!job.UseOutput) return TZHEADER_PROCESS_CALC(job, job.input.view());
  job.output = TVARIA_GET_STRING(job.output_var);
  if (job.output.len() == 0) {
    series_error(header_not_set("Output", job.output_var));
    return false;
  }
  // UseOutput: the header of the output series is the one rewritten.
  return TZHEADER_PROCESS_CALC(job, job.output.view());
}

}  // namespace

bool TZHEADER_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file) {
  series_progress("{TZHEADER_READ}");
  BinHeaderJob* job = TZHEADER_FIND(id);
  if (job == nullptr) return true;
  if (FILE_OPEN_TEXT_ONCE(unit, file, 1) != 1) {
    series_error("Cannot open \"" + std::string(trim_right_blanks(file)) + " !");
    return false;
  }
  job->section = Text512(trim_right_blanks(section));
  const std::string_view sec = job->section.view();
  const HeaderReader reader{unit, sec, file};
  Text512 unused;
  for (auto [key, var] : {std::pair<std::string_view, int32_t BinHeaderJob::*>{"Input", &BinHeaderJob::input_var},
                          {"Output", &BinHeaderJob::output_var}}) {
    const std::string own = header_must_be_variable(sec, key);
    int32_t& number = job->*var;
    const int32_t r = TASK_GETATTR_STRING(unit, sec, key, file, "", TASK_MSG_NOTREAD(sec, key).view(), own,
                                          number, TextOut(unused));
    if (r <= 0 || number <= 0) {
      number = 0;
      series_error(own);
      return false;
    }
  }
  const HeaderAttribute key_row = text_row("Key", "", "", &BinHeaderJob::Key, &BinHeaderJob::key_var);
  if (reader.read(key_row, *job) < 0) {
    series_error(std::string(sec) + ":Attribute Key could not be read {TZHEADER_READ}!");
    return false;
  }
  const HeaderAttribute use_row = {"UseOutput", HeaderKind::BOOL, " Is set to FALSE (=0) !", false, "", nullptr,
                                   nullptr, &BinHeaderJob::UseOutput, nullptr, nullptr, &BinHeaderJob::useoutput_var,
                                   0.0f};
  const int32_t ru = reader.read(use_row, *job);
  if (ru < 0) {
    series_error(std::string(sec) + ":Attribute UseOutput could not be read {TZHEADER_READ}!");
    return false;
  }
  if (ru == 0) job->UseOutput = false;
  for (const HeaderAttribute& row : kOptional) {
    if (reader.read(row, *job) <= 0 && job->*(row.variable) == 0) header_put_default(row, *job);
  }
  return true;
}

bool TZHEADER_PROCESS(int32_t id) {
  BinHeaderJob* job = TZHEADER_FIND(id);
  if (job == nullptr) return true;
  const bool ok = header_process(*job);
  TZRE_FREEWORK();
  return ok;
}

bool TZHEADER_PROCESS_CALC(const BinHeaderJob& job, std::string_view series) {
  BININFO info;
  BININFO_DEFAULTS(info);
  const Text512 folder = PATH_DIR(series);
  const Text512 name = PATH_FILE(series);
  BININFO_SETTEXT(info, "Description", job.Description.view());
  BININFO_SETTEXT(info, "Unit", job.Unit.view());
  BININFO_SETTEXT(info, "Interpretation", job.Interpretation.view());
  BININFO_SETTEXT(info, "Origin", job.Origin.view());
  BININFO_SETTEXT(info, "Station", job.Station.view());
  BININFO_SETTEXT(info, "TimeSeriesType", job.TimeSeriesType.view());
  BININFO_SETTEXT(info, "Systemzustand", job.SystemState.view());
  // The exchange id ("location|parameter") and the step that an export in
  // PI XML needs, when the job gives them.
  if (!trim_right_blanks(job.ExchangeKey.view()).empty())
    BININFO_SETTEXT(info, "ExchangeId", trim_right_blanks(job.ExchangeKey.view()));
  BININFO_SETINT(info, "TimeStepMin", job.TimeStepMin);
  if (BININFO_CREATE(series_state().read_unit, info, folder.view(), name.view())) return true;
  series_warning("Error while updat\xEDng ORVEL binary file " + std::string(trim_right_blanks(series)) +
                 " ! {TZHEADER_PROCESS_CALC}");
  return false;
}

}  // namespace qx
