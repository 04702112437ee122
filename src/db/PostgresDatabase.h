#pragma once
// PostgreSQL through libpq. Parameters travel separately from the text (":NAME" becomes
// "$n", one number per distinct name), so no value is ever spliced into SQL.
#include <string>

#include "sql/Database.h"

struct pg_conn;

namespace rg {

// Column types by type OID: int2/int4/int8 -> integer; float4/float8/numeric -> float;
// bool -> Boolean; date/timestamp/timestamptz -> date-time; anything else -> text.
// Texts go as untyped parameters so the server infers them from the statement; numbers,
// Booleans and dates go typed. A name used twice is one parameter, so PostgreSQL must
// be able to give both places the same type.
class PostgresDatabase : public Database {
 public:
  // `conninfo` is a libpq connection string or URI. Raises EDatabaseError with libpq's
  // message (any password in it masked) when the connection fails. A connection the
  // server drops is opened again by the next statement outside a transaction, with
  // what `conninfo` sets: a schema search path set on it afterwards is not kept.
  explicit PostgresDatabase(const std::string& conninfo);
  ~PostgresDatabase() override;
  PostgresDatabase(const PostgresDatabase&) = delete;
  PostgresDatabase& operator=(const PostgresDatabase&) = delete;

  std::string Dialect() const override { return "postgresql"; }
  bool Connected() const override;
  void Close() override;

  DataPacket Query(const std::string& sql, const SqlParams& params = {}) override;
  void QueryEach(const std::string& sql, const SqlParams& params, const ColumnsSink& columns,
                 const RowSink& row) override;
  int64_t ExecuteCount(const std::string& sql, const SqlParams& params = {}) override;
  // COPY in text form: one statement and one stream of rows.
  void InsertRows(const std::string& table, const std::vector<std::string>& columns,
                  const std::vector<Row>& rows) override;
  void ExecuteScript(const std::string& sql) override;

  void Begin() override;
  void Commit() override;
  void Rollback() override;
  bool InTransaction() const override;

 protected:
  // The same server and database, and the same schema search path, which a caller may
  // have set on this connection after it opened.
  std::unique_ptr<Database> OpenAnother() override;

 private:
  void Connect();
  // The connection for the next statement, opened again if the server dropped it.
  pg_conn* Live();
  pg_conn* Handle() const;
  static void Exec(pg_conn* conn, const std::string& sql);
  std::string conninfo_;
  pg_conn* conn_ = nullptr;
  bool streaming_ = false;  // QueryEach's rows are still arriving
  bool begun_ = false;      // a transaction was begun and not yet ended
  bool lost_ = false;       // the server dropped the connection and it is not open again
};

}  // namespace rg
