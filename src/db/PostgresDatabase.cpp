#include "db/PostgresDatabase.h"

#include <libpq-fe.h>

#include <charconv>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "db/SqlDateTime.h"
#include "platform/Errors.h"
#include "platform/ScopeGuard.h"
#include "platform/Text.h"

namespace rg {
namespace {

// Type OIDs of the built-in types, fixed by PostgreSQL's catalogue.
enum TypeOid : unsigned {
  // As a parameter type, zero leaves the choice to the server, which infers it from where the
  // parameter stands.
  kUnknown = 0,
  kBool = 16,
  kInt8 = 20,
  kInt2 = 21,
  kInt4 = 23,
  kFloat4 = 700,
  kFloat8 = 701,
  kBpchar = 1042,
  kVarchar = 1043,
  kDate = 1082,
  kTimestamp = 1114,
  kTimestampTz = 1184,
  kNumeric = 1700,
};

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

FieldType TypeOf(unsigned oid) {
  switch (oid) {
    case kInt2:
    case kInt4:
    case kInt8:
      return FieldType::Integer;
    case kFloat4:
    case kFloat8:
    // An exact numeric becomes a double, so digits beyond about fifteen significant ones may be
    // rounded.
    case kNumeric:
      return FieldType::Float;
    case kBool:
      return FieldType::Boolean;
    case kDate:
    case kTimestamp:
    case kTimestampTz:
      return FieldType::DateTime;
    default:
      return FieldType::String;
  }
}

// varchar(n) and char(n) report n plus the four bytes of the length header.
int SizeOf(const PGresult* result, int column) {
  unsigned oid = PQftype(result, column);
  int modifier = PQfmod(result, column);
  // A varchar(20) reports 24 and gives 20. A varchar without a limit reports -1 and gives 0,
  // meaning no declared size.
  return (oid == kVarchar || oid == kBpchar) && modifier > 4 ? modifier - 4 : 0;
}

// libpq's messages name the host and user; the password, should one echo, is masked.
std::string MaskPassword(std::string message, const std::string& conninfo) {
  PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), nullptr);
  if (!options) return message;
  for (PQconninfoOption* o = options; o->keyword; ++o) {
    // An empty password must be skipped: find would match it at position 0 every time and the loop
    // below would not end.
    if (std::string(o->keyword) != "password" || !o->val || !*o->val) continue;
    std::string password = o->val;
    for (size_t at; (at = message.find(password)) != std::string::npos;)
      message.replace(at, password.size(), "***");
  }
  PQconninfoFree(options);
  return message;
}

// The server's SQLSTATE says what failed; a connection that went down leaves none.
ErrorCode CodeOf(const PGresult* result, PGconn* conn) {
  // Checked first, because a lost connection may come with no result or with one that carries no
  // SQLSTATE.
  if (PQstatus(conn) == CONNECTION_BAD) return ErrorCode::ConnectionLost;
  const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  const std::string_view sqlState = state ? state : "";
  if (sqlState == "23505") return ErrorCode::UniqueViolation;
  if (sqlState == "42601") return ErrorCode::SyntaxError;
  // Undefined table, undefined column and undefined function, in that order.
  if (sqlState == "42P01" || sqlState == "42703" || sqlState == "42883")
    return ErrorCode::UnknownObject;
  // Class 08 is the connection's; 57P01 to 57P03 a server shutting down or starting.
  if (sqlState.starts_with("08") || sqlState.starts_with("57P")) return ErrorCode::ConnectionLost;
  return ErrorCode::DatabaseFailed;
}

CodedText Failure(const PGresult* result, PGconn* conn) {
  // The primary message is the server's own sentence without severity or position. When there is
  // no result, or libpq made the error itself, the connection's last message stands in.
  const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  return ErrorText(CodeOf(result, conn), {primary ? primary : PQerrorMessage(conn)});
}

// The shortest text that reads back as the same double: how parameters and COPY send
// one.
void AppendDouble(std::string& out, double value) {
  // The longest text to_chars can give for a double here is 24 characters, such as
  // -2.2250738585072014e-308, so the buffer always suffices.
  char buffer[32];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, end);
}

