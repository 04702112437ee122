#pragma once
// A list's rows as the open and the refresh of the withdrawal screen answer them.
#include <functional>
#include <string>

#include "sql/Database.h"

namespace rg::app {

class ResultText;
// The list's rows in the screens' layouts, added to an answer: its detail rows
// (cdsRetGeral) and grid lines (cdsRetGeralAgrup), then what `between` adds, then its
// apportionment rows (cdsRateioGeral). Rows of a product no longer registered are left
// out; rows come in product tree order and number order within it, lines in product tree
// and stock place order, numbered so in NRLINHA.
void AddListRows(ResultText& answer, Database& db, const std::string& list,
                 const std::function<void()>& between = {});

}  // namespace rg::app
