#pragma once
// The library parser the JSON events used to come from, kept as the reference our own
// parser is held to: the parser's tests and its fuzz target both compare with it.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/JsonEvents.h"

namespace rg::test {

// Feeds the library's SAX callbacks to JsonEvents as our parser reports them: integers
// above INT64_MAX are Unsigned, every other integer Integer.
struct LibraryEvents {
  using json = nlohmann::json;
  JsonEvents& events;

  bool null() { return events.Null(), true; }
  bool boolean(bool value) { return events.Boolean(value), true; }
  bool number_integer(json::number_integer_t value) { return events.Integer(value), true; }
  bool number_unsigned(json::number_unsigned_t value) {
    if (value > static_cast<uint64_t>(INT64_MAX))
      events.Unsigned(value);
    else
      events.Integer(static_cast<int64_t>(value));
    return true;
  }
  bool number_float(json::number_float_t value, const json::string_t&) {
    return events.Float(value), true;
  }
  bool string(json::string_t& value) { return events.String(value), true; }
  bool binary(json::binary_t&) { return false; }
  bool start_object(std::size_t) { return events.StartObject(), true; }
  bool key(json::string_t& key) { return events.Key(key), true; }
  bool end_object() { return events.EndObject(), true; }
  bool start_array(std::size_t) { return events.StartArray(), true; }
  bool end_array() { return events.EndArray(), true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return false;
  }
};

// The library's events of a text, and whether it took the text for JSON.
inline bool LibraryReadJsonEvents(std::string_view text, JsonEvents& events) {
  LibraryEvents sax{events};
  return nlohmann::json::sax_parse(text.data(), text.data() + text.size(), &sax);
}

}  // namespace rg::test
