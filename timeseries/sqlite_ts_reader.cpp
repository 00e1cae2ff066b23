/*
 * Loads a dated value series from an SQLite file into two parallel arrays. A read opens the
 * connection, asks for the series class, which decides whether rows are filtered by flag, then
 * counts the rows, sizes the arrays and steps through the row query, converting time stamps and
 * values. Handles and working values sit in one shared state, so only one read can run at a time.
 * Statements are finalized before the connection is closed, and the close result counts towards
 * success.
 */
#include "timeseries/sqlite_ts_reader.h"

#include <new>
#include <string>

#include "core/arrays.h"
#include "core/console.h"
#include "core/missing_values.h"
#include "timeseries/sqlite_binding.h"

namespace qx {

namespace {

SqltsState g_sqlts;

constexpr int32_t SQL_ROW = 100;  // a step has a row ready

constexpr std::string_view SQL_CLASS = "SELECT TimeSeriesClass FROM Metadata LIMIT 1;";
constexpr std::string_view SQL_COUNT_ALL = "SELECT COUNT(*) FROM TimeseriesValues;";
// Sorting rDate as text is sorting by time, as the stamp runs from the year down to the minute or
// second with fixed widths.
constexpr std::string_view SQL_ROWS_ALL =
    "SELECT rDate, rValue FROM TimeseriesValues ORDER BY rDate;";
constexpr std::string_view SQL_COUNT_FLAG =
    "SELECT COUNT(*) FROM TimeseriesValues WHERE attribFlag = ?;";
constexpr std::string_view SQL_ROWS_FLAG =
    "SELECT rDate, rValue FROM TimeseriesValues WHERE attribFlag = ? ORDER BY rDate;";

// The reader's messages: one console line each.
void message(std::string_view text) {
  std::string record = " ";
  record += text;
  console_write_record(record);
}

// Count query, arrays sized to the count, row query: both passes of a read.
bool read_rows(sqlite3*& connection, std::vector<DATE_VALUE>& dates, std::vector<float>& values,
               std::optional<int32_t> flag) {
  SqltsState& st = g_sqlts;
  free_vectors(dates, values);
  std::string tail;
  SQLITE_PREPARE(connection, flag ? SQL_COUNT_FLAG : SQL_COUNT_ALL, st.statement, tail);
  if (flag) SQLITE_BIND_INT(st.statement, 1, *flag);
  SQLITE_STEP(st.statement);
  st.count = SQLITE_COLUMN_INT(st.statement, 0);
  SQLITE_FINALIZE(st.statement);
  st.statement = nullptr;
  const size_t n = st.count > 0 ? static_cast<size_t>(st.count) : 0;
  try {
    dates.resize(n, 0.0);
    values.resize(n, 0.0f);
  } catch (const std::bad_alloc&) {
    free_vectors(dates, values);
    message("Unable to allocate memory for timeseries");
    return false;
  }

  int32_t rc = SQLITE_PREPARE(connection, flag ? SQL_ROWS_FLAG : SQL_ROWS_ALL, st.statement, tail);
  // This replaces the result of the prepare, yet a failed prepare is still noticed: the statement
  // is then null and SQLite answers the bind with a misuse code.
  if (flag) rc = SQLITE_BIND_INT(st.statement, 1, *flag);
  if (rc != 0) {
    message("Unable to prepare sql statement");
    SQLITE_FINALIZE(st.statement);
    st.statement = nullptr;
    return false;
  }
  size_t stored = 0;
  bool ok = true;
  st.row = 1;
  int32_t step = SQLITE_STEP(st.statement);
  while (step == SQL_ROW) {
    st.tdate = SQLITE_COLUMN_TEXT(st.statement, 0);
    bool accepted = true;
    st.date = SQLTS_DATE(st.tdate.full(), &accepted);
    // The type is asked before the value is read, as a conversion by SQLite can make the type
    // meaningless. A NULL read as a double would give 0.0 and pass for a measured zero.
    st.value_type = SQLITE_COLUMN_TYPE(st.statement, 1);
    st.value = st.value_type == 5 ? MISSING_VALUE
                                  : static_cast<float>(SQLITE_COLUMN_DOUBLE(st.statement, 1));
    // A time stamp of another form is skipped: a date of 0.0 would put
    // 1601-01-01 into the middle of an ascending series.
    if (accepted) {
      try {
        if (stored < dates.size()) {
          dates[stored] = st.date;
          values[stored] = st.value;
        } else {  // more rows than counted: the arrays grow
          dates.push_back(st.date);
          values.push_back(st.value);
        }
        ++stored;
      } catch (const std::bad_alloc&) {
        message("Unable to allocate memory for timeseries");
        ok = false;
        break;
      }
    }
    step = SQLITE_STEP(st.statement);
    ++st.row;
  }
  // 101 is SQLite's code for no more rows. Testing ok first avoids a second message after an
  // allocation failure, where step still holds the row code.
  if (ok && step != 101) {
    // Stepping ended with an error before the rows were read.
    message("Unable to read all rows from sqlite database");
    ok = false;
  }
  SQLITE_FINALIZE(st.statement);
  st.statement = nullptr;
  // Cuts off entries sized for skipped rows: 10 counted and 2 skipped leave 8. It also drops a
  // date whose value could not be appended. After a failure the rows stored so far remain.
  dates.resize(stored);
  values.resize(stored);
  return ok;
}

}  // namespace

SqltsState& sqlts_state() { return g_sqlts; }
void sqlts_reset() { g_sqlts = SqltsState{}; }

int32_t SQLTS_OPEN(std::string_view file_name, sqlite3*& connection) {
  const int32_t rc = SQLITE_OPEN(file_name, connection);
  if (rc != 0) {
    std::string text = "Unable to open connection to database ";
    text += file_name;
    message(text);
  }
  return rc;
}

int32_t SQLTS_CLASS(sqlite3*& connection) {
  SqltsState& st = g_sqlts;
  std::string tail;
  SQLITE_PREPARE(connection, SQL_CLASS, st.class_statement, tail);
  SQLITE_STEP(st.class_statement);
  int32_t ts_class = SQLITE_COLUMN_INT(st.class_statement, 0);
  // Finalize repeats the error of a failed step, so such a failure becomes class -1, which
  // SQLTS_READ reports as unknown. The class is read before this, while the statement still
  // exists.
  if (SQLITE_FINALIZE(st.class_statement) != 0) ts_class = -1;
  st.class_statement = nullptr;
  return ts_class;
}

bool SQLTS_READALL(sqlite3*& connection, std::vector<DATE_VALUE>& dates,
                   std::vector<float>& values) {
  return read_rows(connection, dates, values, std::nullopt);
}

bool SQLTS_READFLAG(sqlite3*& connection, std::vector<DATE_VALUE>& dates,
                    std::vector<float>& values, int32_t flag) {
  return read_rows(connection, dates, values, flag);
}

DATE_VALUE SQLTS_DATE(std::string_view tdate, bool* accepted) {
  SqltsState& st = g_sqlts;
  const FixedText<20> t(tdate);
  const size_t len = t.len();
  if (accepted) *accepted = true;
  // Only the length is judged here; whether the characters form a date is left to DATE_TEXT2R8.
  if (len != 16 && len != 19) {
    std::string text = "Unexpected date format: ";
    text += t.full();
    message(text);
    if (accepted) *accepted = false;
    return 0.0;
  }
  // YYYY-MM-DD HH:MM[:SS] to YYYYMMDD HH:MM:SS; places 5 and 8 are dropped.
  char work[17];
  for (size_t i = 0; i < 4; ++i) work[i] = t[i];
  work[4] = t[5];
  work[5] = t[6];
  // With the dashes gone the characters move two places down: "2024-03-05 14:30" fills work[0] to
  // work[13] as "20240305 14:30", and the seconds added below make 17. A 19-character stamp
  // reaches work[16] by itself.
  for (size_t i = 8; i < len; ++i) work[i - 2] = t[i];
  if (len == 16) {
    work[14] = ':';
    work[15] = '0';
    work[16] = '0';
  }
  st.intern = std::string_view(work, 17);
  return DATE_TEXT2R8(st.intern.full());
}

bool SQLTS_READ(std::string_view file_name, std::vector<DATE_VALUE>& dates,
                std::vector<float>& values, std::optional<int32_t> flag) {
  SqltsState& st = g_sqlts;
  // Emptied first so that a failed open or a refused class leaves no rows of an earlier read.
  free_vectors(dates, values);
  bool ok = false;
  st.connection = nullptr;
  if (SQLTS_OPEN(file_name, st.connection) == 0) {
    st.ts_class = SQLTS_CLASS(st.connection);
    switch (st.ts_class) {
      case 0:
        if (flag && *flag != 0) {
          message("Unable to retrieve timeseries with flag > 0 from sqlite database containing "
                  "no flags!");
        } else {
          ok = SQLTS_READALL(st.connection, dates, values);
        }
        break;
      case 1:
        // A flagged series read without a flag gives the rows of flag 0.
        ok = SQLTS_READFLAG(st.connection, dates, values, flag.value_or(0));
        break;
      case 2:
        message("Reading from SQlite database containing timeseries of class 2 (forecast) is not "
                "yet supported!");
        break;
      default:
        message("SQlite database contains timeseries of unknown class " +
                std::to_string(st.ts_class));
        break;
    }
  }
  // Runs after a failed open too, because SQLite can hand out a handle that must be released even
  // then; closing a null handle does nothing and returns 0.
  if (SQLITE_CLOSE(st.connection) != 0) ok = false;
  st.connection = nullptr;
  return ok;
}

}  // namespace qx
