#include "host/Database.h"

#include "platform/Text.h"

namespace rg {
namespace {
Database* defaultDatabase = nullptr;
}  // namespace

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

std::string DatabaseErrorText(const std::string& message, const std::string& sql) {
  std::string text = Trim(message);
  std::string line = SqlFirstLine(sql);
  return line.empty() ? text : text + "; statement: " + line;
}

void SetDefaultDatabase(Database* database) {
  defaultDatabase = database;
}
Database* DefaultDatabase() {
  return defaultDatabase;
}

}  // namespace rg
