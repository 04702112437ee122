/*
 * Reads a scenario file and folds its includes into one JSON document before anything is
 * validated. The included file is the base and the including file is laid over it, so the file
 * nearest the one being run has the last word. LoadScenario then hands the merged result to
 * ParseScenario.
 */
#include "tools/scenario/ScenarioFile.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "tools/scenario/ScenarioErrors.h"

namespace rg::scenario {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// `where` is the JSON path that led to this file, "$" for the outermost and "$.include" for an
// included one, and it opens the failure message.
json ReadJson(const fs::path& file, const std::string& where) {
  std::ifstream in(file);
  if (!in) throw MalformedScenario(where, "cannot read " + file.string());
  std::stringstream text;
  text << in.rdbuf();
  try {
    return json::parse(text.str());
  } catch (const json::parse_error& e) {
    throw MalformedScenario(where, file.string() + " is not JSON: " + e.what());
  }
}

// Resolves links and dots so that one file reached by two spellings compares equal in the cycle
// check. When the file system cannot resolve the path, the result is empty and a purely textual
// clean-up stands in.
fs::path Normalised(const fs::path& file) {
  std::error_code ignored;
  const fs::path canonical = fs::weakly_canonical(file, ignored);
  return canonical.empty() ? file.lexically_normal() : canonical;
}

// `chain` holds the files being read, outermost first, so a file that includes one of
// them closes a cycle.
json LoadChain(const fs::path& file, const std::string& where, std::vector<fs::path>& chain) {
  const fs::path self = Normalised(file);
  for (const fs::path& open : chain)
    if (open == self) throw MalformedScenario(where, "include cycle through " + file.string());
  json document = ReadJson(file, where);
  if (!document.is_object()) throw MalformedScenario("$", file.string() + " is not a JSON object");
  const auto include = document.find("include");
  if (include == document.end()) return document;
  if (!include->is_string()) throw MalformedScenario("$.include", "expected a file path");
  const fs::path included = file.parent_path() / include->get<std::string>();
  // ParseScenario does not list `include` among its keys, so it must be gone before the merge.
  document.erase("include");
  chain.push_back(self);
  json base = LoadChain(included, "$.include", chain);
  // Only files still being read stay in the chain.
  chain.pop_back();
  return MergeJson(std::move(base), document);
}

}  // namespace

json MergeJson(json base, const json& overlay) {
  // Base {"host": {"FiliProc": "0001", "dishLevels": 2}} under {"host": {"dishLevels": 3}} keeps
  // FiliProc and takes 3. A null in the overlay replaces the value; it does not remove the key.
  if (!base.is_object() || !overlay.is_object()) return overlay;
  for (const auto& [key, value] : overlay.items()) {
    auto existing = base.find(key);
    if (existing == base.end())
      base[key] = value;
    else
      *existing = MergeJson(std::move(*existing), value);
  }
  return base;
}

json LoadScenarioJson(const fs::path& file) {
  std::vector<fs::path> chain;
  return LoadChain(file, "$", chain);
}

Scenario LoadScenario(const fs::path& file) {
  return ParseScenario(LoadScenarioJson(file));
}

}  // namespace rg::scenario
