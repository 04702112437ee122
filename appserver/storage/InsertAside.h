#pragma once
// Rows made on a thread of their own while the database connection inserts those made
// before: for inserts of many rows, where making each row costs about as much as storing
// it.
#include <functional>
#include <string>
#include <vector>

#include "sql/Database.h"

namespace rg::app {

using RowEmitter = std::function<void(Row row)>;

// Runs `produce` on a second thread; every row it hands to its emitter is inserted into
// `table` by the calling thread, in batches and in the order emitted. Returns when all
// are inserted. The first failure of either side is raised here once both have stopped,
// with the rows inserted so far left to the caller's transaction; `produce` may use what
// the caller holds, but nothing the calling thread touches meanwhile, and never the
// database.
void InsertRowsAside(Database& db, const std::string& table,
                     const std::vector<std::string>& columns,
                     const std::function<void(const RowEmitter& emit)>& produce);

}  // namespace rg::app
