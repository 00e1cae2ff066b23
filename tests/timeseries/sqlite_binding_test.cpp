#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "support/fresh_job.h"
#include "support/temp_dir.h"
#include "timeseries/sqlite_binding.h"
#include "timeseries/sqlite_shim.h"
#include "timeseries/sqlite_test_db.h"

namespace qx {
namespace {

class SqliteBinding : public test::FreshJobTest {
 protected:
  void SetUp() override {
    FreshJobTest::SetUp();
    path_ = dir_.file("texts.db");
    ASSERT_EQ(test::make_db(path_,
                            "CREATE TABLE t(id INTEGER, s TEXT);"
                            "INSERT INTO t VALUES(1, 'abc');"
                            "INSERT INTO t VALUES(2, printf('%.*c', 1000, 'x'));"
                            "INSERT INTO t VALUES(3, printf('%.*c', 1001, 'y'));"
                            "INSERT INTO t VALUES(4, '');"
                            "INSERT INTO t VALUES(5, NULL);"
                            "INSERT INTO t VALUES(6, 'ab' || char(0) || 'cd');"),
              "");
    ASSERT_EQ(SQLITE_OPEN(path_, db_), 0);
  }
  void TearDown() override { EXPECT_EQ(SQLITE_CLOSE(db_), 0); FreshJobTest::TearDown(); }

  // Prepares the text query of one row and steps to it.
  sqlite3_stmt* row(int id) {
    sqlite3_stmt* st = nullptr;
    std::string tail;
    EXPECT_EQ(SQLITE_PREPARE(db_, "SELECT s FROM t WHERE id = ?;", st, tail), 0);
    EXPECT_EQ(SQLITE_BIND_INT(st, 1, id), 0);
    EXPECT_EQ(SQLITE_STEP(st), 100);
    return st;
  }

