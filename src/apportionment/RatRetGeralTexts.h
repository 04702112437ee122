#pragma once
// The fixed texts of screen PLA08002: its message catalogue and its queries' SQL.
#include <string>
#include <vector>

namespace rg::ratretgeral {

// The catalogue msgPadrao, complete and in order ("key|text").
const std::vector<std::string>& CatalogueLines();

// One text for every database dialect.
const std::vector<std::string>& DishTypeQueryText();
const std::vector<std::string>& DishListQueryText();
const std::vector<std::string>& DishCheckQueryText();

}  // namespace rg::ratretgeral