// Parameter values in libpq's text form, kept alive for the call.
class BoundParams {
 public:
  // Works in two passes. The char pointers are taken only once the texts are all in place, since a
  // growing vector would move short strings and leave earlier pointers dangling. Position i in
  // names is parameter $i+1.
  BoundParams(const std::vector<std::string>& names, const SqlParams& params) {
    texts_.reserve(names.size());
    for (const std::string& name : names) Add(name, RequireParam(params, name));
    for (const std::optional<std::string>& text : texts_)
      values_.push_back(text ? text->c_str() : nullptr);
  }
  int Count() const { return static_cast<int>(values_.size()); }
  const unsigned* Types() const { return types_.data(); }
  const char* const* Values() const { return values_.data(); }

 private:
  void Add(const std::string& name, const Variant& value) {
    switch (value.Type()) {
      case VarType::Null:
        return Push(std::nullopt, kUnknown);
      case VarType::Boolean:
        return Push(value.ToBool() ? "true" : "false", kBool);
      case VarType::Integer:
        return Push(std::to_string(value.ToInt()), kInt8);
      case VarType::Double:
        return Push(DoubleText(value.ToDouble()), kFloat8);
      // Untyped, so the statement decides: a text compared with a number column is read
      // as a number, as the screens' text parameters expect.
      case VarType::String:
        return Push(value.ToString(), kUnknown);
      case VarType::DateTime:
        return Push(SqlDateTimeText(value.ToDateTime()), kTimestamp);
      default:
        throw EDatabaseError(
            ErrorText(ErrorCode::ParameterTypeRefused, {name, VarTypeName(value.Type())}));
    }
  }
  void Push(std::optional<std::string> text, unsigned type) {
    texts_.push_back(std::move(text));
    types_.push_back(type);
  }
  static std::string DoubleText(double value) {
    std::string text;
    AppendDouble(text, value);
    return text;
  }

  // The three vectors run in parallel, one entry per parameter. values_ points into texts_, so
  // texts_ must not change after construction; an empty optional becomes the null pointer libpq
  // reads as SQL null.
  std::vector<std::optional<std::string>> texts_;
  std::vector<unsigned> types_;
  std::vector<const char*> values_;
};

// A statement as libpq's calls take it: its text with $1, $2... and the values bound in
// that order.
class BoundStatement {
 public:
  BoundStatement(const std::string& sql, const SqlParams& params)
      : positional_(ToPositionalSql(sql)), bound_(positional_.names, params) {}
  PGresult* Exec(PGconn* conn) const {
    return PQexecParams(conn, positional_.text.c_str(), bound_.Count(), bound_.Types(),
                        bound_.Values(), nullptr, nullptr, 0);
  }
  bool Send(PGconn* conn) const {
    return PQsendQueryParams(conn, positional_.text.c_str(), bound_.Count(), bound_.Types(),
                             bound_.Values(), nullptr, nullptr, 0) != 0;
  }

 private:
  PositionalSql positional_;
  BoundParams bound_;
};

[[noreturn]] void NotA(const FieldDef& field, const char* what) {
  throw EDatabaseError(ErrorText(ErrorCode::ColumnValueNotA, {field.name, what}));
}

Variant ReadValue(std::string_view text, const FieldDef& field) {
  switch (field.type) {
    case FieldType::Integer: {
      int64_t value = 0;
      auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
      // Both tests are needed: the error code catches overflow and text with no digits, the end
      // position catches leftovers. "12a" parses as 12 but stops at the a, so it is refused.
      if (error != std::errc() || end != text.data() + text.size()) NotA(field, "whole number");
      return value;
    }
    case FieldType::Float: {
      double value = 0;
      // from_chars expects a decimal point whatever the process locale, which matches what the
      // server sends.
      auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
      if (error != std::errc() || end != text.data() + text.size()) NotA(field, "number");
      return value;
    }
    case FieldType::Boolean:
      return text == "t" || text == "true";
    case FieldType::DateTime: {
      std::optional<TDateTime> date = ParseSqlDateTime(text);
      if (!date) NotA(field, "date");
      return *date;
    }
    default:
      return std::string(text);
  }
}

