#include "db/SqliteDatabase.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

#include "db/SqlDateTime.h"
#include "platform/Errors.h"
#include "platform/Text.h"

namespace rg {
namespace {

bool Contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

// What failed, as far as SQLite's extended code and its words tell: it has one code for
// a bad statement, whether its syntax or a name in it.
CodedText Failure(int extendedCode, const std::string& message) {
  ErrorCode code = ErrorCode::DatabaseFailed;
  if (extendedCode == SQLITE_CONSTRAINT_UNIQUE || extendedCode == SQLITE_CONSTRAINT_PRIMARYKEY)
    code = ErrorCode::UniqueViolation;
  else if (Contains(message, "syntax error") || message.rfind("incomplete input", 0) == 0)
    code = ErrorCode::SyntaxError;
  else if (message.rfind("no such ", 0) == 0)
    code = ErrorCode::UnknownObject;
  return ErrorText(code, {message});
}

[[noreturn]] void Fail(sqlite3* db, const std::string& sql) {
  throw EDatabaseError(
      DatabaseErrorText(Failure(sqlite3_extended_errcode(db), sqlite3_errmsg(db)), sql));
}

// "VARCHAR(20)" -> 20; 0 when the declaration gives no length.
int DeclaredSize(const std::string& declared) {
  size_t open = declared.find('(');
  if (open == std::string::npos) return 0;
  int size = 0;
  auto [end, error] =
      std::from_chars(declared.data() + open + 1, declared.data() + declared.size(), size);
  return error == std::errc() && *end == ')' ? size : 0;
}

// Dates and Booleans first: SQLite has no such types, so only the declaration tells.
FieldType DeclaredType(const std::string& declared) {
  if (Contains(declared, "DATE") || Contains(declared, "TIMESTAMP")) return FieldType::DateTime;
  if (Contains(declared, "BOOL")) return FieldType::Boolean;
  if (Contains(declared, "INT")) return FieldType::Integer;
  if (Contains(declared, "REAL") || Contains(declared, "FLOA") || Contains(declared, "DOUB") ||
      Contains(declared, "NUMERIC") || Contains(declared, "DECIMAL") ||
      Contains(declared, "NUMBER"))
    return FieldType::Float;
  return FieldType::String;
}

// The connection's mutex, held for a run of API calls: each call takes it too, and
// taking it again as its owner costs no atomic operation, where taking it afresh does.
class HeldMutex {
 public:
  explicit HeldMutex(sqlite3* db) : HeldMutex(sqlite3_db_mutex(db)) {}
  explicit HeldMutex(sqlite3_mutex* mutex) : mutex_(mutex) { sqlite3_mutex_enter(mutex_); }
  ~HeldMutex() { sqlite3_mutex_leave(mutex_); }
  HeldMutex(const HeldMutex&) = delete;
  HeldMutex& operator=(const HeldMutex&) = delete;

 private:
  sqlite3_mutex* mutex_;
};

// A day and its text, kept while the next rows bind or read the same day: a day's rows
// all carry it.
struct DayText {
  TDateTime value;
  std::string text;
};

class Statement {
 public:
  Statement(sqlite3* db, const std::string& sql) : db_(db), sql_(sql) {
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt_, &tail) !=
        SQLITE_OK)
      Fail(db, sql);
    if (!stmt_) throw EDatabaseError(DatabaseErrorText(ErrorText(ErrorCode::EmptyStatement), sql));
    if (Trim(tail).find_first_not_of(';') != std::string::npos) {
      // The destructor does not run for a constructor that throws.
      sqlite3_finalize(stmt_);
      throw EDatabaseError(DatabaseErrorText(ErrorText(ErrorCode::OneStatementOnly), sql));
    }
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  sqlite3_stmt* Get() const { return stmt_; }
  const std::string& Sql() const { return sql_; }

  void Bind(const SqlParams& params) {
    for (int i = 1, n = sqlite3_bind_parameter_count(stmt_); i <= n; ++i) {
      const char* name = sqlite3_bind_parameter_name(stmt_, i);
      if (!name)
        throw EDatabaseError(DatabaseErrorText(ErrorText(ErrorCode::ParametersMustBeNamed), sql_));
      if (BindValue(i, name + 1, RequireParam(params, name + 1)) != SQLITE_OK) Fail(db_, sql_);
    }
  }

