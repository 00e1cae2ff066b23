#include "formats/import/import_dispatch.h"

#include <array>
#include <cmath>
#include <string>

#include "core/catalogue_lookups.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/text_out.h"
#include "formats/import/bin_import.h"
#include "formats/import/dvw_import.h"
#include "formats/import/hmz_import.h"
#include "formats/import/ign_igq_import.h"
#include "formats/import/import_post.h"
#include "formats/import/md_import.h"
#include "formats/import/mr_import.h"
#include "formats/import/nie_kli_import.h"
#include "formats/import/pi_xml_import.h"
#include "formats/import/reg_import.h"
#include "formats/import/set_import.h"
#include "formats/import/uvf_import.h"
#include "formats/import/zre_import.h"
#include "formats/import/zrx_import.h"
#include "timeseries/bin_info.h"
#include "timeseries/date_arithmetic.h"
#include "timeseries/date_text.h"
#include "timeseries/result_convert.h"

namespace qx {

namespace {

int32_t bin_header(IMPORT_CONTROL& control, int32_t unit, std::string_view source) {
  return TIMPORT_BIN_HEADER(unit, 0, 0, control.bin, true, source);
}

int32_t zre_header(IMPORT_CONTROL& control, int32_t unit, std::string_view source) {
  return TIMPORT_ZRE_HEADER(unit, 0, 0, control.zre, true, source);
}

int32_t uvf_header(IMPORT_CONTROL& control, int32_t unit, std::string_view source) {
  return TIMPORT_UVF_HEADER(unit, 0, 0, control.uvf, true, source);
}

int32_t md_header(IMPORT_CONTROL& control, int32_t unit, std::string_view source) {
  return TIMPORT_MD_HEADER(unit, control.md, source);
}

int32_t reg_header(IMPORT_CONTROL& control, int32_t unit, std::string_view source) {
  return TIMPORT_REG_HEADER(unit, control.reg, source);
}

// IGN and IGQ share one header reader and one record.
int32_t ign_igq_header(IMPORT_CONTROL& control, int32_t unit, std::string_view source) {
  return TIMPORT_IGN_IGQ_HEADER(unit, 0, 0, control.ign_igq, true, source);
}

// ZRX and ZRXP: the header record is built around the job's selection; the
// key read without a selection goes back into it.
int32_t zrx_header_of(IMPORT_CONTROL& control, int32_t unit, std::string_view source, bool by_name) {
  ZRXHEADER h;
  h.key = control.zrx;
  const int32_t r = by_name ? TIMPORT_ZRXP_HEADER(unit, 0, 0, h, true, source)
                            : TIMPORT_ZRX_HEADER(unit, 0, 0, h, true, source);
  control.zrx.text = h.key.text.view();
  control.zrx_header = h;
  return r;
}

int32_t aqz_header(IMPORT_CONTROL& control, int32_t unit, std::string_view source) {
  return TIMPORT_AQZ_HEADER(unit, control.aqz, source);
}

int32_t zrx_header(IMPORT_CONTROL& control, int32_t unit, std::string_view source) {
  return zrx_header_of(control, unit, source, false);
}

int32_t zrxp_header(IMPORT_CONTROL& control, int32_t unit, std::string_view source) {
  return zrx_header_of(control, unit, source, true);
}

int32_t hmz_header(IMPORT_CONTROL& control, int32_t unit, std::string_view source) {
  int32_t column = 0;
  return TIMPORT_HMZ_HEADER(unit, 0, 0, column, control.hmz, true, source);
}

int32_t mr_header(IMPORT_CONTROL& control, int32_t unit, std::string_view source) {
  return TIMPORT_MR_HEADER(unit, 0, 0, control.mr, true, source);
}

int32_t dvw_header(IMPORT_CONTROL& control, int32_t unit, std::string_view source) {
  return TIMPORT_DVW_HEADER(unit, control.dvw, source);
}

int32_t nie_header(IMPORT_CONTROL& control, int32_t unit, std::string_view source) {
  return TIMPORT_NIE_HEADER(unit, control.nie, source);
}

int32_t set_header(IMPORT_CONTROL& control, int32_t unit, std::string_view source) {
  return TIMPORT_SET_HEADER(unit, 0, 0, control.set, true, source);
}

// The KLI column of a job: its Exchange as a whole number of at least 1, or
// 0 when it is none.
int32_t kli_column_of(std::string_view exchange) {
  if (exchange.empty() || exchange.size() > 9) return 0;
  int32_t n = 0;
  for (const char ch : exchange) {
    if (ch < '0' || ch > '9') return 0;
    n = n * 10 + (ch - '0');
  }
  return n;
}

int32_t fews_header(IMPORT_CONTROL& control, int32_t unit, std::string_view source) {
  return TIMPORT_PI_HEADER(unit, 0, 0, control.fews, true, source);
}

// FEWSPARA: the parameter record is built around the job's selection.
int32_t fewspara_header(IMPORT_CONTROL& control, int32_t unit, std::string_view source) {
  PIPARAMETER p;
  p.key = control.fewspara;
  return TIMPORT_PI_PARAMETER(unit, 0, 0, p, true, source);
}

constexpr std::array<ImportKeywordRow, 24> kKeywords = {{
    {"BIN", 99, bin_header, ImportPrep::none},
    {"ZRE", 1, zre_header, ImportPrep::none},
    {"UVF", 2, uvf_header, ImportPrep::none},
    {"WEL", 4, nullptr, ImportPrep::object_key_wel},
    {"WMX", 24, nullptr, ImportPrep::object_key},
    {"SCO", 26, nullptr, ImportPrep::object_key_sco},
    {"ZRX", 3, zrx_header, ImportPrep::selection},
    {"ZRXP", 31, zrxp_header, ImportPrep::selection},
    {"FEWS", 27, fews_header, ImportPrep::selection_fews},
    {"FEWSPARA", 29, fewspara_header, ImportPrep::selection},
    {"M_D", 6, md_header, ImportPrep::none},
    {"REG", 7, reg_header, ImportPrep::none},
    {"MER", 8, nullptr, ImportPrep::none},
    {"DVW", 9, dvw_header, ImportPrep::none},
    {"AQZ", 10, aqz_header, ImportPrep::none},
    {"GEO", 11, nullptr, ImportPrep::none},
    {"SET", 12, set_header, ImportPrep::exchange_number},
    {"IGN", 14, ign_igq_header, ImportPrep::none},
    {"IGQ", 15, ign_igq_header, ImportPrep::none},
    {"HMZ", 23, hmz_header, ImportPrep::none},
    {"TSP", 16, nullptr, ImportPrep::none},
    {"NIE", 17, nie_header, ImportPrep::none},
    {"KLI", 18, nullptr, ImportPrep::kli_column},
    {"MR", 25, mr_header, ImportPrep::none},
}};

std::string trimmed(std::string_view s) {
  s = trim_right_blanks(s);
  const size_t b = s.find_first_not_of(' ');
  return b == std::string_view::npos ? std::string() : std::string(s.substr(b));
}

// The selection of the row's record.
ImportSelection* selection_of(IMPORT_CONTROL& control, int32_t code) {
  switch (code) {
    case 3:
    case 31:
      return &control.zrx;
    case 27:
      return &control.fews.selection;
    case 29:
      return &control.fewspara;
    default:
      return nullptr;
  }
}

}  // namespace

std::span<const ImportKeywordRow> import_keyword_rows() { return kKeywords; }

int32_t import_keyword_code(std::string_view keyword) {
  keyword = trim_right_blanks(keyword);
  for (const ImportKeywordRow& row : kKeywords)
    if (row.keyword == keyword) return row.code;
  return 0;
}

bool TIMPORT_PROCESS_IMPORT(TIMPORT& job, bool direct) {
  ImportState& st = import_state();
  IMPORT_CONTROL& control = st.control;
  LOG_WRITE("Start Import", LOG_KIND_INFO());
  TIMPORT_SET_ERROREQUALDATE(job.ErrorEqualDate ? 1 : 0);
  const std::string source(job.Input.view());
  std::string job_text;
  put_I(job_text, job.JobId, 5);
  const int32_t source_unit = job.JobId + 110;
  const int32_t target_unit = job.JobId + 111;
  const int32_t info_unit = job.JobId + 115;
  const std::string target = direct ? std::string(job.Output.view()) : import_work_name(job.JobId, "taskimpImport");
  FILE_DELETE(target);
  // Every import starts without the selection, import object and header
  // record of an earlier one.
  control = IMPORT_CONTROL{};
  st.headerinfo = BININFO{};
  TIMPORT_SETFILE("");
  const std::string key = trimmed(job.Key.view());
  const std::string exchange = trimmed(job.Exchange.view());
  const std::string info_file(job.HeaderInfoFile.view());
  for (const ImportKeywordRow& row : kKeywords) {
    if (row.keyword != trim_right_blanks(job.InputFormat.view())) continue;
    control.format_code = row.code;
    switch (row.prep) {
      case ImportPrep::none:
        break;
      case ImportPrep::object_key:
        TIMPORT_SETFILE(key);
        break;
      case ImportPrep::object_key_wel:
        TIMPORT_SETFILE(key);
        if (job.WriteHeaderInfo) {
          if (WEL_CONVERT(source_unit, source, info_unit, info_file, job.Key.view(), true, true) < 0) {
            LOG_WRITE("Header-Info konnte nicht geschrieben werden: " + info_file, LOG_KIND_WARNING());
          } else {
            LOG_WRITE("Header-Info geschrieben: " + info_file);
          }
        }
        break;
      case ImportPrep::object_key_sco:
        TIMPORT_SETFILE(key);
        control.state.time_step_unit = DATE_UNIT_CODE(job.AutoDateInc.view());
        control.state.time_step_count = 1.0;
        break;
      case ImportPrep::kli_column:
        control.state.column = kli_column_of(exchange);
        if (control.state.column < 1)
          LOG_WRITE("Attribut \"Exchange\" gibt keine KLI-Spalte an {TIMPORT_PROCESS_IMPORT}!", LOG_KIND_ERROR());
        break;
      case ImportPrep::exchange_number:
        control.state.TYPRESP = exchange;
        break;
      case ImportPrep::selection:
      case ImportPrep::selection_fews:
        if (!exchange.empty()) {
          ImportSelection* sel = selection_of(control, row.code);
          sel->flag = 1;
          sel->text = exchange;
          TIMPORT_SETFILE(exchange);
        }
        break;
    }
    if (row.header != nullptr) control.header_lines = row.header(control, source_unit, source);
    if (row.prep == ImportPrep::selection_fews && job.WriteHeaderInfo) {
      if (TIMPORT_HEADERINFO_WRITE(info_unit, info_file, control.fews, true, true) < 0) {
        LOG_WRITE("Header-Info konnte nicht geschrieben werden!", LOG_KIND_WARNING());
      } else {
        LOG_WRITE("Header-Info geschrieben: " + info_file);
      }
    }
    break;
  }
  TIMPORT_STATE& state = control.state;
  control.first_call = true;
  control.option = false;
  control.block_size = 10000;
  state.finished = 0;
  state.range_start = import_date_value(job.StartDate.view());
  state.range_end = import_date_value(job.EndDate.view());
  LOG_WRITE("Start Schleife Import", LOG_KIND_INFO());
  int32_t r = 0;
  do {
    r = TIMPORT_DRIVER(control.first_call, control.header_lines, control.block_size, control.date_parts, source_unit,
                       source, control.format_code, target_unit, target, control.option, state);
  } while (state.finished == 0);
  FILE_CLOSE(source_unit);
  FILE_CLOSE(target_unit);
  if (r > 0) {
    LOG_WRITE("Ende Schleife Import", LOG_KIND_INFO());
    // ZRX and ZRXP: the header information of the series written.
    if ((control.format_code == 3 || control.format_code == 31) && job.WriteHeaderInfo) {
      const float missing = control.format_code == 31 ? control.zrxp.missing : -777.0f;
      if (TIMPORT_ZRX_HEADERINFO_WRITE(info_unit, info_file, control.zrx_header, missing, target) < 0) {
        LOG_WRITE("Header-Info konnte nicht geschrieben werden!", LOG_KIND_WARNING());
      } else {
        LOG_WRITE("Header-Info geschrieben: " + info_file);
      }
    }
    return true;
  }
  std::string message = r == 0 ? "Es konnten keine Werte gelesen werden aus Datei " : "Fehler beim Lesen der Werte aus Datei ";
  message += '"';
  message += source;
  message += "\" {TIMPORT_PROCESS_IMPORT}!";
  message += job_text;
  FILE_DELETE(target);
  if (job.ErrorWhenEmpty) {
    LOG_WRITE(message, LOG_KIND_ERROR());
  } else {
    job.EmptyResult = true;
    LOG_WRITE(message, LOG_KIND_WARNING());
  }
  return false;
}

int32_t TIMPORT_HEADERINFO_WRITE(int32_t unit, std::string_view file, const PIHEADER& header, bool flag1, bool flag2) {
  BININFO& info = import_state().headerinfo;
  BININFO_SETREAL(info, "ErrorValue", static_cast<float>(header.missing));
  BININFO_SETINT(info, "TimeStepMin", static_cast<int32_t>(std::lround(header.time_step_seconds / 60.0)));
  char german[19];
  DATE_INTERN2GER(DATE_ISO2INTERN(header.start_iso.full()).view(), MutableText(german, 19));
  BININFO_SETTEXT(info, "StartDate", std::string_view(german, 19));
  DATE_INTERN2GER(DATE_ISO2INTERN(header.end_iso.full()).view(), MutableText(german, 19));
  BININFO_SETTEXT(info, "EndDate", std::string_view(german, 19));
  // Without a selection the series read names itself, so that an export
  // finds its location and parameter again.
  const std::string read_id = trimmed(header.location_id.view()) + "|" + trimmed(header.parameter_id.view());
  BININFO_SETTEXT(info, "ExchangeId", header.selection.text.empty() ? std::string_view(read_id)
                                                                     : header.selection.text.view());
  BININFO_SETTEXT(info, "Interpretation", header.series_type.view() == "accumulative" ? "SUMDT" : "INTERPOL");
  BININFO_SETTEXT(info, "Description", trimmed(header.location_id.view()) + ", " + trimmed(header.parameter_id.view()) +
                                           ", " + trimmed(header.station_name.view()));
  // The unit as the file gave it; "?" without one.
  BININFO_SETTEXT(info, "Unit", header.units.view());
  if (!trimmed(header.units.view()).empty()) info.Unit = trimmed(header.units.view());
  BININFO_SETTEXT(info, "TimeZone", header.time_zone.view());
  BININFO_SETTEXT(info, "Key", header.selection.text.view());
  BININFO_SETTEXT(info, "Origin", "IMP");
  BININFO_SETTEXT(info, "Station", header.station_name.view());
  int32_t id = 0;
  Text512 type_key;
  if (TSTYPE_FIND(trimmed(header.parameter_id.view()), id, TextOut(type_key)))
    BININFO_SETTEXT(info, "TimeSeriesType", type_key.view());
  BININFO_SETTEXT(info, "Systemzustand", "");
  return BININFO_WRITE(unit, file, info, flag1, flag2);
}

}  // namespace qx
