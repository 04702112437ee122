#pragma once
// The host's read-only query: one SQL text per database dialect, named parameters, and
// the result held as a record set that grids and pick lists read like any other.
//
//   qryPesqProduto.Close();
//   qryPesqProduto.SetParam("P_CDPRODUTO", code);  // the screens pass text
//   qryPesqProduto.Open();
//
// Parameter values are kept across Close and Open, as the screens set only the ones that
// change. Fields declared before the first Open are matched to the result's columns by
// name, letter case ignored, and keep their labels, widths and masks.
#include <functional>
#include <string>
#include <vector>

#include "platform/DataSet.h"
#include "sql/Database.h"
#include "sql/SqlParams.h"

namespace rg {

class TADOIBQuery : public TDataSet {
 public:
  explicit TADOIBQuery(std::string name = {});

  // Lines of text: SQL is the generic dialect (SQLite, PostgreSQL) and the fallback of
  // the others when their list is empty.
  std::vector<std::string> SQL, SQL_ORACLE, SQL_MSSQL, SQL_IB;
  // Null: DefaultDatabase().
  Database* Connection = nullptr;

  void SetParam(const std::string& name, const Variant& value);
  // Null when the parameter was never set.
  Variant Param(const std::string& name) const;
  const SqlParams& Params() const { return params_; }
  void ClearParams() { params_.clear(); }

  // Runs the dialect's text and loads the result. Raises EDatabaseError when there is no
  // connection, the connection is closed, or the database refuses the statement (its
  // message in the detail); the query is then closed.
  void Open();
  // The lines of `dialect` ("sqlite", "postgresql", "oracle", "mssql", "interbase")
  // joined by line breaks.
  std::string SqlText(const std::string& dialect) const;

 private:
  Database& ResolveConnection() const;
  void Load(Database& database, const std::string& sql);

  SqlParams params_;
};

// The connection the host's queries use when they name none, set by whoever opened it
// (the desktop, the scenario runner). Not owned.
void SetDefaultDatabase(Database* database);
Database* DefaultDatabase();

// Told of every Open with the query as it runs; the scenario runner prints these.
using QueryTrace = std::function<void(const TADOIBQuery&)>;
void SetQueryTrace(QueryTrace trace);

}  // namespace rg