std::vector<FieldDef> FieldsOf(const PGresult* result) {
  std::vector<FieldDef> defs;
  for (int c = 0; c < PQnfields(result); ++c) {
    FieldType type = TypeOf(PQftype(result, c));
    defs.push_back({PQfname(result, c), type, type == FieldType::String ? SizeOf(result, c) : 0});
  }
  return defs;
}

void ReadRow(const PGresult* result, int r, const std::vector<FieldDef>& defs, Row& row) {
  row.clear();
  row.reserve(defs.size());
  for (int c = 0; c < static_cast<int>(defs.size()); ++c) {
    // libpq returns an empty string for a null cell, so null has to be asked for separately or it
    // would be confused with an empty text and fail to parse as a number.
    if (PQgetisnull(result, r, c)) {
      row.emplace_back();
      continue;
    }
    // The view points into the result's memory and is valid only until PQclear; ReadValue copies a
    // text before returning it.
    std::string_view text(PQgetvalue(result, r, c), static_cast<size_t>(PQgetlength(result, r, c)));
    row.push_back(ReadValue(text, defs[static_cast<size_t>(c)]));
  }
}

DataPacket ToPacket(const PGresult* result) {
  DataPacket packet(FieldsOf(result));
  const int rows = PQntuples(result);
  packet.Reserve(static_cast<size_t>(rows));
  for (int r = 0; r < rows; ++r) {
    Row row;
    ReadRow(result, r, packet.Fields(), row);
    packet.AddRow(std::move(row));
  }
  return packet;
}

bool Succeeded(const PGresult* result) {
  // A missing result means libpq could not even build one, and counts as failure. So does an empty
  // statement, and a started COPY, whose status InsertRows tests for itself.
  ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
  return status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK;
}

Result Run(PGconn* conn, const std::string& sql, const SqlParams& params) {
  Result result(BoundStatement(sql, params).Exec(conn), &PQclear);
  if (!Succeeded(result.get()))
    throw EDatabaseError(DatabaseErrorText(Failure(result.get(), conn), sql));
  return result;
}

// A value in COPY's text form: \N for null, and the four characters that would end a
// field or a row escaped.
void AppendCopyValue(std::string& out, const Variant& value) {
  switch (value.Type()) {
    case VarType::Null:
      out += "\\N";
      return;
    case VarType::Boolean:
      out += value.ToBool() ? 't' : 'f';
      return;
    case VarType::Integer:
      out += std::to_string(value.ToInt());
      return;
    case VarType::Double:
      AppendDouble(out, value.ToDouble());
      return;
    case VarType::DateTime:
      out += SqlDateTimeText(value.ToDateTime());
      return;
    case VarType::String:
      for (char c : *value.StringIf()) {
        switch (c) {
          // Doubling the backslash also keeps a text that reads \N from being taken as null: it
          // travels as \\N and is stored unchanged.
          case '\\':
            out += "\\\\";
            break;
          case '\n':
            out += "\\n";
            break;
          case '\r':
            out += "\\r";
            break;
          case '\t':
            out += "\\t";
            break;
          default:
            out += c;
        }
      }
      return;
    default:
      throw EDatabaseError(ErrorText(ErrorCode::CopyValueType, {VarTypeName(value.Type())}));
  }
}

}  // namespace

PostgresDatabase::PostgresDatabase(const std::string& conninfo) : conninfo_(conninfo) {
  // A malformed string would be echoed in part by libpq, password and all.
  PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), nullptr);
  if (!options) throw EDatabaseError(ErrorCode::InvalidConnectionString);
  PQconninfoFree(options);
  Connect();
}

void PostgresDatabase::Connect() {
  PGconn* conn = PQconnectdb(conninfo_.c_str());
  if (PQstatus(conn) != CONNECTION_OK) {
    std::string message = conn ? PQerrorMessage(conn) : "out of memory";
    PQfinish(conn);
    throw EDatabaseError(
        ErrorText(ErrorCode::CannotConnect, {Trim(MaskPassword(message, conninfo_))}));
  }
  conn_ = conn;
  // Notices ("already exists, skipping") are no errors and must not reach stderr.
  PQsetNoticeProcessor(
      conn_, [](void*, const char*) {}, nullptr);
  PQsetClientEncoding(conn_, "UTF8");
  // Dates must come back in the one text form the reader parses, whatever the server's
  // default.
  Exec(conn_, "SET DateStyle TO ISO, YMD");
  // A big day's statements are costed high enough to be compiled before they run, and the
  // compiling took longer than running them (half a second of a first open's copy).
  Exec(conn_, "SET jit TO off");
}

