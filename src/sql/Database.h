#pragma once
// A database connection the host's queries and the application server read and write
// through. Results come back as packets; parameters are ":NAME" in the text and are
// always bound. Failures raise EDatabaseError with the database's message and the first
// line of the statement, never a parameter value (those are often user data), and with
// the code of what happened where the back end can tell (a unique key, the syntax, an
// unknown table or column, a lost connection), ErrorCode::DatabaseFailed where not.
//
// One connection serves one thread at a time; share it between threads behind a lock.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/DataPacket.h"
#include "platform/ErrorCodes.h"
#include "sql/SqlParams.h"

namespace rg {

class Database {
 public:
  virtual ~Database() = default;

  // "sqlite" or "postgresql": which text of a multi-dialect query to run.
  virtual std::string Dialect() const = 0;
  virtual bool Connected() const = 0;
  virtual void Close() = 0;

  // One statement. A parameter named in the text but absent from `params` raises
  // EDatabaseError naming it; values given but not named are ignored.
  virtual DataPacket Query(const std::string& sql, const SqlParams& params = {}) = 0;
  // The same statement for an answer of many rows: `columns` receives the result's
  // column names, then `row` each row as the database yields it, so the rows are never
  // held together. The row's values may be moved out; it is reused for the next one.
  // The sinks must not use the connection: PostgreSQL's rows are still arriving, and it
  // refuses any other statement until the last one is read.
  using ColumnsSink = std::function<void(const std::vector<std::string>& names)>;
  using RowSink = std::function<void(Row& row)>;
  virtual void QueryEach(const std::string& sql, const SqlParams& params,
                         const ColumnsSink& columns, const RowSink& row);
  // One statement; answers the rows it inserted, changed or deleted.
  virtual int64_t ExecuteCount(const std::string& sql, const SqlParams& params = {}) = 0;
  void Execute(const std::string& sql, const SqlParams& params = {}) { ExecuteCount(sql, params); }
  // Many rows into one table, each with one value per column, in the fewest round trips
  // the back end allows. Table and column names come from the caller's code, never from a
  // request; values are bound. Call it inside a transaction for many rows.
  virtual void InsertRows(const std::string& table, const std::vector<std::string>& columns,
                          const std::vector<Row>& rows);
  // Several statements separated by semicolons and without parameters: schema scripts.
  virtual void ExecuteScript(const std::string& sql) = 0;

  // One transaction at a time; beginning a second or ending none raises EDatabaseError.
  virtual void Begin() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
  virtual bool InTransaction() const = 0;

  // Up to `wanted` more connections to the same database, opened on first use and kept
  // while this one lives, for long reads to run on other threads beside one of this
  // connection's. They see only what is committed, so there are none inside a
  // transaction; none either where there can be no other connection (a private in-memory
  // database), and fewer than wanted where no more can be opened now. A kept one that no
  // longer answers is opened anew.
  std::vector<Database*> ReadingPartners(size_t wanted);

 protected:
  // A new connection to the same database, set up as this one is; null where there can
  // be none. Raises EDatabaseError when the connection fails.
  virtual std::unique_ptr<Database> OpenAnother() { return nullptr; }

 private:
  std::vector<std::unique_ptr<Database>> partners_;
};

// Begins on construction and rolls back on destruction unless committed, so an
// exception between the two leaves the database as it was.
class Transaction {
 public:
  explicit Transaction(Database& database);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  void Commit();

 private:
  Database& database_;
  bool done_ = false;
};

// The names of a result's columns, as QueryEach hands them to its ColumnsSink.
std::vector<std::string> ColumnNames(const std::vector<FieldDef>& fields);

// "no such table: X; statement: SELECT ...": the message every back end raises, the
// table's text or the database's own words with the statement's first line.
CodedText DatabaseErrorText(CodedText text, const std::string& sql);

}  // namespace rg
