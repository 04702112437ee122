// Packets in and out of TDataSet.
#include <algorithm>

#include "platform/DataSet.h"
#include "platform/DataSetImpl.h"
#include "platform/Errors.h"
#include "platform/FieldValue.h"
#include "platform/Text.h"

namespace rg {

namespace {

// Where each stored column comes from in a packet, and how it is read.
struct LoadPlan {
  std::vector<FieldDef> layout;  // the fields, in the set's order
  std::vector<FieldDef> extras;  // packet fields the layout does not have
  std::vector<int> source;       // packet column of each layout field, then of each extra
};

LoadPlan PlanLoad(const TDataSet& set, bool persistent, const DataPacket& packet) {
  LoadPlan plan;
  const auto& packetFields = packet.Fields();
  if (!persistent) {
    plan.layout = packetFields;
    for (size_t i = 0; i < packetFields.size(); ++i) plan.source.push_back(static_cast<int>(i));
    return plan;
  }
  plan.layout = set.FieldDefs();
  std::vector<bool> used(packetFields.size(), false);
  for (const FieldDef& def : plan.layout) {
    const int column = packet.FieldIndex(def.name);
    if (column < 0)
      throw EDatabaseError("Field '" + def.name + "' not found in the data packet of " +
                           set.Name());
    used[column] = true;
    plan.source.push_back(column);
  }
  for (size_t i = 0; i < packetFields.size(); ++i) {
    if (used[i]) continue;
    plan.extras.push_back(packetFields[i]);
    plan.source.push_back(static_cast<int>(i));
  }
  return plan;
}

// True when the value is already what the field stores, the usual case for packets
// written by another set or by the server: it is then copied as it is.
bool StoresAsIs(const FieldDef& def, const Variant& value) {
  if (const std::string* s = value.StringIf()) {
    const size_t size = static_cast<size_t>(def.size);
    if (def.type == FieldType::String) return size == 0 || s->size() <= size;
    if (def.type != FieldType::FixedString || s->size() != size) return false;
    for (unsigned char c : *s)
      if (c >= 0x80) return false;  // a multi-byte character: let the conversion count
    return true;
  }
  return def.type == FieldType::Float && value.DoubleIf();
}

// The values that need converting, in row order, converted before anything changes so
// that a value that cannot be read refuses the whole packet.
std::vector<Variant> ConvertedValues(const TDataSet& set, const LoadPlan& plan,
                                     const DataPacket& packet) {
  std::vector<Variant> converted;
  for (size_t r = 0; r < packet.RowCount(); ++r) {
    const Row& row = packet.Rows()[r];
    for (size_t c = 0; c < plan.layout.size(); ++c) {
      const Variant& value = row[plan.source[c]];
      if (StoresAsIs(plan.layout[c], value)) continue;
      try {
        converted.push_back(ToFieldValue(plan.layout[c], value));
      } catch (const Exception& e) {
        throw EDatabaseError(set.Name() + ": row " + std::to_string(r + 1) +
                             " of the data packet: field '" + plan.layout[c].name +
                             "': " + e.what());
      }
    }
  }
  return converted;
}

// Assigns into the storage the set already has, so reloading a set of a similar
// content reuses its texts' memory instead of freeing and allocating it again.
void FillValues(std::vector<Variant>& values, const LoadPlan& plan, const DataPacket& packet,
                std::vector<Variant>& converted) {
  const size_t width = plan.source.size();
  values.resize(packet.RowCount() * width);
  auto next = converted.begin();
  Variant* out = values.data();
  for (const Row& row : packet.Rows()) {
    for (size_t c = 0; c < width; ++c, ++out) {
      const Variant& value = row[plan.source[c]];
      if (c >= plan.layout.size() || StoresAsIs(plan.layout[c], value))
        *out = value;
      else
        *out = std::move(*next++);
    }
  }
}

}  // namespace

DataPacket TDataSet::ToPacket() const {
  const Impl& d = *impl_;
  std::vector<FieldDef> defs = FieldDefs();
  defs.insert(defs.end(), d.extras.begin(), d.extras.end());
  DataPacket packet(std::move(defs));
  packet.Reserve(d.natural.size());
  for (uint32_t slot : d.natural) {
    const Variant* row = d.Row(slot);
    packet.AddRow(Row(row, row + d.width));
  }
  return packet;
}

Variant TDataSet::Data() const {
  const Impl& d = *impl_;
  if (d.dataCache.IsNull()) d.dataCache = Variant(ToPacket());
  return d.dataCache;
}

void TDataSet::SetData(const Variant& packet) {
  if (packet.IsNull()) {
    LoadFromPacket(DataPacket(FieldDefs()));
    return;
  }
  LoadFromPacket(packet.AsPacket());
}

void TDataSet::LoadFromPacket(const DataPacket& packet) {
  Impl& d = *impl_;
  // Everything that can fail happens before the set changes.
  LoadPlan plan = PlanLoad(*this, d.persistent, packet);
  if (plan.layout.empty()) throw EDatabaseError(name_ + ": The data packet has no fields");
  std::vector<Variant> converted = ConvertedValues(*this, plan, packet);
  const bool sameLayout = d.persistent || plan.layout == FieldDefs();
  std::vector<std::unique_ptr<TField>> newFields;
  if (!sameLayout)
    for (size_t i = 0; i < plan.layout.size(); ++i)
      newFields.push_back(std::make_unique<TField>(*this, plan.layout[i], static_cast<int>(i)));
  auto findNew = [&](std::string_view name) -> std::optional<FilterExpression::FieldRef> {
    for (const auto& f : newFields)
      if (SameText(f->FieldName(), name)) return FilterExpression::FieldRef{f->Index(), f->Def()};
    return std::nullopt;
  };
  std::shared_ptr<const FilterExpression> filter = d.filter;
  std::vector<int> order = d.orderFields;
  if (!sameLayout) {
    if (filter) filter = FilterExpression::Parse(d.filterText, findNew);
    order.clear();
    for (const std::string& name : SplitList(d.indexFieldNames)) {
      auto ref = findNew(name);
      if (!ref) throw EDatabaseError(name_ + ": Field '" + name + "' not found");
      order.push_back(ref->index);
    }
  }

  const bool opening = d.state == TDataSetState::Inactive;
  if (opening) d.Fire(BeforeOpen);
  const bool stateChanges = opening || d.Editing();
  d.ClearEdit();
  std::vector<Variant> storage = std::move(d.values);
  d.ClearRecords();
  d.indexes.clear();
  if (!sameLayout) d.fields = std::move(newFields);
  d.extras = std::move(plan.extras);
  d.RecomputeWidth();
  d.filter = std::move(filter);
  d.orderFields = std::move(order);
  FillValues(storage, plan, packet, converted);
  d.values = std::move(storage);
  const size_t rows = packet.RowCount();
  d.slots.resize(rows);
  d.natural.resize(rows);
  for (size_t i = 0; i < rows; ++i) {
    d.slots[i] = {static_cast<int64_t>(i) * Impl::kSeqGap, Impl::Status::Live, Impl::Change::None};
    d.natural[i] = static_cast<uint32_t>(i);
  }
  d.state = TDataSetState::Browse;
  d.RebuildView();
  d.ResetCursorToFirst();
  if (stateChanges) d.NotifyState();
  d.NotifyChanged();
  if (opening) d.Fire(AfterOpen);
}

}  // namespace rg