// A connection the server dropped (restarted, or cut off by the network) is opened again
// by the next statement, so the application server does not stay down with it. Not
// inside a transaction, whose statements must go on failing until it is rolled back
// rather than run on a connection outside it; and not while rows stream in.
PGconn* PostgresDatabase::Live() {
  if (conn_ && PQstatus(conn_) == CONNECTION_BAD && !begun_ && !streaming_) {
    PQfinish(conn_);
    conn_ = nullptr;
    lost_ = true;
  }
  // While the server is still down this fails again, and the next statement tries anew.
  if (!conn_ && lost_) Connect();
  lost_ = false;
  return Handle();
}

std::unique_ptr<Database> PostgresDatabase::OpenAnother() {
  const DataPacket path = Query("SELECT current_setting('search_path') AS PATH");
  auto other = std::make_unique<PostgresDatabase>(conninfo_);
  other->Query("SELECT set_config('search_path', :PATH, false)", {{"PATH", path.Rows()[0][0]}});
  return other;
}

PostgresDatabase::~PostgresDatabase() {
  Close();
}

bool PostgresDatabase::Connected() const {
  // PQstatus gives the last known state without contacting the server, so a dropped link shows
  // only after a call has failed on it.
  return conn_ != nullptr && PQstatus(conn_) == CONNECTION_OK;
}

void PostgresDatabase::Close() {
  PQfinish(conn_);
  conn_ = nullptr;
  lost_ = false;
  begun_ = false;
}

pg_conn* PostgresDatabase::Handle() const {
  if (!conn_) throw EDatabaseError(ErrorCode::ConnectionClosed);
  // A statement sent meanwhile would first throw away the rows still to come.
  if (streaming_) throw EDatabaseError(ErrorCode::ConnectionBusy);
  return conn_;
}

DataPacket PostgresDatabase::Query(const std::string& sql, const SqlParams& params) {
  Result result = Run(Live(), sql, params);
  return ToPacket(result.get());
}

// Rows come one result each as the server sends them, so reading them goes on while
// the server still produces the rest, and the answer is never held whole. Every result
// is taken before leaving, whatever the sinks raise, so the connection stays usable.
void PostgresDatabase::QueryEach(const std::string& sql, const SqlParams& params,
                                 const ColumnsSink& columns, const RowSink& row) {
  PGconn* conn = Live();
  if (!BoundStatement(sql, params).Send(conn))
    throw EDatabaseError(DatabaseErrorText(Failure(nullptr, conn), sql));
  const ScopeExit drain([this, conn] {
    while (PGresult* rest = PQgetResult(conn)) PQclear(rest);
    streaming_ = false;
  });
  streaming_ = true;
  if (!PQsetSingleRowMode(conn))
    throw EDatabaseError(DatabaseErrorText(Failure(nullptr, conn), sql));
  std::vector<FieldDef> defs;
  Row values;
  while (PGresult* next = PQgetResult(conn)) {
    const Result result(next, &PQclear);
    const ExecStatusType status = PQresultStatus(next);
    if (status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK)
      throw EDatabaseError(DatabaseErrorText(Failure(next, conn), sql));
    if (defs.empty()) {
      defs = FieldsOf(next);
      columns(ColumnNames(defs));
    }
    if (status == PGRES_TUPLES_OK) continue;  // the end of the rows
    ReadRow(next, 0, defs, values);
    row(values);
  }
}

int64_t PostgresDatabase::ExecuteCount(const std::string& sql, const SqlParams& params) {
  Result result = Run(Live(), sql, params);
  const char* count = PQcmdTuples(result.get());
  int64_t rows = 0;
  std::from_chars(count, count + std::char_traits<char>::length(count), rows);
  return rows;
}