  test::TempDir dir_;
  std::string path_;
  sqlite3* db_ = nullptr;
};

TEST_F(SqliteBinding, ShimCopiesColumnTextsIntoBoundedBuffers) {
  char buf[1000];
  sqlite3_stmt* st = row(1);
  SQLSHIM_COLUMN_TEXT(&st, 0, buf, 1000);
  EXPECT_EQ(std::string(buf, 3), "abc");
  EXPECT_EQ(std::string(buf + 3, 997), std::string(997, '\0'));
  SQLITE_FINALIZE(st);
  st = row(3);
  SQLSHIM_COLUMN_TEXT(&st, 0, buf, 1000);
  EXPECT_EQ(std::string(buf, 1000), std::string(1000, 'y'));
  SQLITE_FINALIZE(st);
  st = row(5);
  std::memset(buf, '#', sizeof buf);
  SQLSHIM_COLUMN_TEXT(&st, 0, buf, 1000);
  EXPECT_EQ(std::string(buf, 1000), std::string(1000, '\0'));
  EXPECT_EQ(SQLITE_COLUMN_TYPE(st, 0), 5);
  SQLITE_FINALIZE(st);
}

TEST_F(SqliteBinding, ColumnTextsComeBackCutToTheBuffer) {
  struct Case {
    int id;
    std::string expect;
  } cases[] = {{1, "abc"},
               {2, std::string(1000, 'x')},
               {3, std::string(1000, 'y')},
               {4, ""},
               {5, ""},
               {6, "ab"}};
  for (const Case& c : cases) {
    sqlite3_stmt* st = row(c.id);
    EXPECT_EQ(SQLITE_COLUMN_TEXT(st, 0), c.expect) << c.id;
    EXPECT_EQ(SQLITE_FINALIZE(st), 0);
  }
}

TEST_F(SqliteBinding, PrepareTailsAndNullStatements) {
  sqlite3_stmt* st = nullptr;
  std::string tail = "old";
  EXPECT_EQ(SQLITE_PREPARE(db_, "SELECT COUNT(*) FROM t;", st, tail), 0);
  EXPECT_EQ(tail, "");
  EXPECT_EQ(SQLITE_COLUMN_COUNT(st), 1);
  EXPECT_EQ(SQLITE_STEP(st), 100);
  EXPECT_EQ(SQLITE_COLUMN_INT(st, 0), 6);
  EXPECT_EQ(SQLITE_COLUMN_DOUBLE(st, 0), 6.0);
  EXPECT_EQ(SQLITE_STEP(st), 101);
  EXPECT_EQ(SQLITE_COLUMN_INT(st, 0), 0);  // no current row
  EXPECT_EQ(SQLITE_RESET(st), 0);
  EXPECT_EQ(SQLITE_FINALIZE(st), 0);
  EXPECT_EQ(SQLITE_PREPARE(db_, "SELECT 1; SELECT 2;", st, tail), 0);
  EXPECT_EQ(tail, " SELECT 2;");
  SQLITE_FINALIZE(st);
  char buf[8];
  const char sql[] = "SELECT 1; SELECT 2;";
  EXPECT_EQ(SQLSHIM_PREPARE(&db_, sql, sizeof sql, &st, buf, 8), 0);
  EXPECT_EQ(std::string(buf, 8), " SELECT ");  // cut to the buffer, no terminator
  SQLITE_FINALIZE(st);
  // A query on a missing table leaves a null statement; SQLite refuses it.
  EXPECT_NE(SQLITE_PREPARE(db_, "SELECT x FROM missing;", st, tail), 0);
  EXPECT_EQ(st, nullptr);
  EXPECT_NE(SQLITE_BIND_INT(st, 1, 3), 0);
  EXPECT_NE(SQLITE_BIND_DOUBLE(st, 1, 3.0), 0);
  EXPECT_NE(SQLITE_BIND_TEXT(st, 1, "a"), 0);
  EXPECT_NE(SQLITE_CLEAR_BINDINGS(st), 0);
  EXPECT_NE(SQLITE_STEP(st), 100);
  EXPECT_EQ(SQLITE_COLUMN_INT(st, 0), 0);
  EXPECT_EQ(SQLITE_COLUMN_TEXT(st, 0), "");
  EXPECT_EQ(SQLITE_FINALIZE(st), 0);
}

TEST_F(SqliteBinding, BindingsOfTheOtherKinds) {
  sqlite3_stmt* st = nullptr;
  std::string tail;
  ASSERT_EQ(SQLITE_PREPARE(db_, "SELECT ? || ?, ? * 2;", st, tail), 0);
  EXPECT_EQ(SQLITE_BIND_TEXT(st, 1, "ab "), 0);
  EXPECT_EQ(SQLITE_BIND_TEXT(st, 2, "c"), 0);
  EXPECT_EQ(SQLITE_BIND_DOUBLE(st, 3, 1.25), 0);
  EXPECT_EQ(SQLITE_STEP(st), 100);
  EXPECT_EQ(SQLITE_COLUMN_TEXT(st, 0), "ab c");
  EXPECT_EQ(SQLITE_COLUMN_DOUBLE(st, 1), 2.5);
  EXPECT_EQ(SQLITE_COLUMN_TYPE(st, 1), 2);
  EXPECT_EQ(SQLITE_CLEAR_BINDINGS(st), 0);
  EXPECT_EQ(SQLITE_FINALIZE(st), 0);
  EXPECT_EQ(SQLITE_LAST_INSERT_ROWID(db_), 0);
}

TEST_F(SqliteBinding, DatabasesAreOpenedReadOnly) {
  sqlite3_stmt* st = nullptr;
  std::string tail;
  ASSERT_EQ(SQLITE_PREPARE(db_, "INSERT INTO t VALUES(9, 'z');", st, tail), 0);
  EXPECT_EQ(SQLITE_STEP(st), SQLITE_READONLY);
  SQLITE_FINALIZE(st);
  // Trailing blanks are part of the name; a missing file is not created.
  sqlite3* other = nullptr;
  const std::string padded = dir_.file("new.db") + std::string(512 - dir_.file("new.db").size(), ' ');
  EXPECT_NE(SQLITE_OPEN(padded, other), 0);
  EXPECT_EQ(SQLITE_CLOSE(other), 0);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(SqliteBinding, ExecRunsTextButNeverWrites) {
  // A valid statement: result 0 and a message buffer of NULs.
  char buffer[16];
  std::memset(buffer, 'q', sizeof buffer);
  EXPECT_EQ(SQLSHIM_EXEC(&db_, "SELECT count(*) FROM t;", buffer, sizeof buffer), 0);
  EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, '\0'));
  // A changing statement fails on the read-only connection; SQLite's text
  // comes back, cut to the buffer without a terminator.
  EXPECT_EQ(SQLSHIM_EXEC(&db_, "DELETE FROM t;", buffer, 8), SQLITE_READONLY);
  EXPECT_EQ(std::string(buffer, 8), std::string("attempt to write a readonly database").substr(0, 8));
  std::string error = "old";
  EXPECT_EQ(SQLITE_EXEC(db_, "UPDATE t SET s = 'z';", error), SQLITE_READONLY);
  EXPECT_EQ(error, "attempt to write a readonly database");
  EXPECT_EQ(SQLITE_EXEC(db_, "SELEKT 1;", error), SQLITE_ERROR);
  EXPECT_EQ(error, "near \"SELEKT\": syntax error");
  EXPECT_EQ(SQLITE_EXEC(db_, "SELECT 1;", error), 0);
  EXPECT_EQ(error, "");
  // Nothing was changed.
  sqlite3_stmt* st = nullptr;
  std::string tail;
  ASSERT_EQ(SQLITE_PREPARE(db_, "SELECT count(*) FROM t WHERE s IS NOT 'z';", st, tail), 0);
  ASSERT_EQ(SQLITE_STEP(st), 100);
  EXPECT_EQ(SQLITE_COLUMN_INT(st, 0), 6);
  SQLITE_FINALIZE(st);
}

TEST(SqliteTexts, ConversionsBetweenTextsAndCStrings) {
  EXPECT_EQ(SQLITE_CSTR2F(std::string_view("\0abc", 4)), "");
  EXPECT_EQ(SQLITE_CSTR2F(std::string_view("abc", 3)), "abc");
  EXPECT_EQ(SQLITE_CSTR2F(std::string_view("ab\0c", 4)), "ab");
  const std::vector<char> c = SQLITE_F2CSTR("ab  ");
  EXPECT_EQ(std::string(c.data(), c.size()), std::string("ab  \0", 5));
}

}  // namespace
}  // namespace qx
