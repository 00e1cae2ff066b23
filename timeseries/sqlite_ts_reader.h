// Reads a time series from an SQLite database file: table Metadata with
// TimeSeriesClass (0 plain, 1 with attribute flags; other classes refused) and
// table TimeseriesValues with rDate (YYYY-MM-DD HH:MM or YYYY-MM-DD HH:MM:SS),
// rValue (NULL for missing) and attribFlag. The database is only read.
// Messages go to the console (standard output), never to the run's log.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/fixed_text.h"
#include "timeseries/date_value.h"

struct sqlite3;
struct sqlite3_stmt;

namespace qx {

// The reader's state, overwritten by each call.
struct SqltsState {
  sqlite3* connection = nullptr;
  sqlite3_stmt* class_statement = nullptr;
  sqlite3_stmt* statement = nullptr;  // the count query, then the row query
  int32_t ts_class = 0;
  int32_t count = 0;
  int64_t row = 0;
  FixedText<20> tdate;
  DateText17 intern;
  DATE_VALUE date = 0.0;
  float value = 0.0f;
  int32_t value_type = 0;
};
SqltsState& sqlts_state();
void sqlts_reset();

// Reads the rows of the database in ascending rDate order into dates and
// values (entry 0 is the first row). True when the database was opened, holds
// class 0 (no flag or flag 0) or class 1 (rows whose attribFlag equals the
// flag; 0 when none is given), its rows could be read and it was closed
// without error. A NULL rValue is MISSING_VALUE; a row whose rDate has another
// form is skipped with a message.
bool SQLTS_READ(std::string_view file_name, std::vector<DATE_VALUE>& dates,
                std::vector<float>& values, std::optional<int32_t> flag = std::nullopt);

// The steps of SQLTS_READ.
int32_t SQLTS_OPEN(std::string_view file_name, sqlite3*& connection);
int32_t SQLTS_CLASS(sqlite3*& connection);
bool SQLTS_READALL(sqlite3*& connection, std::vector<DATE_VALUE>& dates,
                   std::vector<float>& values);
bool SQLTS_READFLAG(sqlite3*& connection, std::vector<DATE_VALUE>& dates,
                    std::vector<float>& values, int32_t flag);
// The date of a 16- or 19-character time stamp (DATE_ERROR_VALUE when it is
// no valid date). Any other length writes a message and gives 0.0 with
// accepted set to false.
DATE_VALUE SQLTS_DATE(std::string_view tdate, bool* accepted = nullptr);

}  // namespace qx