void PostgresDatabase::InsertRows(const std::string& table, const std::vector<std::string>& columns,
                                  const std::vector<Row>& rows) {
  if (rows.empty()) return;
  PGconn* conn = Live();
  std::string names;
  for (const std::string& column : columns) names += (names.empty() ? "" : ", ") + column;
  const std::string sql = "COPY " + table + " (" + names + ") FROM STDIN";
  // Checked before the copy starts, so a refusal leaves the transaction usable.
  for (const Row& row : rows)
    if (row.size() != columns.size())
      throw EDatabaseError(DatabaseErrorText(ErrorText(ErrorCode::RowWidthMismatch), sql));
  Result started(PQexec(conn, sql.c_str()), &PQclear);
  if (!started || PQresultStatus(started.get()) != PGRES_COPY_IN)
    throw EDatabaseError(DatabaseErrorText(Failure(started.get(), conn), sql));
  constexpr size_t kChunk = 1 << 20;
  std::string buffer;
  CodedText refusal;
  try {
    for (const Row& row : rows) {
      for (size_t i = 0; i < row.size(); ++i) {
        if (i) buffer += '\t';
        AppendCopyValue(buffer, row[i]);
      }
      buffer += '\n';
      if (buffer.size() >= kChunk) {
        if (PQputCopyData(conn, buffer.data(), static_cast<int>(buffer.size())) != 1)
          throw EDatabaseError(Failure(nullptr, conn));
        buffer.clear();
      }
    }
    if (!buffer.empty() && PQputCopyData(conn, buffer.data(), static_cast<int>(buffer.size())) != 1)
      throw EDatabaseError(Failure(nullptr, conn));
  } catch (const EDatabaseError& e) {
    refusal = e.CodedMessage();
  }
  // Ending the copy with a refusal makes the server drop what it received.
  PQputCopyEnd(conn, refusal.text.empty() ? nullptr : refusal.text.c_str());
  CodedText failure;
  while (PGresult* raw = PQgetResult(conn)) {
    Result result(raw, &PQclear);
    if (failure.text.empty() && !Succeeded(result.get())) failure = Failure(result.get(), conn);
  }
  if (!refusal.text.empty()) throw EDatabaseError(DatabaseErrorText(refusal, sql));
  if (!failure.text.empty()) throw EDatabaseError(DatabaseErrorText(failure, sql));
}

void PostgresDatabase::ExecuteScript(const std::string& sql) {
  Exec(Live(), sql);
}

void PostgresDatabase::Exec(PGconn* conn, const std::string& sql) {
  Result result(PQexec(conn, sql.c_str()), &PQclear);
  if (!Succeeded(result.get()))
    throw EDatabaseError(DatabaseErrorText(Failure(result.get(), conn), sql));
}

bool PostgresDatabase::InTransaction() const {
  PGTransactionStatusType status = PQtransactionStatus(Handle());
  // A failed transaction still counts as open, since the server refuses further work until it is
  // rolled back.
  return status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
}

void PostgresDatabase::Begin() {
  if (InTransaction()) throw EDatabaseError(ErrorCode::TransactionInProgress);
  Exec(Live(), "BEGIN");
  begun_ = true;
}

// COMMIT of a transaction that already failed silently rolls back; say so instead. On a
// connection that went down, COMMIT fails as lost: the transaction went with it.
void PostgresDatabase::Commit() {
  if (!std::exchange(begun_, false) && !InTransaction())
    throw EDatabaseError(ErrorCode::NoTransaction);
  if (PQtransactionStatus(Handle()) == PQTRANS_INERROR) {
    Exec(Handle(), "ROLLBACK");
    throw EDatabaseError(ErrorCode::TransactionRolledBack);
  }
  Exec(Handle(), "COMMIT");
}

// A transaction whose connection went down was rolled back by the server already.
void PostgresDatabase::Rollback() {
  if (std::exchange(begun_, false) && PQstatus(Handle()) == CONNECTION_BAD) return;
  if (!InTransaction()) throw EDatabaseError(ErrorCode::NoTransaction);
  Exec(Handle(), "ROLLBACK");
}

}  // namespace rg
