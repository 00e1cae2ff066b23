#include "formats/import/mr_import.h"

#include <array>
#include <cmath>
#include <string>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/numeric.h"
#include "core/result_codes.h"
#include "core/unit_table.h"
#include "formats/import/hmz_import.h"
#include "formats/import/import_fields.h"
#include "formats/import/import_module.h"
#include "timeseries/bin_file.h"

namespace qx {

namespace {

bool mr_blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// The first item of the next line that holds one (a free-form read passes
// over empty lines): 1, or -106 at the end of the file. `counted` grows by
// the line read.
int32_t mr_next_item(int32_t unit, std::string_view& item, int32_t& counted) {
  std::string_view line;
  for (;;) {
    if (!unit_read_line_view(unit, line)) return -106;
    if (mr_blank(line)) continue;
    ++counted;
    item = first_item(line);
    return 1;
  }
}

// The first MR line checked and stepped back: 0, -106 or -107.
int32_t mr_check_first(int32_t unit, MRHEADER& h) {
  std::string_view item;
  int32_t counted = 0;
  if (mr_next_item(unit, item, counted) < 0) return -106;
  if (!item.starts_with("MR")) return -107;
  h.station = item.substr(2, 5);
  h.unit = "mm";
  unit_backspace(unit);
  return 0;
}

// One MR line read with its layout.
struct MrLine {
  std::string_view date;           // columns 8-19
  std::array<float, 60> reading{};
  std::array<bool, 60> has_data{};
};

bool mr_parse(std::string_view line, MrLine& out) {
  if (field_at(line, 1, 2) != "MR") return false;
  out.date = field_at(line, 8, 12);
  for (size_t g = 0; g < 6; ++g) {
    const size_t col = 20 + 81 * g;
    int32_t digit = 0;
    if (import_read_short_I(field_at(line, col + 80, 1), digit) != EDIT_OK) return false;
    for (size_t k = 0; k < 10; ++k) {
      int32_t inwi = 0, intr = 0, ijn = 0;
      if (import_read_short_I(field_at(line, col + 3 * k, 3), inwi) != EDIT_OK ||
          import_read_short_I(field_at(line, col + 30 + 4 * k, 4), intr) != EDIT_OK ||
          import_read_short_I(field_at(line, col + 70 + k, 1), ijn) != EDIT_OK)
        return false;
      const size_t i = 10 * g + k;
      const float hundredths = static_cast<float>(intr) * 0.01f;
      out.reading[i] = hundredths > 0.0f ? hundredths : static_cast<float>(inwi) * 0.1f;
      out.has_data[i] = ijn == 1;
    }
  }
  return true;
}

// The date of the line's hour at minute t (60 is 00 of the next hour).
DATE_VALUE mr_date_at(const FixedText<17>& line_date, int32_t t) {
  char text[17];
  const std::string_view d = line_date.full();
  for (size_t i = 0; i < 17; ++i) text[i] = d[i];
  text[12] = static_cast<char>('0' + t / 10);
  text[13] = static_cast<char>('0' + t % 10);
  return DATE_TEXT2R8(std::string_view(text, 17));
}

// The running values of the reader between calls.
struct MrRunning {
  MRHEADER header;              // the header record
  float run_value = 0.0f;       // the reading of the open run
  float run_sum = 0.0f;         // the sum of the open run, carried over lines and calls
  int32_t minute_index = 0;     // the entry being handled, 61 after a complete line
  bool ready = false;           // a value waits to be written
  bool first_line = false;      // the line is the call's first
  int32_t count_at_start = 0;   // the count when the call began
  FixedText<17> line_date;      // YYYYMMDD HH:MM:00 of the last line read
  FixedText<12> date_field;     // its columns 8-19, for the entry of a refused date
  bool search_done = false;     // the header search found its line
  int32_t search_count = 0;     // and its result
};

// One line's writing of the ready values.
struct MrWriter {
  ImportCall& c;
  MrRunning& run;
  DATE_VALUE ready_date = 0.0;
  float ready_value = 0.0f;

