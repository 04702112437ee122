#include "sql/Database.h"

#include "platform/Errors.h"
#include "platform/Text.h"

namespace rg {

// One statement per row: correct on any back end, fast on none.
void Database::InsertRows(const std::string& table, const std::vector<std::string>& columns,
                          const std::vector<Row>& rows) {
  std::string names, values;
  for (const std::string& column : columns) {
    names += (names.empty() ? "" : ", ") + column;
    values += (values.empty() ? ":" : ", :") + column;
  }
  const std::string sql = "INSERT INTO " + table + " (" + names + ") VALUES (" + values + ")";
  for (const Row& row : rows) {
    SqlParams params;
    for (size_t i = 0; i < columns.size(); ++i) params[columns[i]] = row.at(i);
    ExecuteCount(sql, params);
  }
}

// A back end without a cursor of its own still hands the rows over one by one.
void Database::QueryEach(const std::string& sql, const SqlParams& params,
                         const ColumnsSink& columns, const RowSink& row) {
  DataPacket result = Query(sql, params);
  columns(ColumnNames(result.Fields()));
  for (Row& each : result.MutableRows()) row(each);
}

namespace {

// A kept connection the database dropped while it sat idle (a restart, a time-out of the
// network's) is found out by a statement: here, not by the read it was kept for.
bool Answers(Database& db) {
  try {
    db.Query("SELECT 1");
    return true;
  } catch (const EDatabaseError&) {
    return false;
  }
}

}  // namespace

std::vector<Database*> Database::ReadingPartners(size_t wanted) {
  std::vector<Database*> partners;
  if (InTransaction() || !Connected()) return partners;
  for (size_t i = 0; i < wanted; ++i) {
    if (i == partners_.size()) partners_.emplace_back();
    std::unique_ptr<Database>& partner = partners_[i];
    // The reads can still be made on fewer connections, only slower: a database that
    // takes no more connections now must not fail them.
    try {
      if (!partner || !partner->Connected() || !Answers(*partner)) partner = OpenAnother();
    } catch (const EDatabaseError&) {
      partner.reset();
    }
    if (!partner) break;
    partners.push_back(partner.get());
  }
  return partners;
}

Transaction::Transaction(Database& database) : database_(database) {
  database_.Begin();
}

Transaction::~Transaction() {
  if (done_) return;
  // A destructor must not throw; a rollback that fails leaves nothing more to undo here.
  try {
    database_.Rollback();
  } catch (...) {
  }
}

void Transaction::Commit() {
  database_.Commit();
  done_ = true;
}

std::vector<std::string> ColumnNames(const std::vector<FieldDef>& fields) {
  std::vector<std::string> names;
  names.reserve(fields.size());
  for (const FieldDef& field : fields) names.push_back(field.name);
  return names;
}

CodedText DatabaseErrorText(CodedText text, const std::string& sql) {
  text.text = Trim(text.text);
  const std::string line = SqlFirstLine(sql);
  if (!line.empty()) text.text += "; statement: " + line;
  return text;
}

}  // namespace rg
