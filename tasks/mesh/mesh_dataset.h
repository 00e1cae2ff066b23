// The ASCII dataset of a two-dimensional mesh model: per time step a block of
// four header lines and the node values.
//
//   SCALAR | VECTOR     the type (first item, exact upper case)
//   ND n                any word and the node count
//   ST  0               skipped whole
//   TS t                any word and the step's time (single precision)
//   n value lines       one number per node, or x and y for a VECTOR
//
// Every line is read in free form: a read starts on the next line, takes its
// items over as many lines as it needs (blank lines passed over), and what is
// left on its last line is ignored. The header reader and the values reader
// below are those of SMS_IMPULS; SMS_MAX and SMS_ZREREAD read the same layout
// with the item readers of this file and messages of their own.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

// The next step's header. At the end of the file before the type line: true
// with the end-of-data flag and every output 0. False after the ERROR entry.
bool TSMS_READ_HEADER(int32_t unit, std::string_view file, int32_t step, int32_t& datatype, float& time,
                      int32_t& nodes, bool& end_of_data);
// The n node values into values[0 .. n-1] (a VECTOR's magnitudes); for a data
// type other than 1 and 2 nothing is read. False after the ERROR entry; the
// entries before the failing node hold the new values.
bool TSMS_READ_VALUES(int32_t unit, int32_t datatype, float time, int32_t n, std::span<double> values);
// "SCALAR", "ND" and n (A2,I7), "ST  0", "TS" and the time (A2,F13.2).
bool TSMS_WRITE_HEADER(int32_t unit, std::string_view file, float time, int32_t nodes);
// values[0 .. n-1], one per line, F10.4.
bool TSMS_WRITE_VALUES(int32_t unit, std::string_view file, int32_t n, std::span<const double> values);
// The array made anew with max(n, 0) entries of the initial value.
bool TSMS_ALLOCATE_R8(int32_t n, double initial, std::vector<double>& values);
bool TSMS_ALLOCATE_R4(int32_t n, float initial, std::vector<float>& values);
// Opens the text file on the unit: action "READ" or "WRITE", status "OLD" or
// "UNKNOWN"; a file opened for writing is written from its start. False after
// the ERROR entry.
bool TSMS_OPEN_FILE(int32_t unit, std::string_view file, std::string_view action, std::string_view status);

// Opens the text file on the unit for reading (it must exist) or for writing
// from its start (created when it does not exist) and notes the unit as the
// module's; false, without an entry, when that fails.
bool sms_open_text(int32_t unit, std::string_view file, bool write);
// "Fehler beim Öffnen der Datei "<file>" {TSMS_READ_HEADER}!"
std::string sms_open_msg(std::string_view file);
// A node whose value (a VECTOR's magnitude, or a result formed of it) is no
// number that the job's output can hold: "Wert an Knoten <node> in Datei
// "<file>" bei Zeitschritt <step, 7 columns> liegt ausserhalb des
// Zahlenbereichs {<mark>}!"
std::string sms_range_msg(std::string_view file, int32_t step, int64_t node, std::string_view mark);

// --- Item readers of the free-form layout (EDIT_OK, EDIT_BAD_FIELD or
// EDIT_END_OF_INPUT) ------------------------------------------------------------

int32_t sms_read_word(int32_t unit, std::string& word);
int32_t sms_read_word_int(int32_t unit, int32_t& value);
int32_t sms_read_word_real(int32_t unit, float& value);
// Skips one line; EDIT_END_OF_INPUT when there is none.
int32_t sms_skip_line(int32_t unit);
// The k reals of one node (k is 1 or 2), going on over lines as needed.
int32_t sms_read_reals(int32_t unit, double* values, int k);
// Whether the rest of the file can hold n nodes of the data type (at least
// two characters per number).
bool sms_nodes_fit(int32_t unit, int32_t datatype, int64_t n);

// --- Lines of the writers --------------------------------------------------------

// The four header lines appended to the text; `free_form` begins the type and
// status lines with a blank.
void sms_put_header(std::string& out, bool free_form, double time, int32_t nodes);
// The same written on the unit; false when a line could not be written.
bool sms_write_header(int32_t unit, bool free_form, double time, int32_t nodes);
// Lines collected in a buffer and written in large pieces.
class SmsLineWriter {
 public:
  explicit SmsLineWriter(int32_t unit) : unit_(unit) {}
  // The buffer of the next line; finish it with end_line().
  std::string& line() { return buf_; }
  bool end_line();
  // Whole lines (each ending in a line feed) after those before.
  bool put(std::string_view lines);
  bool flush();

 private:
  int32_t unit_;
  std::string buf_;
  bool ok_ = true;
};

}  // namespace qx
