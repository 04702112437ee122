#pragma once
// A reader of JSON events that does nothing with them: the floor a parser is timed
// against, and the base of a test reader that looks at a few events only.
#include "platform/JsonEvents.h"

namespace rg {

class IgnoredJsonEvents : public JsonEvents {
 public:
  void Null() override {}
  void Boolean(bool) override {}
  void Integer(int64_t) override {}
  void Unsigned(uint64_t) override {}
  void Float(double) override {}
  void String(std::string_view) override {}
  void StartObject() override {}
  void Key(std::string_view) override {}
  void EndObject() override {}
  void StartArray() override {}
  void EndArray() override {}
};

}  // namespace rg
