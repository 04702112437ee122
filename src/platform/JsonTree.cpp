#include "platform/JsonTree.h"

namespace rg {

using nlohmann::json;

json* JsonTreeBuilder::Put(json value) {
  if (open_.empty()) {
    root_ = std::move(value);
    if (!root_.is_structured()) done_ = true;
    return &root_;
  }
  json& container = *open_.back();
  if (container.is_array()) {
    container.push_back(std::move(value));
    return &container.back();
  }
  // Like the tree parser, a key given twice keeps its last value.
  json& member = container[key_];
  member = std::move(value);
  return &member;
}

void JsonTreeBuilder::Close() {
  open_.pop_back();
  if (open_.empty()) done_ = true;
}

namespace {

void EmitScalar(const json& value, JsonEvents& events) {
  switch (value.type()) {
    case json::value_t::boolean:
      events.Boolean(value.get<bool>());
      break;
    case json::value_t::number_integer:
      events.Integer(value.get<int64_t>());
      break;
    case json::value_t::number_unsigned:
      EmitWhole(events, value.get<uint64_t>());
      break;
    case json::value_t::number_float:
      events.Float(value.get<double>());
      break;
    case json::value_t::string:
      events.String(value.get_ref<const std::string&>());
      break;
    default:
      events.Null();
      break;  // null; a tree parsed from text holds no binary
  }
}

// A container being walked: the next member or element to emit.
struct Open {
  const json* container;
  json::const_iterator next;
};

}  // namespace

void EmitJsonEvents(const json& tree, JsonEvents& events, const std::function<bool()>& stop) {
  std::vector<Open> open;
  const json* value = &tree;
  for (;;) {
    if (value) {
      if (value->is_object()) {
        events.StartObject();
        open.push_back({value, value->begin()});
      } else if (value->is_array()) {
        events.StartArray();
        open.push_back({value, value->begin()});
      } else {
        EmitScalar(*value, events);
      }
      value = nullptr;
    } else if (open.empty()) {
      return;
    } else if (Open& top = open.back(); top.next != top.container->end()) {
      if (top.container->is_object()) events.Key(top.next.key());
      value = &*top.next++;
      continue;  // a key is no value: nothing to stop after yet
    } else {
      if (top.container->is_object())
        events.EndObject();
      else
        events.EndArray();
      open.pop_back();
    }
    if (stop()) return;
  }
}

}  // namespace rg
