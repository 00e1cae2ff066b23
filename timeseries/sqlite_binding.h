// The system's interface to SQLite: one operation per SQLite function used,
// taking the system's texts and handle variables and returning SQLite's
// results unchanged. Texts go to SQLite NUL-terminated with every character
// (trailing blanks included; callers that want them gone pass the text without
// them); texts come back through 1000-character buffers kept by the binding.
//
// Only reading is possible: every connection is opened read-only, also the
// one SQLITE_EXEC runs SQL text on.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace qx {

inline constexpr int32_t SQLITE_BUFFER_LEN = 1000;

// The binding's return buffers, overwritten by each call that uses them.
struct SqliteBindingState {
  std::array<char, SQLITE_BUFFER_LEN> column_text{};
  std::array<char, SQLITE_BUFFER_LEN> tail{};
  std::array<char, SQLITE_BUFFER_LEN> error{};
};
SqliteBindingState& sqlite_binding_state();
void sqlite_binding_reset();

// Opens the database read-only; the connection variable receives the handle
// also when the open fails (close it in either case).
int32_t SQLITE_OPEN(std::string_view file_name, sqlite3*& connection);
// Compiles the SQL; tail receives the part after the first statement.
int32_t SQLITE_PREPARE(sqlite3*& connection, std::string_view sql, sqlite3_stmt*& statement,
                       std::string& tail);
int32_t SQLITE_BIND_INT(sqlite3_stmt*& statement, int32_t index, int32_t value);
int32_t SQLITE_STEP(sqlite3_stmt*& statement);
int32_t SQLITE_COLUMN_INT(sqlite3_stmt*& statement, int32_t column);
double SQLITE_COLUMN_DOUBLE(sqlite3_stmt*& statement, int32_t column);
// 1 integer, 2 float, 3 text, 4 blob, 5 NULL.
int32_t SQLITE_COLUMN_TYPE(sqlite3_stmt*& statement, int32_t column);
// The column's text, at most 1000 characters and cut before a NUL; empty for
// NULL. The view points into the binding's buffer and is valid until the
// next call of this operation.
std::string_view SQLITE_COLUMN_TEXT(sqlite3_stmt*& statement, int32_t column);
int32_t SQLITE_FINALIZE(sqlite3_stmt*& statement);
int32_t SQLITE_CLOSE(sqlite3*& connection);

int32_t SQLITE_BIND_DOUBLE(sqlite3_stmt*& statement, int32_t index, double value);
int32_t SQLITE_BIND_TEXT(sqlite3_stmt*& statement, int32_t index, std::string_view value);
int32_t SQLITE_CLEAR_BINDINGS(sqlite3_stmt*& statement);
int32_t SQLITE_COLUMN_COUNT(sqlite3_stmt*& statement);
int64_t SQLITE_LAST_INSERT_ROWID(sqlite3*& connection);
int32_t SQLITE_RESET(sqlite3_stmt*& statement);
// Runs the SQL text; error receives SQLite's error text (at most 1000
// characters), empty on success.
int32_t SQLITE_EXEC(sqlite3*& connection, std::string_view sql, std::string& error);

// The characters before the first NUL of the array, or all of it.
std::string_view SQLITE_CSTR2F(std::string_view c_string);
// The text followed by one NUL.
std::vector<char> SQLITE_F2CSTR(std::string_view text);

}  // namespace qx
