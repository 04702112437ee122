#pragma once
// A query's rows handled on a thread of their own while the database cursor goes on
// reading: for answers of many rows, where making something of each row costs about as
// much as reading it.
#include <functional>
#include <string>

#include "sql/Database.h"

namespace rg::app {

// Hands every row of the statement's result to `handle`, in the order the database yields
// them, on a second thread; returns when all are handled. What either side raises is
// raised here once both have stopped, so `handle` may use what the caller holds, but
// nothing else the calling thread touches meanwhile, and never the database.
void QueryEachAside(Database& db, const std::string& sql, const SqlParams& params,
                    const std::function<void(Row& row)>& handle);

}  // namespace rg::app
