#include "platform/TypedJsonReader.h"

#include <cmath>

#include "platform/DataPacket.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/JsonTree.h"
#include "platform/TypedJsonValue.h"

namespace rg {
namespace {

// Deeper nesting than this is no variant anyone sends; refusing it keeps the work on
// hostile input bounded.
constexpr int kMaxDepth = 64;
constexpr const char* kObjectShape = "an object must be {\"date\": ...} or {\"packet\": ...}";

std::string Index(size_t i) {
  return "[" + std::to_string(i) + "]";
}

std::string RowOfWidth(size_t width) {
  return "a row must be an array of " + std::to_string(width) + " values";
}

}  // namespace

// One open container of the value being decoded.
struct TypedJsonReader::Frame {
  enum class Kind { Array, Object, Packet, Fields, Rows, PacketRow };
  // The member of an object or packet whose value comes next.
  enum class Member { None, Date, Packet, Fields, Rows, Done };

  Frame(Kind ofKind, int atDepth) : kind(ofKind), depth(atDepth) {}

  Kind kind;
  int depth;         // of this frame's own value
  size_t index = 0;  // Array, Fields, Rows, Row: position of the next element
  Member member = Member::None;
  VariantArray items;  // Array, Row
  Variant value;       // Object: the date or packet once read
  // Packet
  bool hasFields = false;
  bool hasRows = false;
  std::vector<FieldDef> fields;
  std::vector<Row> rows;