  // The values of `count` rows from `first` by position, for a statement written with
  // "?" placeholders. Texts are bound where they are, without SQLite's copy: the rows
  // must stay as they are until the next BindRows or the statement's end.
  void BindRows(const std::vector<Row>& rows, size_t first, size_t count) {
    sqlite3_reset(stmt_);
    // Sized before any text is bound from it: growing it would move the texts bound.
    const size_t values = count * rows[first].size();
    if (dayTexts_.size() < values) dayTexts_.resize(values);
    int index = 0;
    for (size_t r = first; r < first + count; ++r)
      for (const Variant& value : rows[r]) {
        if (BindInPlace(index + 1, value, dayTexts_[index]) != SQLITE_OK) Fail(db_, sql_);
        ++index;
      }
  }

  // True while there is a row to read.
  bool Step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    Fail(db_, sql_);
  }

 private:
  int BindValue(int index, const char* name, const Variant& value) {
    switch (value.Type()) {
      case VarType::Null:
        return sqlite3_bind_null(stmt_, index);
      case VarType::Boolean:
        return sqlite3_bind_int(stmt_, index, value.ToBool() ? 1 : 0);
      case VarType::Integer:
        return sqlite3_bind_int64(stmt_, index, value.ToInt());
      case VarType::Double:
        return sqlite3_bind_double(stmt_, index, value.ToDouble());
      case VarType::String:
        return BindText(index, value.ToString());
      case VarType::DateTime:
        return BindText(index, SqlDateTimeText(value.ToDateTime()));
      default:
        throw EDatabaseError(
            ErrorText(ErrorCode::ParameterTypeRefused, {name, VarTypeName(value.Type())}));
    }
  }
  int BindText(int index, const std::string& text) {
    return sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                             SQLITE_TRANSIENT);
  }
  int BindStatic(int index, std::string_view text) {
    return sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                             SQLITE_STATIC);
  }
  // A column's day is written once while the rows keep the same one, as a day's rows do.
  int BindInPlace(int index, const Variant& value, DayText& day) {
    if (value.Type() == VarType::String) return BindStatic(index, *value.StringIf());
    if (value.Type() != VarType::DateTime) return BindValue(index, "?", value);
    const TDateTime when = value.ToDateTime();
    if (day.text.empty() || day.value.value != when.value) {
      day.text = SqlDateTimeText(when);
      day.value = when;
    }
    return BindStatic(index, day.text);
  }

  sqlite3* db_;
  const std::string& sql_;
  sqlite3_stmt* stmt_ = nullptr;
  std::vector<DayText> dayTexts_;  // by parameter, bound in place by BindRows
};

// Builds the packet column by column: a column without a declared type takes the type
// of its first non-null value, and an integer column that meets a fraction becomes a
// float column.
class ResultReader {
 public:
  explicit ResultReader(sqlite3_stmt* stmt)
      : stmt_(stmt), mutex_(sqlite3_db_mutex(sqlite3_db_handle(stmt))) {
    int n = sqlite3_column_count(stmt);
    for (int i = 0; i < n; ++i) {
      const char* declared = sqlite3_column_decltype(stmt, i);
      std::string upper = UpperCase(declared ? declared : "");
      Column column;
      column.def = {sqlite3_column_name(stmt, i), FieldType::String, 0};
      column.decided = !upper.empty();
      if (column.decided) {
        column.def.type = DeclaredType(upper);
        column.def.size = column.def.type == FieldType::String ? DeclaredSize(upper) : 0;
      }
      columns_.push_back(column);
    }
  }

  void ReadRow() { ReadRowInto(rows_.emplace_back()); }

  // The row's values are written over where they stand: a row handed back for the next
  // one keeps its room, and no value is built aside and moved in.
  void ReadRowInto(Row& row) {
    const HeldMutex held(mutex_);
    row.resize(columns_.size());
    for (size_t i = 0; i < columns_.size(); ++i) ReadValue(static_cast<int>(i), row[i]);
  }

  std::vector<FieldDef> Fields() const {
    std::vector<FieldDef> defs;
    defs.reserve(columns_.size());
    for (const Column& c : columns_) defs.push_back(c.def);
    return defs;
  }

  DataPacket Finish() {
    DataPacket packet(Fields());
    packet.Reserve(rows_.size());
    for (size_t c = 0; c < columns_.size(); ++c)
      if (columns_[c].def.type == FieldType::Float)
        for (Row& row : rows_)
          if (row[c].Type() == VarType::Integer) row[c] = static_cast<double>(row[c].ToInt());
    for (Row& row : rows_) packet.AddRow(std::move(row));
    return packet;
  }

