#pragma once
// Between JSON trees and JSON events: small values read from a stream become trees
// (an id, an error, a field definition), and a tree in memory can feed a stream reader.
#include <functional>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/JsonEvents.h"

namespace rg {

// Builds the tree of one value from its events.
class JsonTreeBuilder final : public JsonEvents {
 public:
  bool Done() const { return done_; }
  nlohmann::json& Tree() { return root_; }

  void Null() override { Put(nullptr); }
  void Boolean(bool value) override { Put(value); }
  void Integer(int64_t value) override { Put(value); }
  void Unsigned(uint64_t value) override { Put(value); }
  void Float(double value) override { Put(value); }
  void String(std::string_view value) override { Put(std::string(value)); }
  void StartObject() override { Open(nlohmann::json::object()); }
  void Key(std::string_view key) override { key_ = key; }
  void EndObject() override { Close(); }
  void StartArray() override { Open(nlohmann::json::array()); }
  void EndArray() override { Close(); }

 private:
  nlohmann::json* Put(nlohmann::json value);
  void Open(nlohmann::json container) { open_.push_back(Put(std::move(container))); }
  void Close();

  nlohmann::json root_;
  std::vector<nlohmann::json*> open_;
  std::string key_;
  bool done_ = false;
};

// Feeds the events of a tree to `events`, depth first and without recursion, so a deep
// tree cannot exhaust the stack; stops early once `stop` answers true.
void EmitJsonEvents(const nlohmann::json& tree, JsonEvents& events,
                    const std::function<bool()>& stop);

}  // namespace rg
