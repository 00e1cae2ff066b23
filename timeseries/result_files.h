// Result objects and the result series files of a run.
//
// A result object stands for one series file with a fixed number of columns
// (the main series, each extra output, the control, temperature and
// water-quality outputs). The output set-up creates the objects, opens their
// files and writes their descriptions; at every output step a writer fills
// the object's input buffer (R4VALEXTERN or R8VALEXTERN) and hands it over
// with RESULT_WRITESTEP. The object adds each contribution to the record
// under way and writes the record, as the mean of its contributions, once
// INPERRECORD contributions are in. A column that received a missing value
// among several averaged contributions is written as missing.
//
// The file layouts (text ".WEL", binary ".WBL", description ".WELINFO") are
// those of timeseries/result_layout.h. Writes go through the unit table's
// buffers; a text row is formatted into the object's own line buffer, which
// is reused from row to row.
//
// Calling order: RESULT_SETPROJECTPATH and RESULT_SETPROJECTNAME; per series
// RESULT_ALLOCATE, RESULT_OPEN, RESULT_WRITEINFO with one RESULT_WRITELINE
// per column (the caller closes the description's unit); RESULT_START once
// after the last object of the run; per step RESULT_WRITESTEP (or _R8);
// RESULT_FREE at the end of the run (it closes no file).
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/fixed_text.h"
#include "timeseries/date_value.h"

namespace qx {

using ResultText15 = FixedText<15>;

struct RESULT {
  std::vector<double> R8VAL;
  std::vector<double> R8VALEXTERN;
  std::vector<float> R4VAL;
  std::vector<float> R4VALEXTERN;
  DATE_VALUE R8AUSDATUM = 0.0;
  int32_t IUNIT = 0;
  int32_t INVALUES = 0;
  int32_t IRECORD = 0;
  int32_t IRECLEN = 0;
  int32_t IVALUEBYTES = 0;
  int32_t INPERRECORD = 1;
  int32_t ICONTRIB = 0;
  bool LBINARY = false;
  Text512 CEXT;
  // The value-line layout: the decimals of every value cell (0 to 9); the
  // notation follows IVALUEBYTES (fixed point for 4, exponent for 8).
  int32_t DECIMALS = 0;
  FixedText<16> CAUSDATUM;
  char CSEPARATOR = ' ';

  // Per column: a missing value entered the record under way.
  std::vector<unsigned char> missing_in_record;
  // Reused buffers of one text row or one binary record.
  std::string row;
};

struct ResultState {
  std::vector<std::unique_ptr<RESULT>> RESULTCONT;  // object k at [k-1]
  Text512 M_STRPROJECTPATH;
  Text512 M_STRPROJECTNAME;
  // The date cell of a text file's unit line.
  Text512 CLEERAUSGABE;
};

ResultState& result_state();
// Drops every object (files stay as they are) and clears the path and name.
void result_reset();

void RESULT_SETPROJECTPATH(std::string_view path);
void RESULT_SETPROJECTNAME(std::string_view name);

// Number of the new object, 0 (with message 2) when memory cannot be had.
int32_t RESULT_ALLOCATE();

// Opens the object's series file <path><name><ending>. A binary ending that
// ends in ".WEL" is written as ".WBL". Decimals are taken from 0 to 9 and
// the contributions per record as at least 1. True when the file is open and
// (text) its three heading lines are written.
bool RESULT_OPEN(int32_t object, int32_t unit, std::string_view ending, std::string_view run_stamp,
                 int32_t per_record, int32_t decimals, bool binary, bool semicolon, int32_t value_bytes,
                 int32_t n, std::span<const ResultText15> heads, std::span<const ResultText15> units);

// Writes the description <path><name><ending> up to its [Elemente] line and
// leaves it open on the unit. Dates are internal texts of 17 characters.
bool RESULT_WRITEINFO(int32_t unit, std::string_view ending, std::string_view run_stamp,
                      std::string_view sim_start, std::string_view sim_end, std::string_view zre_start,
                      std::string_view zre_end, int32_t step_minutes, int32_t n, int32_t sysvar_id,
                      int32_t sim_id, std::string_view title, std::string_view comment1,
                      std::string_view comment2, std::string_view system_name,
                      std::string_view variant_name, std::string_view theme_key,
                      std::string_view theme_text, int32_t value_type, bool binary);

// One description line: both texts without trailing blanks, then the number
// right-adjusted in 6 characters. False when the write failed.
bool RESULT_WRITELINE(int32_t unit, std::string_view text, std::string_view separator, int32_t number);

bool RESULT_START(DATE_VALUE date, std::string_view date_text);

RESULT* RESULT_FIND(int32_t unit);
RESULT* RESULT_GET(int32_t object);

void RESULT_WRITESTEP(int32_t object, int32_t unit, DATE_VALUE date, std::string_view date_text, int32_t n);
void RESULT_WRITESTEP_R8(int32_t object, int32_t unit, DATE_VALUE date, std::string_view date_text,
                         int32_t n);

void RESULT_FREE();
void RESULT_RESET();
bool RESULT_ALLOCVALUES_R4(RESULT& obj);
bool RESULT_ALLOCVALUES_R8(RESULT& obj);
// Opens the object's file under a full name as RESULT_OPEN does, without
// heading lines.
bool RESULT_OPENFILE(RESULT& obj, std::string_view file_name);
// 1 when the unit is open afterwards, -101 when the open fails, -107 when
// the unit is not open afterwards.
int32_t RESULT_OPENDIRECT(int32_t unit, bool delete_first, std::string_view file_name, int32_t recl);

// The full file name <path><name><ending> of this module's files.
std::string result_file_name(std::string_view ending);

}  // namespace qx
