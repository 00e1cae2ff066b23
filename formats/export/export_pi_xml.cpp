#include "formats/export/export_pi_xml.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <initializer_list>
#include <string>

#include "core/cp1252.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/html_table.h"
#include "core/log_file.h"
#include "core/missing_values.h"
#include "core/numeric.h"
#include "core/result_codes.h"
#include "core/text_clean.h"
#include "core/text_items.h"
#include "core/unit_table.h"
#include "formats/export/export_dispatch.h"
#include "timeseries/date_text.h"
#include "timeseries/ts_constants.h"

namespace qx {

namespace {

// The published PI time-series schema: its namespace, the XML Schema
// instance namespace and the schema's location.
constexpr std::string_view kPiNamespace = "http://www.wldelft.nl/fews/PI";
constexpr std::string_view kXsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";
constexpr std::string_view kPiSchemaLocation =
    "http://fews.wldelft.nl/schemas/version1.0/pi-schemas/pi_timeseries.xsd";

// A text from a file as the UTF-8 document holds it: without control
// characters and its outer blanks, in UTF-8, with the markup characters
// escaped.
std::string pi_text(std::string_view raw) {
  std::string clean;
  clean.reserve(raw.size());
  for (char c : raw)
    if (static_cast<unsigned char>(c) >= 32) clean.push_back(c);
  return html_escape(cp1252_to_utf8(export_trimmed(clean)));
}

// One line at `indent` blanks, into the module's buffer.
void pi_line(int indent, std::string_view text) {
  std::string& b = export_state().line_buffer;
  b.append(static_cast<size_t>(indent), ' ');
  b.append(text);
  b.push_back('\n');
}

// The date part (YYYY-MM-DD) and the time part (HH:MM:SS) of an ISO text.
std::string_view iso_date(std::string_view iso) { return export_trimmed(iso.substr(0, 10)); }
std::string_view iso_time(std::string_view iso) { return iso.size() > 11 ? export_trimmed(iso.substr(11, 8)) : ""; }

// The document's zone: the stored one when it is a number of hours from -12
// to +14, else 0.0 (a stored text that is none with a WARNING).
std::string pi_zone(std::string_view stored) {
  const std::string zone = pi_text(stored);
  if (zone.empty()) return "0.0";
  double hours = 0.0;
  if (zone.size() <= 12 && read_F(zone, 0, hours) == EDIT_OK && hours >= -12.0 && hours <= 14.0) return zone;
  LOG_WRITE(Text512("TimeZone=" + zone + " is no zone of -12 to +14 hours: the document gets 0.0").view(),
            LOG_KIND_WARNING());
  return "0.0";
}

std::string quoted_date(std::string_view element, std::string_view iso) {
  std::string s = "<";
  s.append(element).append(" date=\"").append(iso_date(iso)).append("\" time=\"").append(iso_time(iso));
  s.append("\"/>");
  return s;
}

}  // namespace

int32_t export_open_document(int32_t unit, std::string_view name, bool check, bool append, Text512& file,
                             bool& begins) {
  STR_NO_CTRL(name, file);
  const int32_t open = FILE_OPEN_TEXT_ONCE(unit, file.view(), append ? 4 : 3, check);
  begins = open >= 0 && (!append || unit_file_size(unit) == 0);
  return open;
}

void fewspi_header_from_info(const BININFO& info, FEWSPI_HEADER& header) {
  header.missing = info.ErrorValue;
  // A step of more minutes than a 32-bit count of seconds holds has no
  // multiplier: -1, which the header writer refuses as an empty field.
  header.time_step = info.TimeStepMin >= 0 && info.TimeStepMin <= INT32_MAX / 60 ? info.TimeStepMin * 60 : -1;
  header.exchange_id = info.ExchangeId.view();
  const std::string_view id = info.ExchangeId.view();
  if (id.find('|') != std::string_view::npos) {
    header.location_id = STR_ITEM(id, "|", 1).view();
    header.parameter_id = STR_ITEM(id, "|", 2).view();
  } else {
    header.location_id = "";
    header.parameter_id = "";
  }
  const std::string_view interp = info.Interpretation.view();
  header.type = interp == "SUMME" || interp == "SUMDT" ? "accumulative" : "instantaneous";
  header.units = info.Unit.view();
  header.station_name = info.Station.view();
  header.time_zone = info.TimeZone.view();
  DateText17 intern;
  DATE_GER2INTERN(info.StartDate.full(), intern);
  DATE_INTERN2ISO(intern.full(), header.start_date);
  DATE_GER2INTERN(info.EndDate.full(), intern);
  DATE_INTERN2ISO(intern.full(), header.end_date);
}

int32_t ZRE_FEWSPI_FROMINFO(int32_t unit, std::string_view name, FEWSPI_HEADER& header, std::optional<bool> close,
                            std::optional<bool> is_sidecar_name) {
  BININFO info;
  const int32_t rc = BININFO_READ(unit, name, info, close, is_sidecar_name);
  if (rc < 0) return rc;
  fewspi_header_from_info(info, header);
  return FILE_RC_OK;
}

int32_t ZRE_WRITE_FEWSPI(int32_t unit, std::string_view name, bool check, bool append, FEWSPI_HEADER& header,
                         DATE_VALUE start, DATE_VALUE end) {
  header.start_date = DATE_R82ISO(start).full();
  header.end_date = DATE_R82ISO(end).full();
  Text512 file;
  bool begins = false;
  const int32_t open = export_open_document(unit, name, check, append, file, begins);
  if (open < 0) return open;
  export_state().line_buffer.clear();
  // The document head begins a new document; a series appended to one joins it.
  if (begins) {
    pi_line(0, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    std::string root = "<TimeSeries xmlns=\"";
    root.append(kPiNamespace).append("\" xmlns:xsi=\"").append(kXsiNamespace);
    root.append("\" xsi:schemaLocation=\"").append(kPiNamespace).append(" ").append(kPiSchemaLocation);
    root.append("\" version=\"1.2\">");
    pi_line(0, root);
    pi_line(4, "<timeZone>" + pi_zone(header.time_zone.full()) + "</timeZone>");
  }
  pi_line(4, "<series>");
  pi_line(8, "<header>");
  std::string missing;
  put_F(missing, header.missing, 10, 4);
  std::string step;
  if (header.time_step >= 0) put_I(step, header.time_step, 10);
  const std::string start_iso(header.start_date.full()), end_iso(header.end_date.full());
  const std::string type = pi_text(header.type.full()), location = pi_text(header.location_id.full()),
                    parameter = pi_text(header.parameter_id.full()), station = pi_text(header.station_name.full()),
                    stored_units = pi_text(header.units.full());
  // "?" is the header information's word for a unit not known.
  const std::string units = stored_units == "?" ? std::string() : stored_units;
  const std::string_view miss = export_trimmed(missing), multiplier = export_trimmed(step);
  // Each required field's texts are tested before its line is written; an
  // empty one ends the header there. The station name and the units are
  // optional in the schema: without a text their line is left out.
  // The element a required field writes and, for those the header
  // information gives, where its text comes from.
  std::string& missing_item = export_state().fews_missing_item;
  missing_item.clear();
  const std::string exchange = pi_text(header.exchange_id.full());
  const std::string from_exchange =
      exchange.empty() ? std::string(": the header information gives no ExchangeId")
                       : ": the header information's ExchangeId \"" + exchange + "\" is no location|parameter";
  auto field = [&missing_item](std::initializer_list<std::string_view> texts, const std::string& line,
                               std::string_view item) {
    for (std::string_view t : texts) {
      if (t.empty()) {
        missing_item = item;
        return false;
      }
    }
    pi_line(12, line);
    return true;
  };
  auto optional_field = [](std::string_view text, const std::string& line) {
    if (!text.empty()) pi_line(12, line);
    return true;
  };
  // A series without a time step (steps that differ) is nonequidistant.
  const std::string step_line = header.time_step == 0
                                    ? std::string("<timeStep unit=\"nonequidistant\"/>")
                                    : "<timeStep unit=\"second\" multiplier=\"" + std::string(multiplier) + "\"/>";
  const bool complete =
      field({type}, "<type>" + type + "</type>", "type") &&
      field({location}, "<locationId>" + location + "</locationId>", "locationId" + from_exchange) &&
      field({parameter}, "<parameterId>" + parameter + "</parameterId>", "parameterId" + from_exchange) &&
      field({multiplier}, step_line,
            "timeStep: the header information's TimeStepMin lies outside 0 to " + std::to_string(INT32_MAX / 60) +
                " minutes") &&
      field({iso_date(start_iso), iso_time(start_iso)}, quoted_date("startDate", start_iso), "startDate") &&
      field({iso_date(end_iso), iso_time(end_iso)}, quoted_date("endDate", end_iso), "endDate") &&
      field({miss}, "<missVal>" + std::string(miss) + "</missVal>", "missVal") &&
      optional_field(station, "<stationName>" + station + "</stationName>") &&
      optional_field(units, "<units>" + units + "</units>");
  // The events of this series carry its missing-value text.
  export_state().fews_missing_text = miss;
  const int32_t rc = complete ? FILE_RC_OK : EXPORT_RC_EMPTY_FIELD;
  if (rc == FILE_RC_OK) pi_line(8, "</header>");
  if (!export_drain(unit, true)) return EXPORT_RC_WRITE_FAILED;
  return rc;
}

int32_t ZRE_WRITE_FEWSEVENTS(int32_t unit, const ZRE_EXPORT_OPTS& options, int32_t first, int32_t last, int32_t n,
                             std::span<const double> RDATUM, std::span<const float> WERT) {
  const ExportRange r = export_range(first, last, n, RDATUM, WERT);
  const int32_t d = export_decimals(99);
  ExportState& st = export_state();
  std::string& b = st.line_buffer;
  b.clear();
  std::string value;
  value.reserve(32);
  for (int32_t i = r.lo; i <= r.hi; ++i) {
    const DateTextIso iso = DATE_R82ISO(RDATUM[i - 1]);
    b.append(8, ' ');
    b.append("<event date=\"");
    b.append(iso.full().substr(0, 10));
    b.append("\" time=\"");
    b.append(iso.full().substr(11, 8));
    b.append("\" value=\"");
    if (REAL_EQUAL(WERT[i - 1], MISSING_VALUE)) {
      b.append(st.fews_missing_text.view());
    } else {
      value.clear();
      put_F(value, WERT[i - 1], 20, d);
      b.append(export_trimmed(value));
    }
    b.append("\"/>\n");
    if (!export_drain(unit, false)) return EXPORT_RC_WRITE_FAILED;
  }
  pi_line(4, "</series>");
  if (options.finalize) pi_line(0, "</TimeSeries>");
  return export_drain(unit, true) ? last : EXPORT_RC_WRITE_FAILED;
}

int32_t export_conversion_write(std::string_view key, std::string_view name, int32_t first, int32_t& last,
                                int32_t unit, int32_t code, int32_t n, std::span<const double> RDATUM,
                                std::span<const float> WERT) {
  ZRE_EXPORT_OPTS options{};
  const int32_t count = std::min<int32_t>(n, static_cast<int32_t>(std::min(RDATUM.size(), WERT.size())));
  if (code == TS_FORMAT_FEWS && count >= 1) {
    FEWSPI_HEADER header;
    const std::string_view k = export_trimmed(key);
    const size_t cut = k.rfind('_');
    header.location_id = cut == std::string_view::npos || cut == 0 ? k : k.substr(0, cut);
    header.parameter_id = cut == std::string_view::npos || cut + 1 >= k.size() ? k : k.substr(cut + 1);
    header.type = "instantaneous";
    header.missing = MISSING_VALUE;
    // The step when every step is the same whole number of seconds.
    int64_t step = 0;
    for (int32_t i = 1; i < count; ++i) {
      const int64_t s = std::llround((RDATUM[static_cast<size_t>(i)] - RDATUM[static_cast<size_t>(i - 1)]) * 3600.0);
      if (i == 1) step = s;
      if (s != step || s <= 0) {
        step = 0;
        break;
      }
    }
    header.time_step = step <= INT32_MAX ? static_cast<int32_t>(step) : 0;
    const int32_t rc = ZRE_WRITE_FEWSPI(unit, name, true, false, header, RDATUM.front(),
                                        RDATUM[static_cast<size_t>(count - 1)]);
    if (rc < 0) return rc;
    options.finalize = true;
  }
  return ZRE_EXPORT_WRITE(options, false, first, last, unit, code, n, RDATUM, WERT);
}

}  // namespace qx
