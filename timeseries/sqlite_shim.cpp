/*
 * Calls the SQLite C library for the binding, taking handles through pointers to the caller's
 * variables. A connection is opened first, statements are prepared on it, stepped and read, then
 * finalized before the connection is closed. Text results leave through one bounded copy helper,
 * so a buffer keeps nothing of an earlier result.
 */
#include "timeseries/sqlite_shim.h"

#include <sqlite3.h>

#include <cstring>

namespace qx {

namespace {

// Bounded copy of a text into a caller's buffer, NUL-filled after the text.
void copy_out(const char* text, size_t length, char* buffer, int32_t buffer_length) {
  if (buffer == nullptr || buffer_length <= 0) return;
  const size_t n = static_cast<size_t>(buffer_length);
  // A 1200-byte text in a 1000-byte buffer gives k = 1000 and no NUL; a 3-byte text gives k = 3
  // and 997 NULs, which wipe what an earlier call left.
  const size_t k = text == nullptr ? 0 : (length < n ? length : n);
  if (k > 0) std::memcpy(buffer, text, k);
  if (k < n) std::memset(buffer + k, 0, n - k);
}

}  // namespace

int32_t SQLSHIM_OPEN(const char* file_name, sqlite3** connection) {
  return sqlite3_open_v2(file_name, connection, SQLITE_OPEN_READONLY, nullptr);
}

int32_t SQLSHIM_PREPARE(sqlite3** connection, const char* sql, int32_t byte_count,
                        sqlite3_stmt** statement, char* tail, int32_t tail_length) {
  *statement = nullptr;
  const char* rest = nullptr;
  // Stays the result when there is no connection or no SQL; rest is then null and the tail comes
  // back as all NULs.
  int32_t rc = SQLITE_MISUSE;
  if (*connection != nullptr && sql != nullptr)
    rc = sqlite3_prepare_v2(*connection, sql, byte_count, statement, &rest);
  size_t rest_length = 0;
  if (rest != nullptr) {
    // The tail ends at the terminator, or where the byte count ends.
    const size_t limit = byte_count >= 0 ? static_cast<size_t>(sql + byte_count - rest)
                                         : std::strlen(rest);
    // For "SELECT 1; X" with byte_count 12, rest starts at offset 9, the limit is 3 and the length
    // found is 2, the terminator not counted.
    rest_length = strnlen(rest, limit);
  }
  copy_out(rest, rest_length, tail, tail_length);
  return rc;
}

int32_t SQLSHIM_BIND_INT(sqlite3_stmt** statement, int32_t index, int32_t value) {
  return sqlite3_bind_int(*statement, index, value);
}

int32_t SQLSHIM_BIND_DOUBLE(sqlite3_stmt** statement, int32_t index, double value) {
  return sqlite3_bind_double(*statement, index, value);
}

int32_t SQLSHIM_BIND_TEXT(sqlite3_stmt** statement, int32_t index, const char* text,
                          int32_t byte_length) {
  // SQLITE_TRANSIENT makes SQLite copy the text during the call; the binding's vector is gone
  // before the statement is stepped.
  return sqlite3_bind_text(*statement, index, text, byte_length, SQLITE_TRANSIENT);
}

int32_t SQLSHIM_CLEAR_BINDINGS(sqlite3_stmt** statement) {
  if (*statement == nullptr) return SQLITE_MISUSE;
  return sqlite3_clear_bindings(*statement);
}

int32_t SQLSHIM_STEP(sqlite3_stmt** statement) { return sqlite3_step(*statement); }

int32_t SQLSHIM_RESET(sqlite3_stmt** statement) { return sqlite3_reset(*statement); }

int32_t SQLSHIM_FINALIZE(sqlite3_stmt** statement) { return sqlite3_finalize(*statement); }

// sqlite3_close refuses with SQLITE_BUSY while statements of the connection are not finalized.
int32_t SQLSHIM_CLOSE(sqlite3** connection) { return sqlite3_close(*connection); }

int32_t SQLSHIM_COLUMN_COUNT(sqlite3_stmt** statement) {
  return sqlite3_column_count(*statement);
}

int32_t SQLSHIM_COLUMN_TYPE(sqlite3_stmt** statement, int32_t column) {
  return sqlite3_column_type(*statement, column);
}

int32_t SQLSHIM_COLUMN_INT(sqlite3_stmt** statement, int32_t column) {
  return sqlite3_column_int(*statement, column);
}

double SQLSHIM_COLUMN_DOUBLE(sqlite3_stmt** statement, int32_t column) {
  return sqlite3_column_double(*statement, column);
}

void SQLSHIM_COLUMN_TEXT(sqlite3_stmt** statement, int32_t column, char* buffer,
                         int32_t buffer_length) {
  const unsigned char* text = sqlite3_column_text(*statement, column);
  // The byte count is asked for after the text, since sqlite3_column_text may convert the value to
  // UTF-8 and so change its length.
  const int bytes = text == nullptr ? 0 : sqlite3_column_bytes(*statement, column);
  copy_out(reinterpret_cast<const char*>(text), bytes > 0 ? static_cast<size_t>(bytes) : 0,
           buffer, buffer_length);
}

int32_t SQLSHIM_EXEC(sqlite3** connection, const char* sql, char* buffer, int32_t buffer_length) {
  char* message = nullptr;
  int32_t rc = SQLITE_MISUSE;
  if (*connection != nullptr && sql != nullptr) rc = sqlite3_exec(*connection, sql, nullptr, nullptr, &message);
  copy_out(message, message == nullptr ? 0 : std::strlen(message), buffer, buffer_length);
  // SQLite allocated the message, so SQLite must free it, and only after the copy; a null pointer
  // is ignored.
  sqlite3_free(message);
  return rc;
}

int64_t SQLSHIM_LAST_INSERT_ROWID(sqlite3** connection) {
  if (*connection == nullptr) return 0;
  return sqlite3_last_insert_rowid(*connection);
}

}  // namespace qx
