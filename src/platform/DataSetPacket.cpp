// Packets in and out of TDataSet, and the copy of one set into another. The loads share
// one path: a plan maps each stored column to a column of the source, every value that
// does not fit its field is converted before the set changes, then the records are made:
// a packet handed over gives its rows, other sources are copied into the records the set
// already has.
#include <algorithm>
#include <type_traits>

#include "platform/DataSet.h"
#include "platform/DataSetImpl.h"
#include "platform/Errors.h"
#include "platform/FieldValue.h"
#include "platform/Text.h"

namespace rg {

namespace {

int ColumnOf(const std::vector<FieldDef>& columns, std::string_view name) {
  for (size_t i = 0; i < columns.size(); ++i)
    if (SameText(columns[i].name, name)) return static_cast<int>(i);
  return -1;
}

struct LoadPlan {
  std::vector<FieldDef> layout;  // the fields, in the set's order
  std::vector<FieldDef> extras;  // source columns the layout does not have
  std::vector<int> source;       // source column of each layout field, then of each extra
  // Per layout field: 1 when a value may not be what the field stores and has to be
  // looked at; extras are always kept as they come.
  std::vector<uint8_t> check;
};

LoadPlan PlanLoad(const TDataSet& set, bool persistent, const std::vector<FieldDef>& columns) {
  LoadPlan plan;
  if (!persistent) {
    plan.layout = columns;
    for (size_t i = 0; i < columns.size(); ++i) plan.source.push_back(static_cast<int>(i));
  } else {
    plan.layout = set.FieldDefs();
    std::vector<bool> used(columns.size(), false);
    for (const FieldDef& def : plan.layout) {
      const int column = ColumnOf(columns, def.name);
      if (column < 0)
        throw EDatabaseError(
            ErrorCode::DataNotLoaded,
            "Field '" + def.name + "' not found in the data packet of " + set.Name());
      used[column] = true;
      plan.source.push_back(column);
    }
    for (size_t i = 0; i < columns.size(); ++i) {
      if (used[i]) continue;
      plan.extras.push_back(columns[i]);
      plan.source.push_back(static_cast<int>(i));
    }
  }
  plan.check.assign(plan.layout.size(), 1);
  return plan;
}

// True when every value a field of `from` stores is already what a field of `to`
// stores, so that copying between the two needs no look at the values.
bool StoresAlike(const FieldDef& from, const FieldDef& to) {
  if (from.type != to.type) return false;
  if (to.type == FieldType::String) return to.size == 0 || (from.size > 0 && from.size <= to.size);
  if (to.type == FieldType::FixedString) return from.size == to.size;
  return true;
}

// A set's own fields hold converted values; its extras hold whatever their packet had.
void TrustStoredValues(LoadPlan& plan, const std::vector<FieldDef>& sourceFields) {
  for (size_t c = 0; c < plan.layout.size(); ++c) {
    const auto column = static_cast<size_t>(plan.source[c]);
    if (column < sourceFields.size() && StoresAlike(sourceFields[column], plan.layout[c]))
      plan.check[c] = 0;
  }
}

// True when the value is already what the field stores, the usual case for packets
// written by another set or by the server: it is then copied as it is.
bool StoresAsIs(const FieldDef& def, const Variant& value) {
  if (const auto s = value.StringIf()) {
    const size_t size = static_cast<size_t>(def.size);
    if (def.type == FieldType::String) return size == 0 || s->size() <= size;
    if (def.type != FieldType::FixedString || s->size() != size) return false;
    for (unsigned char c : *s)
      if (c >= 0x80) return false;  // a multi-byte character: let the conversion count
    return true;
  }
  // Whole numbers beyond 2^53 go through a double on conversion and come out rounded.
  constexpr int64_t kExactInDouble = int64_t{1} << 53;
  switch (value.Type()) {
    case VarType::Null:
      return true;
    case VarType::Double:
      return def.type == FieldType::Float;
    case VarType::Boolean:
      return def.type == FieldType::Boolean;
    case VarType::DateTime:
      return def.type == FieldType::DateTime;
    case VarType::Integer: {
      const int64_t number = value.ToInt();
      return def.type == FieldType::Integer && number >= -kExactInDouble &&
             number <= kExactInDouble;
    }
    default:
      return false;
  }
}

bool NeedsConversion(const LoadPlan& plan, size_t column, const Variant& value) {
  return column < plan.check.size() && plan.check[column] &&
         !StoresAsIs(plan.layout[column], value);
}

// Rows the set may change: those of a packet handed over to it, whose values are
// converted in place; other rows are only read.
template <typename RowAt>
constexpr bool kTakesRows =
    !std::is_const_v<std::remove_pointer_t<std::invoke_result_t<const RowAt&, size_t>>>;

// The values that need converting, in row order, converted before anything changes so
// that a value that cannot be read refuses the whole load. `rowAt(r)` gives the source
// values of row r. Rows the set takes get the converted values in place of theirs, and
// nothing is answered.
template <typename RowAt>
std::vector<Variant> ConvertedValues(const TDataSet& set, const LoadPlan& plan, size_t rows,
                                     const RowAt& rowAt) {
  std::vector<Variant> converted;
  if (std::find(plan.check.begin(), plan.check.end(), 1) == plan.check.end()) return converted;
  for (size_t r = 0; r < rows; ++r) {
    auto* row = rowAt(r);
    for (size_t c = 0; c < plan.layout.size(); ++c) {
      auto& value = row[plan.source[c]];
      if (!NeedsConversion(plan, c, value)) continue;
      try {
        if constexpr (kTakesRows<RowAt>)
          value = ToFieldValue(plan.layout[c], value);
        else
          converted.push_back(ToFieldValue(plan.layout[c], value));
      } catch (const Exception& e) {
        throw EDatabaseError(ErrorCode::DataNotLoaded,
                             set.Name() + ": row " + std::to_string(r + 1) +
                                 " of the data packet: field '" + plan.layout[c].name +
                                 "': " + e.DetailOrMessage());
      }
    }
  }
  return converted;
}

// Into the storage reused, or made at its end rather than made null and then assigned.
template <typename Value>
void PutValue(rg::Row& values, size_t at, size_t reused, Value&& value) {
  if (at < reused)
    values[at] = std::forward<Value>(value);
  else
    values.emplace_back(std::forward<Value>(value));
}

// Records copied from rows that are only read, into the records the set had: reloading
// a set of a similar content assigns into the values it holds instead of freeing and
// allocating them again. `converted` holds the values ConvertedValues converted.
template <typename RowAt>
std::vector<rg::Row> CopiedRecords(std::vector<rg::Row> records, const LoadPlan& plan, size_t rows,
                                   const RowAt& rowAt, std::vector<Variant>& converted) {
  const size_t width = plan.source.size();
  records.resize(rows);
  // The values were all looked at once already: with none converted, none is again.
  const bool anyConverted = !converted.empty();
  auto next = converted.begin();
  for (size_t r = 0; r < rows; ++r) {
    const Variant* row = rowAt(r);
    rg::Row& record = records[r];
    if (record.size() != width) record.clear();
    record.reserve(width);
    const size_t reused = record.size();
    for (size_t c = 0; c < width; ++c) {
      const Variant& value = row[plan.source[c]];
      if (anyConverted && NeedsConversion(plan, c, value))
        PutValue(record, c, reused, std::move(*next++));
      else
        PutValue(record, c, reused, value);
    }
  }
  return records;
}

// The rows of a packet handed over become the records as they are, converted already;
// only a row whose columns come in another order than the set's fields is reordered,
// where it lies.
std::vector<rg::Row> TakenRecords(std::vector<rg::Row> rows, const LoadPlan& plan) {
  const size_t width = plan.source.size();
  bool inOrder = true;
  for (size_t c = 0; c < width; ++c) inOrder = inOrder && plan.source[c] == static_cast<int>(c);
  if (inOrder) return rows;
  rg::Row ordered(width);
  for (rg::Row& row : rows) {
    for (size_t c = 0; c < width; ++c) ordered[c] = std::move(row[plan.source[c]]);
    row.swap(ordered);
  }
  return rows;
}

// The records of rows only read: copies.
template <typename RowAt>
auto CopyRows(size_t rows, const RowAt& rowAt) {
  return [rows, &rowAt](std::vector<rg::Row> records, const LoadPlan& plan,
                        std::vector<Variant>& converted) {
    return CopiedRecords(std::move(records), plan, rows, rowAt, converted);
  };
}

// `makeRecords(records, plan, converted)` answers the new records, given the ones the set
// had and the values ConvertedValues answered.
template <typename RowAt, typename MakeRecords>
void Load(TDataSet& set, TDataSet::Impl& d, LoadPlan plan, size_t rows, const RowAt& rowAt,
          const MakeRecords& makeRecords) {
  // Everything that can fail happens before the set changes.
  if (plan.layout.empty())
    throw EDatabaseError(ErrorCode::DataNotLoaded, set.Name() + ": The data packet has no fields");
  std::vector<Variant> converted = ConvertedValues(set, plan, rows, rowAt);
  const bool sameLayout = d.persistent || plan.layout == set.FieldDefs();
  std::vector<std::unique_ptr<TField>> newFields;
  if (!sameLayout)
    for (size_t i = 0; i < plan.layout.size(); ++i)
      newFields.push_back(std::make_unique<TField>(set, plan.layout[i], static_cast<int>(i)));
  auto findNew = [&](std::string_view name) -> std::optional<FilterExpression::FieldRef> {
    for (const auto& f : newFields)
      if (SameText(f->FieldName(), name)) return FilterExpression::FieldRef{f->Index(), f->Def()};
    return std::nullopt;
  };
  std::shared_ptr<const FilterExpression> filter = d.filter;
  std::vector<int> order = d.orderFields;
  if (!sameLayout) {
    if (filter) filter = FilterExpression::Parse(d.filterText, findNew, d.filterOptions);
    order.clear();
    for (const std::string& name : SplitList(d.indexFieldNames)) {
      auto ref = findNew(name);
      if (!ref)
        throw EDatabaseError(ErrorCode::InternalError,
                             set.Name() + ": Field '" + name + "' not found");
      order.push_back(ref->index);
    }
  }

  const bool opening = d.state == TDataSetState::Inactive;
  if (opening) d.Fire(set.BeforeOpen);
  const bool stateChanges = opening || d.Editing();
  d.ClearEdit();
  std::vector<rg::Row> records = std::move(d.records);
  d.ClearRecords();
  d.indexes.clear();
  if (!sameLayout) d.fields = std::move(newFields);
  d.extras = std::move(plan.extras);
  d.RecomputeWidth();
  d.filter = std::move(filter);
  d.orderFields = std::move(order);
  d.records = makeRecords(std::move(records), plan, converted);
  d.slots.resize(rows);
  std::vector<uint32_t> natural(rows);
  for (size_t i = 0; i < rows; ++i) {
    d.slots[i] = {static_cast<int64_t>(i) * TDataSet::Impl::kSeqGap, TDataSet::Impl::Status::Live,
                  TDataSet::Impl::Change::None};
    natural[i] = static_cast<uint32_t>(i);
  }
  d.natural.Assign(natural);
  d.state = TDataSetState::Browse;
  d.RebuildView();
  d.ResetCursorToFirst();
  if (stateChanges) d.NotifyState();
  d.NotifyChanged();
  if (opening) d.Fire(set.AfterOpen);
}

}  // namespace

DataPacket TDataSet::ToPacket() const {
  const Impl& d = *impl_;
  std::vector<FieldDef> defs = FieldDefs();
  defs.insert(defs.end(), d.extras.begin(), d.extras.end());
  DataPacket packet(std::move(defs));
  packet.Reserve(d.natural.size());
  d.natural.ForEach([&](uint32_t slot) {
    const Variant* row = d.Row(slot);
    packet.AddRow(Row(row, row + d.width));
  });
  return packet;
}

void TDataSet::Impl::ValuesChanged(uint32_t slot) {
  if (!packet) return;
  packetStale.push_back(slot);
  // Far behind, building the packet again costs less than patching it.
  if (packetStale.size() > packetSlots.size() / 4 + 16) ForgetPacket();
}

void TDataSet::Impl::ForgetPacket() const {
  packet.reset();
  packetSlots.clear();
  packetStale.clear();
  packetRowsMoved = false;
}

// Rows of records that did not change are moved, not copied: only the changed and the
// new ones are copied from the records.
void TDataSet::Impl::PatchPacket() const {
  std::vector<rg::Row>& rows = packet->MutableRows();
  if (!packetRowsMoved) {
    for (uint32_t slot : packetStale) {
      const size_t at = NaturalPosition(slot);  // rows still follow the natural order
      if (at < rows.size()) std::copy_n(Row(slot), width, rows[at].begin());
    }
  } else {
    std::vector<uint32_t> rowOf(slots.size(), UINT32_MAX);
    for (size_t r = 0; r < packetSlots.size(); ++r)
      rowOf[packetSlots[r]] = static_cast<uint32_t>(r);
    for (uint32_t slot : packetStale) rowOf[slot] = UINT32_MAX;
    std::vector<rg::Row> next;
    next.reserve(natural.size());
    natural.ForEach([&](uint32_t slot) {
      if (rowOf[slot] != UINT32_MAX) {
        next.push_back(std::move(rows[rowOf[slot]]));
      } else {
        const Variant* row = Row(slot);
        next.emplace_back(row, row + width);
      }
    });
    rows = std::move(next);
    packetSlots = natural.ToVector();
  }
  packetStale.clear();
  packetRowsMoved = false;
}

Variant TDataSet::Data() const {
  const Impl& d = *impl_;
  const bool stale = d.packetRowsMoved || !d.packetStale.empty();
  if (d.packet && stale && d.packet.use_count() > 1) d.ForgetPacket();  // its holders keep it
  if (!d.packet) {
    d.packet = std::make_shared<DataPacket>(ToPacket());
    d.packetSlots = d.natural.ToVector();
  } else if (stale) {
    d.PatchPacket();
  }
  return Variant(std::shared_ptr<const DataPacket>(d.packet));
}

void TDataSet::SetData(const Variant& packet) {
  if (packet.IsNull()) {
    LoadFromPacket(DataPacket(FieldDefs()));
    return;
  }
  LoadFromPacket(packet.AsPacket());
}

void TDataSet::SetData(Variant&& packet) {
  if (!packet.IsPacket() || !packet.HoldsAlone()) {
    SetData(static_cast<const Variant&>(packet));
    return;
  }
  LoadFromPacket(packet.ReleasePacket());
}

// The packet's rows become the set's records: no value is copied, and the process never
// holds the packet and the set together.
void TDataSet::LoadFromPacket(DataPacket&& packet) {
  std::vector<Row> rows = packet.ReleaseRows();
  const size_t count = rows.size();
  Load(
      *this, *impl_, PlanLoad(*this, impl_->persistent, packet.Fields()), count,
      [&rows](size_t r) { return rows[r].data(); },
      [&rows](std::vector<Row>, const LoadPlan& plan, std::vector<Variant>&) {
        return TakenRecords(std::move(rows), plan);
      });
}

void TDataSet::LoadFromPacket(const DataPacket& packet) {
  const std::vector<Row>& rows = packet.Rows();
  const auto rowAt = [&rows](size_t r) { return rows[r].data(); };
  Load(*this, *impl_, PlanLoad(*this, impl_->persistent, packet.Fields()), rows.size(), rowAt,
       CopyRows(rows.size(), rowAt));
}

void TDataSet::AssignData(const TDataSet& source) {
  // A BeforeOpen handler runs between the checks and the copy and could change the
  // source; a packet is a snapshot it cannot touch. A set opens once, so the copy that
  // repeats is the one below.
  if (&source == this || !Active()) {
    SetData(source.Data());
    return;
  }
  const Impl& s = *source.impl_;
  std::vector<FieldDef> columns = source.FieldDefs();
  const size_t ownFields = columns.size();
  columns.insert(columns.end(), s.extras.begin(), s.extras.end());
  LoadPlan plan = PlanLoad(*this, impl_->persistent, columns);
  columns.resize(ownFields);
  TrustStoredValues(plan, columns);
  const auto rowAt = [&s](size_t r) { return s.Row(s.natural[r]); };
  Load(*this, *impl_, std::move(plan), s.natural.size(), rowAt, CopyRows(s.natural.size(), rowAt));
}

}  // namespace rg
