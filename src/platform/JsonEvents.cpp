#include "platform/JsonEvents.h"

#include <nlohmann/json.hpp>

namespace rg {
namespace {

using nlohmann::json;

// The parser's event interface, passed on to ours.
struct SaxAdapter {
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
  bool binary(json::binary_t&) { return false; }  // JSON text has none
  bool start_object(std::size_t) { return events.StartObject(), true; }
  bool key(json::string_t& key) { return events.Key(key), true; }
  bool end_object() { return events.EndObject(), true; }
  bool start_array(std::size_t) { return events.StartArray(), true; }
  bool end_array() { return events.EndArray(), true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return false;
  }
};

}  // namespace

void JsonObjectRouter::Key(const std::string& key) {
  if (!object_) return;
  if (depth_ == 1)
    member_ = choose_(key);
  else if (member_)
    member_->Key(key);
}

bool ReadJsonEvents(std::string_view text, JsonEvents& events) {
  SaxAdapter sax{events};
  return json::sax_parse(text.data(), text.data() + text.size(), &sax);
}

}  // namespace rg
