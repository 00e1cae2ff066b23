/*
 * Carries out an import as the format's row describes it. TIMPORT_DRIVER prepares the files on the
 * first call and then builds an ImportCall, which goes either to read_format with the row's line
 * parser or to the row's own reader. On the line path a line comes from next_line, passes the
 * comment test and the parser, and a value found goes through put, which checks order and period
 * before write_record. TIMPORT_STATE carries the count and last date from block to block, and the
 * slot in import_state() keeps the reader's own values. A negative result ends the import.
 */
#include "formats/import/import_driver.h"

#include <string>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/unit_table.h"
#include "formats/import/import_formats.h"
#include "formats/import/import_module.h"
#include "timeseries/bin_file.h"

namespace qx {

// --- The frame of a line reader -------------------------------------------------

namespace {

bool read_source_line(const ImportCall& c, std::string_view& line) {
  return c.read_line != nullptr ? c.read_line(c.source_unit, line) : unit_read_line_view(c.source_unit, line);
}

}  // namespace

ImportLine ImportCall::next_line(std::string_view& line) {
  ++lines;
  // With a block size of 10000 a call reads 9999 lines; the 10000th request stops before reading,
  // so that line is the first of the next call.
  if (lines >= block_size) return ImportLine::block_full;
  if (!read_source_line(*this, line)) return ImportLine::end;
  return ImportLine::line;
}

// The line counter is not lowered, so a line read again by next_line counts twice against the
// block.
void ImportCall::step_back() { unit_backspace(source_unit); }

bool ImportCall::read_more(std::string_view& line) { return read_source_line(*this, line); }

bool ImportCall::write_value(DATE_VALUE date, float value) {
  ++state.count;
  return write_record(date, value);
}

bool ImportCall::write_record(DATE_VALUE date, float value) {
  state.last_date = date;
  return write_at(state.count, date, value);
}

bool ImportCall::write_at(int32_t record, DATE_VALUE date, float value) {
  written = date;
  any_written = true;
  return BIN_WRITEREC(target_unit, record, date, value);
}

int32_t ImportCall::format_error(std::string_view message, std::string_view line) {
  std::string text(message);
  text += line;
  if (text.size() > 200) text.resize(200);
  LOG_WRITE(Text512(text).view(), LOG_KIND_ERROR());
  state.finished = 1;
  return -107;
}

void ImportCall::log_line(std::string_view message, std::string_view line, std::string_view kind, size_t cut) {
  std::string text(message);
  text += line;
  if (text.size() > cut) text.resize(cut);
  LOG_WRITE(trim_right_blanks(text), kind);
}

int32_t ImportCall::abort(std::string_view message, int32_t code, size_t cut, size_t again_cut) {
  // The caller's view may already be cut, so the line is read again from the source. This goes
  // past next_line and does not count against the block. When the reading fails, finished is left
  // to TIMPORT_DRIVER, which sets it for the negative code returned.
  step_back();
  std::string_view again;
  if (!read_source_line(*this, again)) return code;
  if (again.size() > again_cut) again = again.substr(0, again_cut);
  log_line(message, again, LOG_KIND_ERROR(), cut);
  state.finished = 1;
  return code;
}

// --- The slot of the running values ----------------------------------------------

ImportSlot& ImportSlot::operator=(ImportSlot&& other) noexcept {
  // A slot moved to itself must keep its values. Otherwise the old ones are dropped and the other
  // slot is emptied, so that one slot alone destroys the object. The move constructor comes here
  // with at_ still null.
  if (this != &other) {
    release();
    kind_ = std::exchange(other.kind_, nullptr);
    at_ = std::exchange(other.at_, nullptr);
  }
  return *this;
}

void ImportSlot::release() {
  if (at_ == nullptr) return;
  kind_->drop(at_);
  ::operator delete(at_, std::align_val_t(kind_->align));
  kind_ = nullptr;
  at_ = nullptr;
}

void* ImportSlot::get(const ImportRunning& kind) {
  // Kinds are told apart by the address of their record, so a copy of it with equal members counts
  // as another kind and replaces the values. Pointers from an earlier get are invalid after such a
  // change.
  if (kind_ == &kind) return at_;
  release();
  at_ = ::operator new(kind.size, std::align_val_t(kind.align));
  kind.make(at_);
  kind_ = &kind;
  return at_;
}

// --- The value of a line -----------------------------------------------------------

namespace {

bool out_of_range(const TIMPORT_STATE& s, DATE_VALUE date) {
  return (s.range_start > 0.0 && date < s.range_start) || (s.range_end > 0.0 && date > s.range_end);
}

}  // namespace

ImportKind ImportRecord::put(DATE_VALUE at, float v, std::string_view line) {
  TIMPORT_STATE& s = call.state;
  const ImportLines& rule = row.lines;
  // After a value at 10:00, one at 10:00 or 09:55 falls under the rule. The comparison is with the
  // last value written, as a value outside the period leaves last_date alone; the first value has
  // nothing to compare with.
  if (rule.order != ImportOrder::parser && s.count > 0 && at <= s.last_date) {
    const std::string_view seen = shown.empty() ? line : shown;
    switch (rule.order) {
      case ImportOrder::parser:
      case ImportOrder::skip:
        return ImportKind::skip;
      case ImportOrder::log_skip:
        ImportCall::log_line(rule.order_text, trim_right_blanks(seen), LOG_KIND_ERROR(), rule.entry_cut);
        return ImportKind::skip;
      case ImportOrder::by_switch:
        if (!call.error_equal_date) {
          ImportCall::log_line(rule.warning_text, trim_right_blanks(seen), LOG_KIND_WARNING(), rule.entry_cut);
          return ImportKind::skip;
        }
        [[fallthrough]];
      case ImportOrder::abort:
        return fail(call.abort(rule.order_text, -120, rule.entry_cut, rule.again_cut));
    }
  }
  if (row.applies_range && out_of_range(s, at)) return ImportKind::skip;
  ++s.count;
  call.write_record(at, v);
  // The result is skip after writing too: nothing is left for the caller to do, so it needs to
  // look for fail alone.
  return ImportKind::skip;
}

namespace {

// The lines of one call through the format's parser: the count, or the
// negative code that ends the import.
int32_t read_lines(const ImportFormatRow& row, ImportCall& c, void* running) {
  TIMPORT_STATE& s = c.state;
  ImportRecord record{.call = c, .row = row, .running = running};
  std::string_view line;
  bool at_end = false;
  for (;;) {
    const ImportLine got = c.next_line(line);
    // finished stays 0 here, so the import goes on with another call and the end hook waits.
    if (got == ImportLine::block_full) break;
    if (got == ImportLine::end) {
      s.finished = 1;
      at_end = true;
      break;
    }
    if (line.size() > row.lines.cut) line = line.substr(0, row.lines.cut);
    if (row.lines.comment != nullptr && row.lines.comment(line)) continue;
    // One record serves all lines of the call; a view left in shown would belong to an earlier
    // line.
    record.shown = {};
    const ImportKind kind = row.parse(line, record);
    if (kind == ImportKind::skip) continue;
    if (kind == ImportKind::fail) return record.code;
    if (kind == ImportKind::finished) {
      s.finished = 1;
      at_end = true;
      break;
    }
    if (record.put(record.date, record.value, line) == ImportKind::fail) return record.code;
  }
  import_log_unread_values(c.unread);
  if (at_end && row.end != nullptr) {
    const int32_t r = row.end(c, running);
    if (r < 0) return r;
  }
  return s.count;
}

// One call of a line format: the running values, the first call's start and
// hook, the lines.
int32_t read_format(const ImportFormatRow& row, ImportCall& c) {
  TIMPORT_STATE& s = c.state;
  void* running = c.running;
  s.finished = 0;
  // Count and last date restart with the import, not with the block: 9000 values in the first call
  // and 500 in the second make the second return 9500.
  if (c.first_call) {
    s.count = 0;
    s.last_date = 0.0;
    if (row.begin != nullptr) {
      const int32_t r = row.begin(c, running);
      if (r < 0) return r;
    }
  }
  return read_lines(row, c, running);
}

// What the first call does for a code without a format: the source read as
// text, the target opened and the header lines skipped.
constexpr ImportFormatRow kNone = {.code = 0, .applies_range = false};

// The first call's preparation: 1, or the negative code that ends the import.
int32_t prepare(int32_t& header_lines, int32_t source_unit, const std::string& source, int32_t format_code,
                int32_t target_unit, const std::string& target) {
  ImportState& st = import_state();
  // A header reader's negative code arrives as the line count and ends the import before any file
  // is touched.
  if (header_lines < 0) return header_lines;
  FILE_DELETE(target);
  LOG_WRITE(Text512("SourceFile: " + source).view());
  LOG_WRITE(Text512("TargetFile: " + target).view());
  if (st.object_flag) {
    LOG_WRITE(Text512("Import-Object: " + st.import_object.str()).view());
  } else {
    LOG_WRITE("No Import-Object specified: Reading all values");
  }
  const ImportFormatRow* found = import_format_row(format_code);
  const ImportFormatRow& row = found != nullptr ? *found : kNone;
  if (row.source == ImportSource::text) {
    const int32_t r = FILE_OPEN_TEXT(source_unit, source, 1);
    if (r != 1) return r < 0 ? r : -101;
  } else if (row.source == ImportSource::binary) {
    const int32_t r = FILE_OPEN_BINARY(source_unit, source, 1);
    if (r != 1) return r < 0 ? r : -101;
  }
  if (row.opens_target) {
    const int32_t r = FILE_OPEN_BINARY(target_unit, target, 2);
    if (r != 1) return r < 0 ? r : -101;
  }
  const int32_t n = header_lines;
  switch (row.skip) {
    case ImportSkip::none:
      break;
    case ImportSkip::reset_count:
      st.driver_header_count = 0;
      break;
    case ImportSkip::records:
      for (int32_t i = 1; i <= n; ++i) {
        DATE_VALUE d = 0.0;
        int32_t error = 0;
        BIN_READREC(source_unit, i, d, error);
        if (error != 0) return -107;
      }
      break;
    case ImportSkip::free_items:
    case ImportSkip::lines:
      for (int32_t i = 1; i <= n; ++i) {
        std::string_view line;
        // A source shorter than its header ends with -107. For free_items, taking back i leaves
        // blank lines uncounted: with n = 2 a line of text, a blank one and another line of text
        // are all three passed.
        if (!unit_read_line_view(source_unit, line)) return -107;
        // A free-form read of one item passes over lines that hold nothing.
        if (row.skip == ImportSkip::free_items && line.find_first_not_of(' ') == std::string_view::npos) --i;
      }
      break;
  }
  return 1;
}

}  // namespace

int32_t TIMPORT_DRIVER(bool& first_call, int32_t& header_lines, int32_t block_size,
                       std::array<int32_t, 6>& date_parts, int32_t source_unit, std::string_view source_path,
                       int32_t format_code, int32_t target_unit, std::string_view target_path, bool option,
                       TIMPORT_STATE& state) {
  ImportState& st = import_state();
  const std::string source = bin_clean_name(source_path);
  const std::string target = bin_clean_name(target_path);
  st.source_path = source;
  st.target_path = target;
  int32_t r = 1;
  if (first_call) r = prepare(header_lines, source_unit, source, format_code, target_unit, target);
  if (r == 1) {
    const ImportFormatRow* row = import_format_row(format_code);
    if (row == nullptr || (row->reader == nullptr && row->parse == nullptr)) {
      r = -107;
    } else if (row->whole_file && !st.object_flag) {
      r = -107;
    } else {
      const bool driver_count = row->skip == ImportSkip::reset_count;
      // The members are filled by position, so this list must follow their order in ImportCall.
      // The two paths are views of the local strings and last as long as this call.
      ImportCall call{first_call,  driver_count ? st.driver_header_count : header_lines,
                      block_size,  date_parts,
                      source_unit, source,
                      format_code, target_unit,
                      target,      option,
                      state,       st.object_flag ? st.import_object.view() : std::string_view(),
                      st.error_equal_date != 0};
      call.running = import_running(*row);
      call.read_line = row->lines.read;
      r = row->parse != nullptr ? read_format(*row, call) : row->reader(call);
      // One call is the whole import here, so the caller must not repeat it.
      if (row->whole_file) state.finished = 1;
      if (call.any_written) {
        // Without a written record date_parts keeps the earlier date. The parameter hides the
        // function of the same name, hence qx::.
        const DateParts p = qx::date_parts(call.written);
        date_parts = {p.year, p.month, p.day, p.hour, p.minute, p.second};
      }
    }
  }
  first_call = false;
  if (state.finished == 1 && r > 0) {
    LOG_WRITE(Text512("Import successful: " + source).view());
    std::string text = "Values read: ";
    put_I(text, r, 15);
    LOG_WRITE(text);
  }
  if (r < 0) {
    // Without this the caller's loop, which looks at finished alone, would call again after an
    // error.
    state.finished = 1;
    LOG_WRITE(Text512("Import abgebrochen: " + source).view());
    std::string text = "mit Fehlernummer: ";
    put_I(text, r, 10);
    LOG_WRITE(text);
  }
  return r;
}

void* import_running(const ImportFormatRow& row) {
  return row.running != nullptr ? import_state().running.get(*row.running) : nullptr;
}

void TIMPORT_SETFILE(std::string_view name) {
  ImportState& st = import_state();
  st.import_object = name;
  // prepare and TIMPORT_DRIVER test the flag, not the text, so both are set together here.
  st.object_flag = !st.import_object.view().empty();
  if (st.object_flag) {
    const std::string_view v = st.import_object.view();
    st.import_object = v.substr(v.find_first_not_of(' '));
  }
}

// Any value but 0 switches it on; put looks at it for formats whose order is by_switch.
void TIMPORT_SET_ERROREQUALDATE(int32_t on) { import_state().error_equal_date = on; }

Text512 TIMPORT_CSV_MESSAGE() { return import_state().csv_message; }

}  // namespace qx