 private:
  struct Column {
    FieldDef def;
    bool decided = false;
    DayText lastDay;
  };

  // The column's value is read through one call: the connection's mutex, which the
  // value's own calls need, is held for the whole row.
  void ReadValue(int i, Variant& into) {
    sqlite3_value* value = sqlite3_column_value(stmt_, i);
    const int kind = sqlite3_value_type(value);
    if (kind == SQLITE_NULL) {
      into = Variant();
      return;
    }
    Column& column = columns_[static_cast<size_t>(i)];
    if (!column.decided) {
      column.def.type = kind == SQLITE_INTEGER ? FieldType::Integer
                        : kind == SQLITE_FLOAT ? FieldType::Float
                                               : FieldType::String;
      column.decided = true;
    }
    switch (column.def.type) {
      case FieldType::Integer:
        return ReadInteger(column, value, kind, into);
      case FieldType::Float:
        into.SetDouble(ReadFloat(column, value, kind));
        return;
      case FieldType::Boolean:
        into = ReadBoolean(column, value, kind);
        return;
      case FieldType::DateTime:
        into.SetDateTime(ReadDateTime(column, value));
        return;
      default:
        into.SetText(Text(value));
    }
  }

  static void ReadInteger(Column& column, sqlite3_value* v, int kind, Variant& into) {
    if (kind == SQLITE_INTEGER) {
      into.SetInteger(sqlite3_value_int64(v));
      return;
    }
    // A whole REAL stays an integer; the first fraction turns the column into floats.
    const double value = ReadFloat(column, v, kind);
    if (value == std::trunc(value) && std::abs(value) < 9e15) {
      into.SetInteger(static_cast<int64_t>(value));
      return;
    }
    column.def.type = FieldType::Float;
    into.SetDouble(value);
  }

  static double ReadFloat(const Column& column, sqlite3_value* v, int kind) {
    if (kind == SQLITE_INTEGER || kind == SQLITE_FLOAT) return sqlite3_value_double(v);
    const std::string_view text = Text(v);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) NotA(column, "number");
    return value;
  }

  static bool ReadBoolean(const Column& column, sqlite3_value* v, int kind) {
    if (kind == SQLITE_INTEGER || kind == SQLITE_FLOAT) return sqlite3_value_double(v) != 0;
    std::string text = UpperCase(Text(v));
    if (text == "TRUE" || text == "1") return true;
    if (text == "FALSE" || text == "0") return false;
    NotA(column, "Boolean");
  }

  // A list's rows mostly share their day: its text is parsed again only when it changes.
  static TDateTime ReadDateTime(Column& column, sqlite3_value* v) {
    const std::string_view text = Text(v);
    DayText& last = column.lastDay;
    if (text.empty() || text != last.text) {
      std::optional<TDateTime> date = ParseSqlDateTime(text);
      if (!date) NotA(column, "date");
      last.value = *date;
      last.text = text;
    }
    return last.value;
  }

  // Valid until the value is read again.
  static std::string_view Text(sqlite3_value* v) {
    const unsigned char* text = sqlite3_value_text(v);
    return {reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_value_bytes(v))};
  }

  // The value itself stays out of the message: it may be user data.
  [[noreturn]] static void NotA(const Column& column, const char* what) {
    throw EDatabaseError(ErrorText(ErrorCode::ColumnValueNotA, {column.def.name, what}));
  }

  sqlite3_stmt* stmt_;
  sqlite3_mutex* mutex_;
  std::vector<Column> columns_;
  std::vector<Row> rows_;
};

}  // namespace

SqliteDatabase::SqliteDatabase(const std::string& path) {
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI;
  if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw EDatabaseError(ErrorText(ErrorCode::CannotOpenDatabase, {path, message}));
  }
  // The server and the host may write the same file; wait for a lock rather than fail.
  sqlite3_busy_timeout(db_, 5000);
}

SqliteDatabase::~SqliteDatabase() {
  Close();
}

