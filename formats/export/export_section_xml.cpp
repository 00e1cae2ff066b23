#include "formats/export/export_section_xml.h"

#include <algorithm>
#include <string>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/html_table.h"
#include "core/missing_values.h"
#include "core/numeric.h"
#include "core/result_codes.h"
#include "core/settings_writer.h"
#include "formats/export/export_dispatch.h"
#include "formats/export/export_pi_xml.h"
#include "timeseries/bin_info.h"
#include "timeseries/date_text.h"
#include "timeseries/ts_constants.h"

namespace qx {

namespace {

// One value line: the variant number, a tab, the value in F20.d.
void section_value_line(std::string& b, int32_t number, float v, int32_t d) {
  put_I(b, number, number > 999 ? 0 : 3);
  b.push_back('\t');
  put_F(b, v, 20, d);
  b.push_back('\n');
}

// A sidecar's date text (DD.MM.YYYY HH:MM:SS) as a date.
DATE_VALUE sidecar_date(std::string_view german) {
  DateText17 intern;
  DATE_GER2INTERN(german, intern);
  return DATE_TEXT2R8(intern.full());
}

}  // namespace

int32_t ZRE_SECTION_FROMINFO(int32_t unit, std::string_view name, SECTION_HEADER& header, std::optional<bool> close,
                             std::optional<bool> is_sidecar_name) {
  BININFO info;
  const int32_t rc = BININFO_READ(unit, name, info, close, is_sidecar_name);
  if (rc < 0) return rc;
  header.name = info.ExchangeId.view();
  header.count = 2;
  return FILE_RC_OK;
}

int32_t ZRE_WRITE_SECTIONHEAD(int32_t unit, std::string_view name, bool check, bool append,
                              const SECTION_HEADER& header) {
  Text512 file;
  bool begins = false;
  const int32_t open = export_open_document(unit, name, check, append, file, begins);
  if (open < 0) return open;
  std::string& b = export_state().line_buffer;
  b.clear();
  if (begins) {
    b.append("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n");
    b.append("<variation_para>\n");
  }
  std::string section_name;
  for (char c : header.name.view())
    if (static_cast<unsigned char>(c) >= 32) section_name.push_back(c);
  b.append("<section name=\"");
  b.append(html_escape(export_trimmed(section_name)));
  b.append("\">\n");
  if (!export_drain(unit, true)) return EXPORT_RC_WRITE_FAILED;
  std::string count;
  put_I(count, header.count, 10);
  // The count line is a settings line; its failure shows in the value lines.
  INI_WRITE_KEY(unit, file.view(), "Values", export_trimmed(count));
  return FILE_RC_OK;
}

int32_t ZRE_WRITE_SECTIONVALUES(int32_t unit, const ZRE_EXPORT_OPTS& options, int32_t first, int32_t last, int32_t n,
                                std::span<const double> RDATUM, std::span<const float> WERT) {
  const int32_t d = export_decimals(99);
  std::string& b = export_state().line_buffer;
  b.clear();
  int32_t result = last;
  if (n < 1) {
    section_value_line(b, -1, MISSING_VALUE, d);
    result = 1;
  } else {
    const ExportRange r = export_range(first, last, n, RDATUM, WERT);
    int32_t counter = 0;
    for (int32_t i = r.lo; i <= r.hi; ++i) {
      counter = options.multi_variant ? counter + 1 : 1;
      const float v = WERT[i - 1];
      section_value_line(b, REAL_EQUAL(v, MISSING_VALUE) ? -1 : counter, v, d);
      if (!export_drain(unit, false)) return EXPORT_RC_WRITE_FAILED;
    }
  }
  b.append("</section>\n");
  if (options.finalize) b.append("</variation_para>\n");
  return export_drain(unit, true) ? result : EXPORT_RC_WRITE_FAILED;
}

int32_t ZRE_WRITE_EXPORTHEAD(int32_t first, int32_t last, int32_t code, int32_t unit, int32_t info_unit,
                             std::string_view name, std::string_view info_name, bool check, bool append, int32_t n,
                             std::span<const double> RDATUM) {
  if (code != TS_FORMAT_FEWS && code != TS_FORMAT_QUELIXVAR) return EXPORT_RC_NO_HEAD;
  BININFO info;
  const int32_t rc = BININFO_READ(info_unit, info_name, info);
  if (rc < 0) return rc;
  if (code == TS_FORMAT_QUELIXVAR) {
    SECTION_HEADER header;
    header.name = info.ExchangeId.view();
    header.count = last - first + 1;
    return ZRE_WRITE_SECTIONHEAD(unit, name, check, append, header);
  }
  FEWSPI_HEADER header;
  fewspi_header_from_info(info, header);
  // The dates of the first and last value; the sidecar's where the arrays
  // hold none.
  const int32_t size = static_cast<int32_t>(std::min<int64_t>(n, static_cast<int64_t>(RDATUM.size())));
  DATE_VALUE start = sidecar_date(info.StartDate.full()), end = sidecar_date(info.EndDate.full());
  if (size >= 1) {
    start = RDATUM[std::clamp(first, 1, size) - 1];
    end = RDATUM[std::clamp(last, 1, size) - 1];
  }
  return ZRE_WRITE_FEWSPI(unit, name, check, append, header, start, end);
}

}  // namespace qx
