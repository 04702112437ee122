#include "host/Query.h"

#include "host/HostTexts.h"
#include "platform/Errors.h"
#include "platform/Text.h"

namespace rg {
namespace {

Database* defaultDatabase = nullptr;

QueryTrace& Trace() {
  static QueryTrace trace;
  return trace;
}

// Only a fault in a screen edits a lookup: nothing the user can do about it.
[[noreturn]] void RefuseChange(TDataSet& set) {
  throw EDatabaseError(ErrorCode::InternalError,
                       "Query '" + set.Name() + "' is read-only and cannot be modified");
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    if (!text.empty()) text += '\n';
    text += line;
  }
  return text;
}

}  // namespace

void SetDefaultDatabase(Database* database) {
  defaultDatabase = database;
}
Database* DefaultDatabase() {
  return defaultDatabase;
}

void SetQueryTrace(QueryTrace trace) {
  Trace() = std::move(trace);
}

// The refusals sit in the Before* events because the record set runs those on every
// path into a change, including Edit on an empty set (which inserts).
TADOIBQuery::TADOIBQuery(std::string name) : TDataSet(std::move(name)) {
  BeforeEdit = RefuseChange;
  BeforeInsert = RefuseChange;
  BeforeDelete = RefuseChange;
}

void TADOIBQuery::SetParam(const std::string& name, const Variant& value) {
  params_.insert_or_assign(name, value);
}

Variant TADOIBQuery::Param(const std::string& name) const {
  auto it = params_.find(name);
  return it == params_.end() ? Variant() : it->second;
}

std::string TADOIBQuery::SqlText(const std::string& dialect) const {
  const std::vector<std::string>* lines = &SQL;
  if (SameText(dialect, "oracle")) lines = &SQL_ORACLE;
  if (SameText(dialect, "mssql")) lines = &SQL_MSSQL;
  if (SameText(dialect, "interbase")) lines = &SQL_IB;
  return JoinLines(lines->empty() ? SQL : *lines);
}

Database& TADOIBQuery::ResolveConnection() const {
  Database* database = Connection ? Connection : DefaultDatabase();
  if (!database) {
    throw EDatabaseError(ErrorCode::NoLookupDatabase,
                         "Query '" + Name() + "' has no database connection");
  }
  if (!database->Connected()) {
    throw EDatabaseError(ErrorCode::LookupDatabaseClosed,
                         "Query '" + Name() + "': the database connection is closed");
  }
  return *database;
}

// Runs again when already open: the screens close, set parameters and open, and a
// forgotten Close should not leave the previous result on show.
void TADOIBQuery::Open() {
  try {
    Database& database = ResolveConnection();
    const std::string sql = SqlText(database.Dialect());
    if (Trim(sql).empty()) {
      throw EDatabaseError(ErrorCode::InternalError, "Query '" + Name() + "' has no SQL text");
    }
    if (Trace()) Trace()(*this);
    Load(database, sql);
  } catch (...) {
    // The previous result must not stay on show as if it answered these parameters.
    Close();
    throw;
  }
}

// A statement the database refuses and an answer the declared fields cannot take are
// the same to the user: the lookup could not be read.
void TADOIBQuery::Load(Database& database, const std::string& sql) {
  try {
    SetData(Variant(database.Query(sql, params_)));
  } catch (const EDatabaseError& e) {
    throw EDatabaseError(ErrorCode::LookupFailed, "Query '" + Name() + "': " + e.DetailOrMessage());
  }
}

}  // namespace rg