void SqliteDatabase::Close() {
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

std::unique_ptr<Database> SqliteDatabase::OpenAnother() {
  const char* file = sqlite3_db_filename(Handle(), "main");
  if (!file || !*file) return nullptr;
  return std::make_unique<SqliteDatabase>(file);
}

sqlite3* SqliteDatabase::Handle() const {
  if (!db_) throw EDatabaseError(ErrorCode::ConnectionClosed);
  return db_;
}

DataPacket SqliteDatabase::Query(const std::string& sql, const SqlParams& params) {
  Statement statement(Handle(), sql);
  statement.Bind(params);
  ResultReader reader(statement.Get());
  while (statement.Step()) reader.ReadRow();
  return reader.Finish();
}

// A column's type is decided by its first value, as Query decides it; a row is handed
// over before the later ones are read, so the integers of a column that later meets a
// fraction stay integers.
void SqliteDatabase::QueryEach(const std::string& sql, const SqlParams& params,
                               const ColumnsSink& columns, const RowSink& row) {
  Statement statement(Handle(), sql);
  statement.Bind(params);
  ResultReader reader(statement.Get());
  columns(ColumnNames(reader.Fields()));
  Row values;
  while (statement.Step()) {
    reader.ReadRowInto(values);
    row(values);
  }
}

int64_t SqliteDatabase::ExecuteCount(const std::string& sql, const SqlParams& params) {
  Statement statement(Handle(), sql);
  statement.Bind(params);
  while (statement.Step()) {
  }
  return sqlite3_changes64(db_);
}

namespace {

// "INSERT INTO T (A, B) VALUES (?, ?)" and, after a line break, one more "(?, ?)" for
// each further row, so that an error names the statement by its first line, as for one
// row.
std::string InsertSql(const std::string& table, const std::vector<std::string>& columns,
                      size_t rows) {
  std::string names, marks;
  for (const std::string& column : columns) {
    names += (names.empty() ? "" : ", ") + column;
    marks += marks.empty() ? "(?" : ", ?";
  }
  marks += ')';
  std::string sql = "INSERT INTO " + table + " (" + names + ") VALUES " + marks;
  for (size_t i = 1; i < rows; ++i) sql += "\n, " + marks;
  return sql;
}

// SQLite opens the table and each of its indexes once a statement, which costs more than
// a row; a few dozen rows a statement take most of that out.
constexpr size_t kRowsPerInsert = 256;

}  // namespace

// A few prepared statements of many rows each, reused for all the rows.
void SqliteDatabase::InsertRows(const std::string& table, const std::vector<std::string>& columns,
                                const std::vector<Row>& rows) {
  if (rows.empty()) return;
  // Checked before the first row goes in, so a refusal stores none of them.
  for (const Row& row : rows)
    if (row.size() != columns.size())
      throw EDatabaseError(
          DatabaseErrorText(ErrorText(ErrorCode::RowWidthMismatch), InsertSql(table, columns, 1)));
  const size_t variables =
      static_cast<size_t>(sqlite3_limit(Handle(), SQLITE_LIMIT_VARIABLE_NUMBER, -1));
  const size_t perStatement =
      std::clamp<size_t>(variables / std::max<size_t>(columns.size(), 1), 1, kRowsPerInsert);
  std::string sql;
  std::unique_ptr<Statement> statement;
  for (size_t first = 0; first < rows.size(); first += perStatement) {
    const size_t count = std::min(perStatement, rows.size() - first);
    if (!statement || count != perStatement) {
      statement.reset();
      sql = InsertSql(table, columns, count);
      statement = std::make_unique<Statement>(db_, sql);
    }
    const HeldMutex held(db_);
    statement->BindRows(rows, first, count);
    while (statement->Step()) {
    }
  }
}

void SqliteDatabase::ExecuteScript(const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(Handle(), sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error ? error : sqlite3_errmsg(db_);
    sqlite3_free(error);
    throw EDatabaseError(DatabaseErrorText(Failure(sqlite3_extended_errcode(db_), message), sql));
  }
}

bool SqliteDatabase::InTransaction() const {
  return sqlite3_get_autocommit(Handle()) == 0;
}

// IMMEDIATE takes the write lock at once, so two writers wait for each other instead of
// one of them failing halfway through its transaction.
void SqliteDatabase::Begin() {
  if (InTransaction()) throw EDatabaseError(ErrorCode::TransactionInProgress);
  ExecuteScript("BEGIN IMMEDIATE");
}

void SqliteDatabase::Commit() {
  if (!InTransaction()) throw EDatabaseError(ErrorCode::NoTransaction);
  ExecuteScript("COMMIT");
}

void SqliteDatabase::Rollback() {
  if (!InTransaction()) throw EDatabaseError(ErrorCode::NoTransaction);
  ExecuteScript("ROLLBACK");
}

}  // namespace rg
