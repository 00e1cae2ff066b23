/*
 * Passes database operations to the shim, giving it the address of the caller's handle variable so
 * that SQLite can set it. Text going in is copied into a NUL-terminated vector that lives for the
 * one call; column text, statement tails and error messages come back through the three fixed
 * buffers of one shared state. Because that state is common to all connections, a later call of
 * the same kind overwrites the earlier result in the buffer.
 */
#include "timeseries/sqlite_binding.h"

#include "timeseries/sqlite_shim.h"

namespace qx {

namespace {

SqliteBindingState g_binding;

}  // namespace

SqliteBindingState& sqlite_binding_state() { return g_binding; }
void sqlite_binding_reset() { g_binding = SqliteBindingState{}; }

// With no NUL present the whole view is the text: that is the case of a result which filled its
// buffer, where the shim leaves no terminator.
std::string_view SQLITE_CSTR2F(std::string_view c_string) {
  const size_t k = c_string.find('\0');
  return k == std::string_view::npos ? c_string : c_string.substr(0, k);
}

// The added NUL also gives an empty text one element, so data() points at a readable empty C
// string.
std::vector<char> SQLITE_F2CSTR(std::string_view text) {
  std::vector<char> c(text.begin(), text.end());
  c.push_back('\0');
  return c;
}

int32_t SQLITE_OPEN(std::string_view file_name, sqlite3*& connection) {
  const std::vector<char> name = SQLITE_F2CSTR(file_name);
  return SQLSHIM_OPEN(name.data(), &connection);
}

int32_t SQLITE_PREPARE(sqlite3*& connection, std::string_view sql, sqlite3_stmt*& statement,
                       std::string& tail) {
  const std::vector<char> c = SQLITE_F2CSTR(sql);
  // The count includes the NUL: "SELECT 1" has 8 characters and passes 9.
  const int32_t byte_count = static_cast<int32_t>(c.size());
  const int32_t rc = SQLSHIM_PREPARE(&connection, c.data(), byte_count, &statement,
                                     g_binding.tail.data(), SQLITE_BUFFER_LEN);
  // Copied into the caller's string, so the tail outlives the next prepare, which reuses the
  // buffer.
  tail.assign(SQLITE_CSTR2F(std::string_view(g_binding.tail.data(), SQLITE_BUFFER_LEN)));
  return rc;
}

int32_t SQLITE_BIND_INT(sqlite3_stmt*& statement, int32_t index, int32_t value) {
  return SQLSHIM_BIND_INT(&statement, index, value);
}

int32_t SQLITE_STEP(sqlite3_stmt*& statement) { return SQLSHIM_STEP(&statement); }

int32_t SQLITE_COLUMN_INT(sqlite3_stmt*& statement, int32_t column) {
  return SQLSHIM_COLUMN_INT(&statement, column);
}

double SQLITE_COLUMN_DOUBLE(sqlite3_stmt*& statement, int32_t column) {
  return SQLSHIM_COLUMN_DOUBLE(&statement, column);
}

int32_t SQLITE_COLUMN_TYPE(sqlite3_stmt*& statement, int32_t column) {
  return SQLSHIM_COLUMN_TYPE(&statement, column);
}

std::string_view SQLITE_COLUMN_TEXT(sqlite3_stmt*& statement, int32_t column) {
  SQLSHIM_COLUMN_TEXT(&statement, column, g_binding.column_text.data(), SQLITE_BUFFER_LEN);
  return SQLITE_CSTR2F(std::string_view(g_binding.column_text.data(), SQLITE_BUFFER_LEN));
}

int32_t SQLITE_FINALIZE(sqlite3_stmt*& statement) { return SQLSHIM_FINALIZE(&statement); }

int32_t SQLITE_CLOSE(sqlite3*& connection) { return SQLSHIM_CLOSE(&connection); }

int32_t SQLITE_BIND_DOUBLE(sqlite3_stmt*& statement, int32_t index, double value) {
  return SQLSHIM_BIND_DOUBLE(&statement, index, value);
}

int32_t SQLITE_BIND_TEXT(sqlite3_stmt*& statement, int32_t index, std::string_view value) {
  const std::vector<char> c = SQLITE_F2CSTR(value);
  // The length leaves out the NUL, which would otherwise become part of the bound value: "abc"
  // binds 3 bytes although c holds 4.
  return SQLSHIM_BIND_TEXT(&statement, index, c.data(), static_cast<int32_t>(value.size()));
}

int32_t SQLITE_CLEAR_BINDINGS(sqlite3_stmt*& statement) {
  return SQLSHIM_CLEAR_BINDINGS(&statement);
}

int32_t SQLITE_COLUMN_COUNT(sqlite3_stmt*& statement) {
  return SQLSHIM_COLUMN_COUNT(&statement);
}

int64_t SQLITE_LAST_INSERT_ROWID(sqlite3*& connection) {
  return SQLSHIM_LAST_INSERT_ROWID(&connection);
}

int32_t SQLITE_RESET(sqlite3_stmt*& statement) { return SQLSHIM_RESET(&statement); }

int32_t SQLITE_EXEC(sqlite3*& connection, std::string_view sql, std::string& error) {
  const std::vector<char> c = SQLITE_F2CSTR(sql);
  const int32_t rc = SQLSHIM_EXEC(&connection, c.data(), g_binding.error.data(), SQLITE_BUFFER_LEN);
  error.assign(SQLITE_CSTR2F(std::string_view(g_binding.error.data(), SQLITE_BUFFER_LEN)));
  return rc;
}

}  // namespace qx