  // The path segment of the child being read now. A frame below the top names the container open
  // above it, so the joined segments spell the full path: a fault in the second cell of the first
  // row gives "$.packet.rows[0][1]".
  std::string ChildSegment() const {
    switch (kind) {
      case Kind::Object:
        return member == Member::Packet ? ".packet" : ".date";
      case Kind::Packet:
        return member == Member::Rows ? ".rows" : ".fields";
      default:
        return Index(index);
    }
  }
};

namespace {
// At the root, in an array and in a packet's row any typed value may stand; elsewhere the format
// fixes what comes next, and Scalar and Open check it.
bool WantsTypedValue(const std::vector<TypedJsonReader::Frame>& frames) {
  using Kind = TypedJsonReader::Frame::Kind;
  return frames.empty() || frames.back().kind == Kind::Array ||
         frames.back().kind == Kind::PacketRow;
}
}  // namespace

// A value the decoder does not read event by event: a member of a packet nobody knows,
// passed over, or a field definition, small enough to read as a tree.
struct TypedJsonReader::Aside {
  JsonValueSpan span;
  std::optional<JsonTreeBuilder> tree;
};

TypedJsonReader::TypedJsonReader(std::string path, int depth)
    : path_(std::move(path)), depth_(depth) {}

// Most values of a large answer are the scalars of packet rows: while nothing else is
// under way (no fault, nothing passed over, the row not nested too deeply for a value),
// they go straight into their row. A scalar neither opens nor closes a value, so the
// whole value's span is left as it is.
TypedJsonReader::Frame* TypedJsonReader::RowTakingScalars() {
  if (fault_ || aside_ || frames_.empty()) return nullptr;
  Frame& top = frames_.back();
  return top.kind == Frame::Kind::PacketRow && top.depth < kMaxDepth ? &top : nullptr;
}

// Made where it is kept: a value made aside and moved would be read back while its
// bytes are still on their way to memory.
template <typename... Value>
void TypedJsonReader::AddToRow(Frame& row, const Value&... value) {
  row.items.emplace_back(value...);
  ++row.index;
}
// The reader stands where the whole value's reader stands once the `[` of the rows has
// come with the fields read before: inside the object, its packet, the packet's rows.
// Only the rows array's own frame is left to the events, which start with its `[`.
TypedJsonReader TypedJsonReader::OfPacketRows(std::string path, int depth,
                                              std::vector<FieldDef> fields, size_t firstRow) {
  TypedJsonReader reader(std::move(path), depth);
  reader.frames_.emplace_back(Frame::Kind::Object, depth).member = Frame::Member::Packet;
  Frame& packet = reader.frames_.emplace_back(Frame::Kind::Packet, depth + 1);
  packet.member = Frame::Member::Rows;
  packet.hasFields = true;
  packet.fields = std::move(fields);
  reader.firstRow_ = firstRow;
  return reader;
}

std::optional<std::vector<Row>> TypedJsonReader::TakeRows() {
  if (fault_ || frames_.size() != 2 || !frames_.back().hasRows) return std::nullopt;
  return std::move(frames_.back().rows);
}

TypedJsonReader::~TypedJsonReader() = default;
TypedJsonReader::TypedJsonReader(TypedJsonReader&&) noexcept = default;
TypedJsonReader& TypedJsonReader::operator=(TypedJsonReader&&) noexcept = default;

Variant TypedJsonReader::Take() {
  if (fault_) throw EJsonError(*fault_);
  if (!done_) Fail(path_, "the value is incomplete");
  return std::move(result_);
}

// Joins the segments of the lowest `frames` frames: all of them name the child that comes next,
// one fewer names the container on top itself.
std::string TypedJsonReader::PathTo(size_t frames) const {
  std::string path = path_;
  for (size_t i = 0; i < frames; ++i) path += frames_[i].ChildSegment();
  return path;
}

std::string TypedJsonReader::ChildPath() const {
  return PathTo(frames_.size());
}

int TypedJsonReader::ChildDepth() const {
  if (frames_.empty()) return depth_;
  const Frame& top = frames_.back();
  return top.depth + 1;
}

void TypedJsonReader::Fail(const std::string& path, const std::string& what) const {
  throw EJsonError(ErrorText(ErrorCode::TypedJsonInvalid, {path, what}));
}

template <typename Forward, typename Handle>
void TypedJsonReader::On(Step step, const Forward& forward, const Handle& handle) {
  // Every event must reach the span, even after a fault, or the end of the value could no longer
  // be told.
  const bool valueEnds = span_.Ends(step);
  if (fault_) {
    done_ = valueEnds;
    return;
  }
  try {
    if (aside_) {
      if (aside_->tree) forward(*aside_->tree);
      if (!aside_->span.Ends(step)) return;
      // Taken out of aside_ so that the next event is decoded again rather than forwarded. A field
      // definition advances the index only once accepted, so a fault names its own position.
      std::unique_ptr<Aside> finished = std::move(aside_);
      if (finished->tree) {
        Frame& fields = frames_.back();
        fields.fields.push_back(FieldFromTypedJson(finished->tree->Tree(), ChildPath()));
        ++fields.index;
      } else {
        frames_.back().member = Frame::Member::None;
      }
      return;
    }
    handle();
  } catch (const EJsonError& e) {
    // Only an EJsonError becomes a kept fault; other exceptions, such as a failed allocation,
    // leave through the event. On and Key return early from now on, so nothing reads the emptied
    // stack.
    fault_ = e.CodedMessage();
    frames_.clear();
    aside_.reset();
    done_ = valueEnds;
  }
}

void TypedJsonReader::Null() {
  if (Frame* row = RowTakingScalars()) return AddToRow(*row);
  On(
      Step::Scalar, [](JsonEvents& e) { e.Null(); }, [&] { Scalar(Variant()); });
}

void TypedJsonReader::Boolean(bool value) {
  if (Frame* row = RowTakingScalars()) return AddToRow(*row, value);
  On(
      Step::Scalar, [&](JsonEvents& e) { e.Boolean(value); }, [&] { Scalar(Variant(value)); });
}

void TypedJsonReader::Integer(int64_t value) {
  if (Frame* row = RowTakingScalars()) return AddToRow(*row, value);
  On(
      Step::Scalar, [&](JsonEvents& e) { e.Integer(value); }, [&] { Scalar(Variant(value)); });
}

// The variant's whole numbers are signed 64-bit, so an unsigned one is kept as a real:
// 18446744073709551615 becomes 18446744073709551616.
void TypedJsonReader::Unsigned(uint64_t value) {
  On(
      Step::Scalar, [&](JsonEvents& e) { e.Unsigned(value); },
      [&] { Scalar(Variant(static_cast<double>(value))); });
}

void TypedJsonReader::Float(double value) {
  if (std::isfinite(value))
    if (Frame* row = RowTakingScalars()) return AddToRow(*row, value);
  On(
      Step::Scalar, [&](JsonEvents& e) { e.Float(value); },
      [&] {
        // The parser refuses numbers beyond the double range, but a tree built in code
        // can hold an infinity, which the encoder would then refuse.
        if (!std::isfinite(value) && WantsTypedValue(frames_))
          Fail(ChildPath(), "the number is out of range");
        Scalar(Variant(value));
      });
}

void TypedJsonReader::String(std::string_view value) {
  if (Frame* row = RowTakingScalars()) return AddToRow(*row, value);
  On(
      Step::Scalar, [&](JsonEvents& e) { e.String(value); }, [&] { Text(value); });
}

void TypedJsonReader::StartObject() {
  On(
      Step::Open, [](JsonEvents& e) { e.StartObject(); }, [&] { Open(true); });
}

void TypedJsonReader::StartArray() {
  On(
      Step::Open, [](JsonEvents& e) { e.StartArray(); }, [&] { Open(false); });
}

void TypedJsonReader::EndObject() {
  On(
      Step::Close, [](JsonEvents& e) { e.EndObject(); }, [&] { Close(); });
}

void TypedJsonReader::EndArray() {
  On(
      Step::Close, [](JsonEvents& e) { e.EndArray(); }, [&] { Close(); });
}

void TypedJsonReader::Key(std::string_view key) {
  // A key neither starts nor ends a value: no depth moves.
  if (fault_) return;
  if (aside_) {
    if (aside_->tree) aside_->tree->Key(key);
    return;
  }
  try {
    Frame& top = frames_.back();
    using Member = Frame::Member;
    if (top.kind == Frame::Kind::Object) {
      if (top.member != Member::None) Fail(PathTo(frames_.size() - 1), kObjectShape);
      if (key == "date")
        top.member = Member::Date;
      else if (key == "packet")
        top.member = Member::Packet;
      else
        Fail(PathTo(frames_.size() - 1), kObjectShape);
      return;
    }
    // A packet: its fields, its rows, and members others may add, passed over.
    if (key == "fields" || key == "rows") {
      const bool rows = key == "rows";
      top.member = rows ? Member::Rows : Member::Fields;
      if (rows ? top.hasRows : top.hasFields) Fail(ChildPath(), "given twice");
    } else {
      top.member = Member::Done;
      aside_ = std::make_unique<Aside>();
    }
  } catch (const EJsonError& e) {
    fault_ = e.CodedMessage();
    frames_.clear();
  }
}

// A value begins where the decoder wants a typed value.
void TypedJsonReader::BeginTypedValue() {
  // The outermost value has depth 0 and 64 is the last depth accepted: in a run of nested arrays
  // the 65th still opens and the 66th fails.
  if (ChildDepth() > kMaxDepth) Fail(ChildPath(), "nested too deeply");
}

void TypedJsonReader::Scalar(Variant value) {
  if (WantsTypedValue(frames_)) {
    BeginTypedValue();
    Deliver(std::move(value));
    return;
  }
  // No typed value may stand here, so each branch raises. Open relies on this when it calls Scalar
  // with a null just to get the complaint that fits.
  Frame& top = frames_.back();
  switch (top.kind) {
    case Frame::Kind::Object:
      if (top.member == Frame::Member::Date) Fail(ChildPath(), "a date must be a text");
      Fail(ChildPath(), "a packet must be an object");
    case Frame::Kind::Packet:
      if (top.member == Frame::Member::Rows) Fail(ChildPath(), "rows must be an array");
      Fail(ChildPath(), "a packet needs fields");
    case Frame::Kind::Fields:
      Fail(ChildPath(), "a field definition must be an object");
    default: {
      const Frame& packet = frames_[frames_.size() - 2];
      Fail(ChildPath(), packet.hasFields ? RowOfWidth(packet.fields.size())
                                         : std::string("a row must be an array"));
    }
  }
}

void TypedJsonReader::Text(std::string_view text) {
  if (!frames_.empty() && frames_.back().kind == Frame::Kind::Object &&
      frames_.back().member == Frame::Member::Date) {
    Frame& date = frames_.back();
    try {
      date.value = Variant(IsoToDateTime(text));
    } catch (const EConvertError& e) {
      Fail(ChildPath(), e.DetailOrMessage());
    }
    date.member = Frame::Member::Done;
    return;
  }
  Scalar(Variant(text));
}

void TypedJsonReader::Open(bool object) {
  using Kind = Frame::Kind;
  using Member = Frame::Member;
  if (WantsTypedValue(frames_)) {
    BeginTypedValue();
    frames_.emplace_back(object ? Kind::Object : Kind::Array, ChildDepth());
    return;
  }
  Frame& top = frames_.back();
  switch (top.kind) {
    case Kind::Object:
      if (top.member != Member::Packet || !object) Scalar(Variant());  // the same complaint
      frames_.emplace_back(Kind::Packet, top.depth + 1);
      return;
    case Kind::Packet:
      if (object) Scalar(Variant());
      if (top.member == Member::Rows)
        frames_.emplace_back(Kind::Rows, int{top.depth}).index = firstRow_;
      else
        frames_.emplace_back(Kind::Fields, int{top.depth});
      return;
    case Kind::Fields:
      aside_ = std::make_unique<Aside>();
      aside_->tree.emplace();
      aside_->span.Ends(Step::Open);
      object ? aside_->tree->StartObject() : aside_->tree->StartArray();
      return;
    default: {  // Rows
      if (object) Scalar(Variant());
      const Frame& packet = frames_[frames_.size() - 2];
      const size_t width = packet.hasFields ? packet.fields.size() : 0;
      frames_.emplace_back(Kind::PacketRow, top.depth).items.reserve(width);
    }
  }
}

void TypedJsonReader::Close() {
  using Kind = Frame::Kind;
  Frame& top = frames_.back();
  switch (top.kind) {
    case Kind::Array: {
      Variant items(std::move(top.items));
      frames_.pop_back();
      Deliver(std::move(items));
      return;
    }
    case Kind::Object: {
      if (top.member != Frame::Member::Done) Fail(PathTo(frames_.size() - 1), kObjectShape);
      Variant value = std::move(top.value);
      frames_.pop_back();
      Deliver(std::move(value));
      return;
    }
    case Kind::Packet:
      EndPacket();
      return;
    case Kind::PacketRow:
      EndRow();
      return;
    default: {  // Fields, Rows
      const bool rows = top.kind == Kind::Rows;
      std::vector<FieldDef> fields = std::move(top.fields);
      frames_.pop_back();
      Frame& packet = frames_.back();
      if (rows) {
        packet.hasRows = true;
      } else {
        packet.hasFields = true;
        packet.fields = std::move(fields);
      }
      packet.member = Frame::Member::None;
    }
  }
}

void TypedJsonReader::Deliver(Variant value) {
  if (frames_.empty()) {
    result_ = std::move(value);
    done_ = true;
    return;
  }
  // Only an Array or a PacketRow can be on top here, since typed values begin nowhere else. The
  // index moves on only now, so it named this element while it was read.
  Frame& top = frames_.back();
  top.items.push_back(std::move(value));
  ++top.index;
}

void TypedJsonReader::EndRow() {
  Row row = std::move(frames_.back().items);
  frames_.pop_back();
  Frame& packet = frames_[frames_.size() - 2];
  if (packet.hasFields && row.size() != packet.fields.size())
    Fail(ChildPath(), RowOfWidth(packet.fields.size()));
  packet.rows.push_back(std::move(row));
  ++frames_.back().index;
}

void TypedJsonReader::EndPacket() {
  Frame& top = frames_.back();
  // ChildPath reads member, so it is set to the part each complaint is about. Fields are required,
  // while a packet without rows is accepted as empty.
  top.member = Frame::Member::Fields;
  if (!top.hasFields) Fail(ChildPath(), "a packet needs fields");
  const size_t width = top.fields.size();
  top.member = Frame::Member::Rows;
  // Rows that came before the fields are checked now.
  for (size_t r = 0; r < top.rows.size(); ++r)
    if (top.rows[r].size() != width) Fail(ChildPath() + Index(r), RowOfWidth(width));
  DataPacket packet(std::move(top.fields));
  packet.Reserve(top.rows.size());
  for (Row& row : top.rows) packet.AddRow(std::move(row));
  frames_.pop_back();
  Frame& object = frames_.back();
  object.value = Variant(std::move(packet));
  object.member = Frame::Member::Done;
}

}  // namespace rg
