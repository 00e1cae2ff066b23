// Builds small SQLite databases for the tests of the database reader.
#pragma once
#include <sqlite3.h>

#include <string>

namespace qx::test {

// Creates the database file and runs the SQL script on it; returns the
// error text of the script ("" on success).
inline std::string make_db(const std::string& path, const std::string& script) {
  sqlite3* db = nullptr;
  std::string error;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) error = "open failed";
  char* msg = nullptr;
  if (error.empty() && sqlite3_exec(db, ("PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY;" + script).c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
    error = msg ? msg : "exec failed";
  }
  sqlite3_free(msg);
  sqlite3_close(db);
  return error;
}

}  // namespace qx::test
