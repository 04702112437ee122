#pragma once
// The fixed texts of screen PLA08000: its message catalogue and the product lookup's
// SQL per dialect.
#include <string>
#include <vector>

namespace rg::retgeral {

// The catalogue msgPadrao, complete and in order ("key|text").
const std::vector<std::string>& CatalogueLines();

struct DialectTexts {
  std::vector<std::string> generic, oracle, mssql, interbase;
};
const DialectTexts& ProductQueryTexts();

}  // namespace rg::retgeral
