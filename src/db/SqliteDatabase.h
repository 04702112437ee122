#pragma once
// SQLite through its C library: a file, or ":memory:" for a private database.
#include <string>

#include "sql/Database.h"

struct sqlite3;

namespace rg {

// Column types come from the declared type (INT -> integer; REAL, FLOA, DOUB, NUMERIC,
// DECIMAL -> float; BOOL -> Boolean; DATE, TIME -> date-time read from ISO text; other
// declarations -> text) and, for an expression without one, from its first non-null
// value. Date-time parameters are bound as ISO text, Booleans as 1 and 0.
class SqliteDatabase : public Database {
 public:
  // Creates the file when it does not exist; raises EDatabaseError when it cannot.
  explicit SqliteDatabase(const std::string& path);
  ~SqliteDatabase() override;
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  std::string Dialect() const override { return "sqlite"; }
  bool Connected() const override { return db_ != nullptr; }
  void Close() override;

  DataPacket Query(const std::string& sql, const SqlParams& params = {}) override;
  void QueryEach(const std::string& sql, const SqlParams& params, const ColumnsSink& columns,
                 const RowSink& row) override;
  int64_t ExecuteCount(const std::string& sql, const SqlParams& params = {}) override;
  void InsertRows(const std::string& table, const std::vector<std::string>& columns,
                  const std::vector<Row>& rows) override;
  void ExecuteScript(const std::string& sql) override;

  void Begin() override;
  void Commit() override;
  void Rollback() override;
  bool InTransaction() const override;

 protected:
  // The same file; none for a database in memory, which no other connection can see.
  std::unique_ptr<Database> OpenAnother() override;

 private:
  sqlite3* Handle() const;
  sqlite3* db_ = nullptr;
};

}  // namespace rg
