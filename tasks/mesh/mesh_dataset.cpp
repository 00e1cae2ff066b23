#include "tasks/mesh/mesh_dataset.h"

#include <cmath>
#include <new>
#include <stdexcept>

#include "core/edit_descriptor.h"
#include "core/fixed_text.h"
#include "core/result_codes.h"
#include "core/unit_lines.h"
#include "core/unit_table.h"
#include "tasks/mesh/mesh_module.h"

namespace qx {

namespace {

constexpr size_t kDsWriteChunk = 1 << 16;

std::string ds_header_msg(std::string_view ordinal, std::string_view file, int32_t step) {
  return "Fehler beim Lesen der " + std::string(ordinal) + " Headerzeile in Datei \"" +
         std::string(trim_right_blanks(file)) + "\" bei Zeitschritt " + sms_int(step, 7) + " {TSMS_READ_HEADER}!";
}

std::string ds_values_msg(float time) {
  std::string m = "Fehler beim Lesen der Werte bei Zeitschritt ";
  put_F(m, time, 10, 1);
  m += " {TSMS_READ_VALUES}!";
  return m;
}

}  // namespace

int32_t sms_read_word(int32_t unit, std::string& word) {
  UnitLines lines(unit);
  ListReader r(lines);
  return r.read(word);
}

int32_t sms_read_word_int(int32_t unit, int32_t& value) {
  UnitLines lines(unit);
  ListReader r(lines);
  std::string word;
  return r.read_all(word, value);
}

int32_t sms_read_word_real(int32_t unit, float& value) {
  UnitLines lines(unit);
  ListReader r(lines);
  std::string word;
  return r.read_all(word, value);
}

int32_t sms_skip_line(int32_t unit) {
  std::string_view line;
  return unit_read_line_view(unit, line) ? EDIT_OK : EDIT_END_OF_INPUT;
}

int32_t sms_read_reals(int32_t unit, double* values, int k) {
  UnitLines lines(unit);
  ValueScanner scanner(lines);
  return scanner.read_record(std::span<double>(values, static_cast<size_t>(k)));
}

bool sms_nodes_fit(int32_t unit, int32_t datatype, int64_t n) {
  if (n <= 0) return true;
  const int64_t per_node = datatype == SMS_TYPE_VECTOR ? 4 : 2;
  const int64_t size = unit_file_size(unit);
  return size >= 0 && n <= size / per_node;
}

bool TSMS_READ_HEADER(int32_t unit, std::string_view file, int32_t step, int32_t& datatype, float& time,
                      int32_t& nodes, bool& end_of_data) {
  datatype = SMS_TYPE_NONE;
  time = 0.0f;
  nodes = 0;
  end_of_data = false;
  std::string word;
  int32_t rc = sms_read_word(unit, word);
  if (rc == EDIT_END_OF_INPUT) {
    end_of_data = true;
    return true;
  }
  if (rc != EDIT_OK) {
    sms_error(ds_header_msg("ersten", file, step));
    return false;
  }
  if (word == "VECTOR") {
    datatype = SMS_TYPE_VECTOR;
  } else if (word == "SCALAR") {
    datatype = SMS_TYPE_SCALAR;
  } else {
    sms_error("Falscher Datentyp in erster Headerzeile in Datei \"" + std::string(trim_right_blanks(file)) +
              "\" bei Zeitschritt " + sms_int(step, 7) + " {TSMS_READ_HEADER}!");
    return false;
  }
  rc = sms_read_word_int(unit, nodes);
  if (rc != EDIT_OK || nodes < 0) {
    sms_error(ds_header_msg("zweiten", file, step));
    return false;
  }
  if (sms_skip_line(unit) != EDIT_OK || sms_read_word_real(unit, time) != EDIT_OK) {
    sms_error(ds_header_msg("dritten", file, step));
    return false;
  }
  // A count that the rest of the file cannot hold never sizes an array.
  if (!sms_nodes_fit(unit, datatype, nodes)) {
    sms_error(ds_values_msg(time));
    return false;
  }
  return true;
}

bool TSMS_READ_VALUES(int32_t unit, int32_t datatype, float time, int32_t n, std::span<double> values) {
  if (n < 1) return true;
  if (datatype != SMS_TYPE_VECTOR && datatype != SMS_TYPE_SCALAR) return true;
  const int k = datatype == SMS_TYPE_VECTOR ? 2 : 1;
  const size_t count = static_cast<size_t>(n) < values.size() ? static_cast<size_t>(n) : values.size();
  double xy[2] = {0.0, 0.0};
  for (size_t i = 0; i < count; ++i) {
    if (sms_read_reals(unit, xy, k) != EDIT_OK) {
      sms_error(ds_values_msg(time));
      return false;
    }
    values[i] = k == 2 ? std::sqrt(xy[0] * xy[0] + xy[1] * xy[1]) : xy[0];
  }
  return true;
}

void sms_put_header(std::string& out, bool free_form, double time, int32_t nodes) {
  out += free_form ? " SCALAR\nND" : "SCALAR\nND";
  put_I(out, nodes, 7);
  out += free_form ? "\n ST  0\nTS" : "\nST  0\nTS";
  put_F(out, time, 13, 2);
  out += '\n';
}

bool sms_write_header(int32_t unit, bool free_form, double time, int32_t nodes) {
  std::string text;
  sms_put_header(text, free_form, time, nodes);
  return unit_write_text(unit, text) == UnitError::None;
}

bool TSMS_WRITE_HEADER(int32_t unit, std::string_view file, float time, int32_t nodes) {
  if (sms_write_header(unit, false, time, nodes)) return true;
  sms_error("Fehler beim Schreiben des Headers in Datei \"" + std::string(trim_right_blanks(file)) +
            "{TSMS_WRITE_HEADER}!");
  return false;
}

bool SmsLineWriter::end_line() {
  buf_ += '\n';
  return buf_.size() < kDsWriteChunk || flush();
}

bool SmsLineWriter::put(std::string_view lines) {
  buf_ += lines;
  return buf_.size() < kDsWriteChunk || flush();
}

bool SmsLineWriter::flush() {
  if (!buf_.empty()) {
    ok_ = ok_ && unit_write_text(unit_, buf_) == UnitError::None;
    buf_.clear();
  }
  return ok_;
}

bool TSMS_WRITE_VALUES(int32_t unit, std::string_view file, int32_t n, std::span<const double> values) {
  SmsLineWriter out(unit);
  bool ok = true;
  const size_t count = n < 1 ? 0 : static_cast<size_t>(n) < values.size() ? static_cast<size_t>(n) : values.size();
  for (size_t i = 0; ok && i < count; ++i) {
    put_F(out.line(), values[i], 10, 4);
    ok = out.end_line();
  }
  if (ok && out.flush()) return true;
  sms_error("Fehler beim Schreiben der Werte in Datei \"" + std::string(trim_right_blanks(file)) +
            "{TSMS_WRITE_VALUES}!");
  return false;
}

bool TSMS_ALLOCATE_R8(int32_t n, double initial, std::vector<double>& values) {
  values = {};
  try {
    values.assign(static_cast<size_t>(n > 0 ? n : 0), initial);
  } catch (const std::bad_alloc&) {
    sms_error("Fehler beim Allokieren der Werte \"\" {TSMS_ALLOCATE_R8}!");
    return false;
  }
  return true;
}

bool TSMS_ALLOCATE_R4(int32_t n, float initial, std::vector<float>& values) {
  values = {};
  try {
    values.assign(static_cast<size_t>(n > 0 ? n : 0), initial);
  } catch (const std::bad_alloc&) {
    sms_error("Fehler beim Allokieren der Werte \"\" {TSMS_ALLOCATE_R4}!");
    return false;
  }
  return true;
}

namespace {

bool ds_open_keywords(int32_t unit, std::string_view name, std::string_view action, std::string_view status) {
  if (unit_connect_keywords(unit, name, status, action, "SEQUENTIAL", "", "REWIND") != UnitError::None) return false;
  mesh_opened(unit);
  // Writing starts at once, so that a file that receives no line is empty.
  if (trim_right_blanks(action) == "WRITE" && unit_write_text(unit, "") != UnitError::None) {
    mesh_close(unit);
    return false;
  }
  return true;
}

}  // namespace

std::string sms_open_msg(std::string_view file) {
  return sms_text("Fehler beim Öffnen der Datei \"") + std::string(trim_right_blanks(file)) + "\" {TSMS_READ_HEADER}!";
}

std::string sms_range_msg(std::string_view file, int32_t step, int64_t node, std::string_view mark) {
  return "Wert an Knoten " + sms_int(node) + " in Datei \"" + std::string(trim_right_blanks(file)) +
         "\" bei Zeitschritt " + sms_int(step, 7) + " liegt ausserhalb des Zahlenbereichs {" + std::string(mark) + "}!";
}

bool sms_open_text(int32_t unit, std::string_view file, bool write) {
  const std::string name(trim_right_blanks(file));
  return write ? ds_open_keywords(unit, name, "WRITE", "UNKNOWN") : ds_open_keywords(unit, name, "READ", "OLD");
}

bool TSMS_OPEN_FILE(int32_t unit, std::string_view file, std::string_view action, std::string_view status) {
  const std::string name(trim_right_blanks(file));
  if (ds_open_keywords(unit, name, action, status)) return true;
  sms_error(sms_open_msg(name));
  return false;
}

}  // namespace qx
