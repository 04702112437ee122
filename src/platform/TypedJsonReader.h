#pragma once
// The typed JSON decoder, fed JSON events: packets are built row by row as the text goes
// by, so a large answer never exists as a JSON tree next to its values.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/DataPacket.h"
#include "platform/ErrorCodes.h"
#include "platform/JsonEvents.h"
#include "platform/Variant.h"

namespace rg {

// Decodes one typed value from the events of one JSON value. The first fault is kept
// and the rest of the value only followed to its end, so that a caller reading a whole
// document can still tell a text that is not JSON, which matters more.
class TypedJsonReader final : public JsonEvents {
 public:
  // `path` names where the value sits in the whole document, for error messages, and
  // `depth` how deeply it is nested there, which the limit on nesting counts from.
  explicit TypedJsonReader(std::string path = "$", int depth = 0);
  ~TypedJsonReader() override;
  TypedJsonReader(TypedJsonReader&&) noexcept;
  TypedJsonReader& operator=(TypedJsonReader&&) noexcept;

  // A reader of a slice of one packet's rows, fed the events of an array of them: each
  // row decodes as in a reader of the whole value at `path` and `depth` that has read
  // `fields` and the rows before `firstRow` (PacketSlices.h).
  static TypedJsonReader OfPacketRows(std::string path, int depth, std::vector<FieldDef> fields,
                                      size_t firstRow);
  // The rows of such a reader once their array has ended without fault.
  std::optional<std::vector<Row>> TakeRows();

  // True once the value's last event has come, whether it decoded or not.
  bool Done() const { return done_; }
  bool Failed() const { return fault_.has_value(); }
  // The value. Raises EJsonError naming the JSON path of the fault
  // ("$[2].packet.rows[0]"), or when the value has not ended.
  Variant Take();

  void Null() override;
  void Boolean(bool value) override;
  void Integer(int64_t value) override;
  void Unsigned(uint64_t value) override;
  void Float(double value) override;
  void String(std::string_view value) override;
  void StartObject() override;
  void Key(std::string_view key) override;
  void EndObject() override;
  void StartArray() override;
  void EndArray() override;

  struct Frame;
  struct Aside;

 private:
  using Step = JsonValueSpan::Step;
  // Every event goes through here: `forward` passes it to a value set aside, `handle`
  // decodes it.
  template <typename Forward, typename Handle>
  void On(Step step, const Forward& forward, const Handle& handle);

  // Where the next value goes.
  std::string PathTo(size_t frames) const;
  std::string ChildPath() const;
  int ChildDepth() const;
  [[noreturn]] void Fail(const std::string& path, const std::string& what) const;

  Frame* RowTakingScalars();
  template <typename... Value>
  static void AddToRow(Frame& row, const Value&... value);
  void Scalar(Variant value);
  void Text(std::string_view text);
  void Open(bool object);
  void Close();
  void Deliver(Variant value);
  void BeginTypedValue();
  void EndRow();
  void EndPacket();

  std::string path_;
  int depth_;
  std::vector<Frame> frames_;
  std::unique_ptr<Aside> aside_;  // a value passed over, or a field definition read whole
  JsonValueSpan span_;            // the whole value's, to tell its end after a fault
  std::optional<CodedText> fault_;
  Variant result_;
  bool done_ = false;
  size_t firstRow_ = 0;  // the index the packet's rows array starts at
};

}  // namespace rg
