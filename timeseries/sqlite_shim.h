// The call shim under the SQLite binding: one small function per SQLite
// function the binding offers. Handles live in the caller's variables and are
// passed by reference; texts coming back are copied into the caller's buffer
// (at most its length, the rest filled with NULs, no terminator when the text
// is as long as the buffer or longer). Result codes pass back unchanged.
//
// Databases are only ever read: the open is read-only (a missing file is not
// created), so SQL text run directly cannot change a database either.
#pragma once
#include <cstdint>

struct sqlite3;
struct sqlite3_stmt;

namespace qx {

int32_t SQLSHIM_OPEN(const char* file_name, sqlite3** connection);
// Compiles the first statement of sql (byte_count: its length plus 1); the
// SQL text after that statement goes into the tail buffer.
int32_t SQLSHIM_PREPARE(sqlite3** connection, const char* sql, int32_t byte_count,
                        sqlite3_stmt** statement, char* tail, int32_t tail_length);
int32_t SQLSHIM_BIND_INT(sqlite3_stmt** statement, int32_t index, int32_t value);
int32_t SQLSHIM_BIND_DOUBLE(sqlite3_stmt** statement, int32_t index, double value);
// SQLite keeps a copy of the text.
int32_t SQLSHIM_BIND_TEXT(sqlite3_stmt** statement, int32_t index, const char* text,
                          int32_t byte_length);
int32_t SQLSHIM_CLEAR_BINDINGS(sqlite3_stmt** statement);
int32_t SQLSHIM_STEP(sqlite3_stmt** statement);
int32_t SQLSHIM_RESET(sqlite3_stmt** statement);
int32_t SQLSHIM_FINALIZE(sqlite3_stmt** statement);
int32_t SQLSHIM_CLOSE(sqlite3** connection);
int32_t SQLSHIM_COLUMN_COUNT(sqlite3_stmt** statement);
int32_t SQLSHIM_COLUMN_TYPE(sqlite3_stmt** statement, int32_t column);
int32_t SQLSHIM_COLUMN_INT(sqlite3_stmt** statement, int32_t column);
double SQLSHIM_COLUMN_DOUBLE(sqlite3_stmt** statement, int32_t column);
// A NULL value (no text) gives a buffer of NULs.
void SQLSHIM_COLUMN_TEXT(sqlite3_stmt** statement, int32_t column, char* buffer,
                         int32_t buffer_length);
int64_t SQLSHIM_LAST_INSERT_ROWID(sqlite3** connection);
// Runs the SQL text without a callback; SQLite's message for a failure goes
// into the buffer (all NULs on success) and is released after copying. On the
// read-only connection a changing statement fails with SQLITE_READONLY.
int32_t SQLSHIM_EXEC(sqlite3** connection, const char* sql, char* buffer, int32_t buffer_length);

}  // namespace qx
