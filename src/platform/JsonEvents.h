#pragma once
// JSON read as a stream of events instead of a tree, for the large answers of the wire:
// a reader builds the values it wants as the text goes by, and nothing else stays in
// memory. A string or key is seen in place, most often in the text itself: the view is
// good for the call only.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace rg {

class JsonEvents {
 public:
  virtual ~JsonEvents() = default;
  virtual void Null() = 0;
  virtual void Boolean(bool value) = 0;
  virtual void Integer(int64_t value) = 0;
  virtual void Unsigned(uint64_t value) = 0;  // only above the range of int64_t
  virtual void Float(double value) = 0;
  virtual void String(std::string_view value) = 0;
  virtual void StartObject() = 0;
  virtual void Key(std::string_view key) = 0;
  virtual void EndObject() = 0;
  virtual void StartArray() = 0;
  virtual void EndArray() = 0;
};

// A whole number without a sign, told as an integer while int64_t holds it.
inline void EmitWhole(JsonEvents& events, uint64_t value) {
  if (value > static_cast<uint64_t>(INT64_MAX))
    events.Unsigned(value);
  else
    events.Integer(static_cast<int64_t>(value));
}

// The byte order mark ReadJsonEvents passes over at the start of a text, and there only:
// a part of a text cut apart that starts with one is no JSON where it stands.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Feeds the events of `text` to `events`. False when the text is not exactly one JSON
// value; the events up to the fault have been fed by then. Exceptions raised by
// `events` pass through.
bool ReadJsonEvents(std::string_view text, JsonEvents& events);

// Follows one value's events to its end, for a reader that passes over a value.
class JsonValueSpan {
 public:
  enum class Step { Scalar, Open, Close };
  // True when this event ends the value.
  bool Ends(Step step) {
    depth_ += step == Step::Open ? 1 : step == Step::Close ? -1 : 0;
    return depth_ == 0;
  }

 private:
  int depth_ = 0;
};

// The events inside one JSON object or array, for a reader that sends each member or
// element on to a reader of its choosing: every event reaches the derived class's
// On(step, forward, starts) with the call that forwards it; `starts` is true for the
// opening of a container of the kind the reader takes.
enum class JsonContainer { Object, Array };

template <typename Derived, JsonContainer kTakes>
class JsonContainerReader : public JsonEvents {
 public:
  void Null() override {
    Self().On(Step::Scalar, [](JsonEvents& e) { e.Null(); });
  }
  void Boolean(bool value) override {
    Self().On(Step::Scalar, [&](JsonEvents& e) { e.Boolean(value); });
  }
  void Integer(int64_t value) override {
    Self().On(Step::Scalar, [&](JsonEvents& e) { e.Integer(value); });
  }
  void Unsigned(uint64_t value) override {
    Self().On(Step::Scalar, [&](JsonEvents& e) { e.Unsigned(value); });
  }
  void Float(double value) override {
    Self().On(Step::Scalar, [&](JsonEvents& e) { e.Float(value); });
  }
  void String(std::string_view value) override {
    Self().On(Step::Scalar, [&](JsonEvents& e) { e.String(value); });
  }
  void StartObject() override {
    Self().On(
        Step::Open, [](JsonEvents& e) { e.StartObject(); }, kTakes == JsonContainer::Object);
  }
  void EndObject() override {
    Self().On(Step::Close, [](JsonEvents& e) { e.EndObject(); });
  }
  void StartArray() override {
    Self().On(
        Step::Open, [](JsonEvents& e) { e.StartArray(); }, kTakes == JsonContainer::Array);
  }
  void EndArray() override {
    Self().On(Step::Close, [](JsonEvents& e) { e.EndArray(); });
  }

 protected:
  using Step = JsonValueSpan::Step;

 private:
  Derived& Self() { return static_cast<Derived&>(*this); }
};

// Passes the value of each member of one JSON object to the reader its key chooses;
// members whose key chooses none are passed over. A value that is not an object is
// only followed to its end.
class JsonObjectRouter final : public JsonContainerReader<JsonObjectRouter, JsonContainer::Object> {
 public:
  using Choose = std::function<JsonEvents*(std::string_view key)>;
  explicit JsonObjectRouter(Choose choose) : choose_(std::move(choose)) {}

  bool IsObject() const { return object_; }

  void Key(std::string_view key) override;

 private:
  friend JsonContainerReader;
  template <typename Forward>
  void On(Step step, const Forward& forward, bool objectStarts = false) {
    const bool first = !started_;
    started_ = true;
    if (first) object_ = objectStarts;
    depth_ += step == Step::Open ? 1 : step == Step::Close ? -1 : 0;
    // The object's own start and end belong to no member.
    if (!object_ || first || depth_ == 0) return;
    if (member_) forward(*member_);
  }

  Choose choose_;
  JsonEvents* member_ = nullptr;
  int depth_ = 0;
  bool started_ = false;
  bool object_ = false;
};

}  // namespace rg