  void emit(int32_t t, float x) {
    run.ready = true;
    ready_date = mr_date_at(run.line_date, t);
    ready_value = x;
  }
  // Writes the ready value; false when its date is refused.
  bool write() {
    run.ready = false;
    TIMPORT_STATE& s = c.state;
    const DATE_VALUE date = ready_date;
    const bool in_range = !((s.range_start > 0.0 && date < s.range_start) || (s.range_end > 0.0 && date > s.range_end));
    if (!in_range) return true;
    if (s.count + 1 >= 2 && s.count + 1 > run.count_at_start && date <= s.last_date) {
      std::string text = "Datum nicht aufsteigend [ABBRUCH]! Zeile:";
      text += run.date_field.view();
      LOG_WRITE(text, LOG_KIND_ERROR());
      return false;
    }
    ++s.count;
    TIMPORT_WRITE_IN_RANGE(s.range_start, s.range_end, c.target_unit, s.count, date, ready_value);
    s.last_date = date;
    return true;
  }
  // The closing value at the end of the file or after a format error: the
  // open run's sum at the minute after the last one handled, else 0.0 at 00
  // of the hour after the last line.
  void close() {
    if (run.line_date.view().empty()) return;
    if (run.run_sum > 0.0f) {
      emit(run.minute_index - 1, run.run_sum);
      run.run_sum = 0.0f;
      run.run_value = 0.0f;
    }
    // Minute 59 plus one minute, taken as minute 60 so that the date is
    // exactly the next hour's.
    if (!run.ready) emit(60, 0.0f);
    write();
  }
};

}  // namespace

const ImportRunning kMrRunning = running_of<MrRunning>;

int32_t TIMPORT_MR_HEADER(int32_t unit, int32_t mode, int32_t lines, MRHEADER& h, std::optional<bool> close,
                          std::optional<std::string_view> file) {
  MrRunning& run = *static_cast<MrRunning*>(import_state().running.get(kMrRunning));
  int32_t r = 0;
  if (file) {
    r = FILE_OPEN_TEXT_ONCE(unit, bin_clean_name(*file), 1);
    run.search_done = false;
  }
  if (r >= 0) {
    std::string_view skipped;
    if (mode == 1) {
      unit_rewind(unit);
      for (int32_t i = 0; i < lines && r >= 0; ++i)
        if (!unit_read_line_view(unit, skipped)) r = -106;
    } else if (mode != 2) {
      unit_rewind(unit);
    }
  }
  if (r >= 0) {
    int32_t counted = lines;
    h.heading = "";
    h.unit = "";
    h.station = "";
    h.missing = -999.0f;
    if (h.search != 1) {
      h.station_key = "";
      r = mr_check_first(unit, h);
    } else if (run.search_done) {
      unit_backspace(unit);
      r = run.search_count;
    } else {
      for (;;) {
        std::string_view item;
        if (mr_next_item(unit, item, counted) < 0) {
          r = -106;
          break;
        }
        if (!item.starts_with("MR")) {
          r = -107;
          break;
        }
        h.station = item.substr(2, 5);
        if (h.station_key.view() == h.station.view()) {
          h.unit = "mm";
          unit_backspace(unit);
          run.search_done = true;
          run.search_count = counted - 1;
          r = counted - 1;
          break;
        }
      }
    }
  }
  if (file && close.value_or(false)) FILE_CLOSE(unit);
  return r;
}

int32_t import_mr_header(void* running, int32_t unit, std::string_view source) {
  return TIMPORT_MR_HEADER(unit, 0, 0, static_cast<MrRunning*>(running)->header, true, source);
}

int32_t TIMPORT_MR_BEGIN(ImportCall& c, void* running) {
  if (c.header_lines == 0) {
    unit_rewind(c.source_unit);
    MRHEADER check;
    const int32_t r = mr_check_first(c.source_unit, check);
    if (r < 0) return r;
  }
  MrRunning& run = *static_cast<MrRunning*>(running);
  run.run_sum = 0.0f;
  run.minute_index = 0;
  run.ready = false;
  run.line_date = "";
  run.date_field = "";
  return 0;
}

namespace {

// What every call starts with, at its first line or at the end of the
// source: no open reading, and the call's count.
void mr_call_start(ImportCall& c, MrRunning& run) {
  if (c.lines != 1) return;
  run.run_value = 0.0f;
  run.first_line = true;
  run.count_at_start = c.state.count;
}

}  // namespace

ImportKind TIMPORT_MR_LINE(std::string_view line, ImportRecord& record) {
  ImportCall& c = record.call;
  MrRunning& run = record.run<MrRunning>();
  mr_call_start(c, run);
  MrWriter w{c, run};
  MrLine m;
  const bool parsed = mr_parse(line, m);
  DATE_VALUE hour = DATE_ERROR_VALUE;
  if (parsed) {
    // YYYYMMDD HH:00:00 from the date field.
    const std::string_view d = m.date;
    char text[17] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ':', '0', '0', ':', '0', '0'};
    for (size_t i = 0; i < 8 && i < d.size(); ++i) text[i] = d[i];
    for (size_t i = 0; i < 2 && 8 + i < d.size(); ++i) text[9 + i] = d[8 + i];
    hour = DATE_TEXT2R8(std::string_view(text, 17));
    if (hour != DATE_ERROR_VALUE) run.line_date = std::string_view(text, 17);
  }
  if (hour == DATE_ERROR_VALUE) {
    // The entry with the line read again; then the open run is closed.
    const int32_t r = c.abort("Formatfehler in Zeile: ", -107, std::string::npos);
    if (c.state.finished == 1) w.close();
    return record.fail(r);
  }
  run.date_field = m.date;
  run.ready = false;
  for (int32_t i = 1; i <= 60; ++i) {
    run.minute_index = i;
    run.ready = false;
    const size_t e = static_cast<size_t>(i - 1);
    const float r = m.reading[e];
    if (m.has_data[e] && r > 0.0f) {
      if (std::fabs(run.run_value) <= 1e-15f) {
        // A run starts: the sum of a run left open by the call before, 0.0
        // when none is.
        w.emit(i - 1, run.run_sum);
        run.run_value = r;
        run.run_sum = r;
      } else if (REAL_EQUAL(r, run.run_value)) {
        run.run_sum += r;
      } else {
        w.emit(i - 1, run.run_sum);
        run.run_value = r;
        run.run_sum = r;
      }
    } else {
      if (run.run_sum > 0.0f) w.emit(i - 1, run.run_sum);
      run.run_sum = 0.0f;
      run.run_value = 0.0f;
    }
    if (run.first_line && i == 1 && !run.ready) w.emit(0, 0.0f);
    if (run.ready && !w.write()) break;
    if (i == 60) run.minute_index = 61;
  }
  run.first_line = false;
  return ImportKind::skip;
}

int32_t TIMPORT_MR_END(ImportCall& c, void* running) {
  MrRunning& run = *static_cast<MrRunning*>(running);
  mr_call_start(c, run);
  MrWriter{c, run}.close();
  return 0;
}

}  // namespace qx
