// The view of TDataSet: filter, order, hash indexes and locate.
#include <algorithm>
#include <cstdint>

#include "platform/DataSet.h"
#include "platform/DataSetImpl.h"
#include "platform/Errors.h"
#include "platform/FieldValue.h"
#include "platform/Text.h"

namespace rg {

using Status = TDataSet::Impl::Status;

bool TDataSet::Impl::Less(uint32_t a, uint32_t b) const {
  for (int f : orderFields) {
    const int c = CompareForOrder(Row(a)[f], Row(b)[f]);
    if (c != 0) return c < 0;
  }
  return slots[a].seq < slots[b].seq;
}

bool TDataSet::Impl::Matches(uint32_t slot) const {
  return !filtered || !filter || filter->Matches(Row(slot));
}

RecordIndex& TDataSet::Impl::IndexFor(const std::vector<int>& fieldList, bool caseInsensitive) {
  for (auto& index : indexes)
    if (index->Covers(fieldList, caseInsensitive)) return *index;
  std::vector<RecordIndex::Column> columns;
  for (int f : fieldList) columns.push_back({f, fields[f]->Def().IsFixed()});
  auto index = std::make_unique<RecordIndex>(std::move(columns), caseInsensitive);
  index->Reserve(natural.size());
  natural.ForEach([&](uint32_t slot) { index->Add(slot, index->KeyOfRow(Row(slot))); });
  indexes.push_back(std::move(index));
  return *indexes.back();
}

void TDataSet::Impl::IndexAdd(uint32_t slot) {
  for (auto& index : indexes) index->Add(slot, index->KeyOfRow(Row(slot)));
}

void TDataSet::Impl::IndexRemove(uint32_t slot) {
  for (auto& index : indexes) index->Remove(slot, index->KeyOfRow(Row(slot)));
}

// An equality the filter requires narrows the search to one bucket of a hash index:
// the cost follows the rows found, not the rows held. The bucket chosen is the
// smallest among indexes already built; the first equality gets an index otherwise.
std::vector<uint32_t> TDataSet::Impl::FilterCandidates() const {
  auto& me = const_cast<TDataSet::Impl&>(*this);
  const std::vector<FilterExpression::Equality> terms = filter->RequiredEqualities();
  const std::vector<uint32_t>* best = nullptr;
  for (const auto& term : terms) {
    for (const auto& index : indexes) {
      if (!index->Covers({term.field}, false)) continue;
      const auto& bucket = index->Find(index->KeyOfValues({term.value}));
      if (!best || bucket.size() < best->size()) best = &bucket;
    }
  }
  if (!best && !terms.empty()) {
    RecordIndex& index = me.IndexFor({terms.front().field}, false);
    best = &index.Find(index.KeyOfValues({terms.front().value}));
  }
  std::vector<uint32_t> result;
  if (!best) {
    natural.ForEach([&](uint32_t slot) {
      if (filter->Matches(Row(slot))) result.push_back(slot);
    });
    return result;
  }
  for (uint32_t slot : *best)
    if (filter->Matches(Row(slot))) result.push_back(slot);
  // A bucket keeps load order until records are removed from it or inserted before
  // others; a bucket of a field with few values holds most records, so checking first
  // spares sorting them.
  auto bySeq = [this](uint32_t a, uint32_t b) { return slots[a].seq < slots[b].seq; };
  if (!std::is_sorted(result.begin(), result.end(), bySeq))
    std::sort(result.begin(), result.end(), bySeq);
  return result;
}

void TDataSet::Impl::RebuildView() {
  viewStale = false;
  std::vector<uint32_t> slotsInView = filtered && filter ? FilterCandidates() : natural.ToVector();
  if (!orderFields.empty())
    std::sort(slotsInView.begin(), slotsInView.end(),
              [this](uint32_t a, uint32_t b) { return Less(a, b); });
  view.Assign(slotsInView);
}

int TDataSet::Impl::ViewPosition(uint32_t slot) const {
  if (slot < positionOf.size() && positionOf[slot] < view.size() && view[positionOf[slot]] == slot)
    return static_cast<int>(positionOf[slot]);
  int position = -1;
  const size_t at = view.LowerBound([this, slot](uint32_t a) { return Less(a, slot); });
  if (at < view.size() && view[at] == slot) {
    position = static_cast<int>(at);
  } else {
    const size_t found = view.Find(slot);  // only if the order was disturbed
    if (found != SlotList::kNone) position = static_cast<int>(found);
  }
  if (++positionMisses > view.size() / 256 + 16) {
    positionMisses = 0;
    positionOf.assign(slots.size(), UINT32_MAX);
    uint32_t i = 0;
    view.ForEach([&](uint32_t s) { positionOf[s] = i++; });
  }
  return position;
}

// Takes the row at `position` out of the view, telling observers around it; the cursor
// stays at the same position, which is now the next row (or the last).
void TDataSet::Impl::LeaveView(int position) {
  NotifyRowDeleting(position);
  view.Erase(static_cast<size_t>(position));
  SetCursor(position);
  NotifyRowDeleted(position);
}

// The posted record leaves a filtered view it no longer matches and otherwise moves to
// its place in the order by one binary search; the cursor follows it. A move is told
// as the row leaving its old place and entering the new one.
void TDataSet::Impl::PlaceAfterPost(uint32_t slot, bool changed) {
  int position = cur;
  if (position < 0 || position >= static_cast<int>(view.size()) || view[position] != slot) {
    const size_t found = view.Find(slot);
    if (found == SlotList::kNone) return;
    position = static_cast<int>(found);
  }
  if (!Matches(slot)) {
    LeaveView(position);
    return;
  }
  const bool afterPrev = position == 0 || Less(view[position - 1], slot);
  const bool beforeNext =
      position + 1 == static_cast<int>(view.size()) || Less(slot, view[position + 1]);
  if (afterPrev && beforeNext) {
    cur = position;
    bof = eof = false;
    if (changed) NotifyRowValuesChanged(position);
    return;
  }
  LeaveView(position);
  const size_t at = view.LowerBound([this, slot](uint32_t a) { return Less(a, slot); });
  position = static_cast<int>(at);
  NotifyRowInserting(position);
  view.Insert(at, slot);
  cur = position;
  bof = eof = false;
  NotifyRowInserted(position);
}

const std::string& TDataSet::Filter() const {
  return impl_->filterText;
}

void TDataSet::SetFilter(std::string_view text) {
  Impl& d = *impl_;
  std::shared_ptr<const FilterExpression> parsed;
  if (!Trim(text).empty()) parsed = FilterExpression::Parse(text, d.Lookup(), d.filterOptions);
  if (d.Editing()) CheckBrowseMode();  // not Sync: a stale view may stay stale
  d.filterText = std::string(text);
  d.filter = std::move(parsed);
  if (d.state == TDataSetState::Inactive || !d.filtered) return;
  d.viewStale = true;
  d.NotifyChanged();
}

bool TDataSet::Filtered() const {
  return impl_->filtered;
}

void TDataSet::SetFiltered(bool filtered) {
  Impl& d = *impl_;
  if (d.filtered == filtered) return;
  if (d.Editing()) CheckBrowseMode();
  d.filtered = filtered;
  if (d.state == TDataSetState::Inactive) return;
  d.viewStale = true;
  d.NotifyChanged();
}

const TFilterOptions& TDataSet::FilterOptions() const {
  return impl_->filterOptions;
}

void TDataSet::SetFilterOptions(TFilterOptions options) {
  Impl& d = *impl_;
  // The options are part of the parsed filter. It is parsed before anything changes,
  // so a refusal leaves the set as it was.
  const std::string text = d.filterText;
  if (!Trim(text).empty()) FilterExpression::Parse(text, d.Lookup(), options);
  d.filterOptions = options;
  SetFilter(text);
}

const std::string& TDataSet::IndexFieldNames() const {
  return impl_->indexFieldNames;
}

void TDataSet::SetIndexFieldNames(std::string_view fields) {
  Impl& d = *impl_;
  std::vector<int> order = d.ResolveFields(fields);
  if (d.state != TDataSetState::Inactive) CheckBrowseMode();
  d.indexFieldNames = std::string(fields);
  d.orderFields = std::move(order);
  if (d.state == TDataSetState::Inactive) return;
  const int64_t current = d.cur >= 0 ? d.view[d.cur] : -1;
  d.RebuildView();
  if (current >= 0)
    d.SetCursor(d.ViewPosition(static_cast<uint32_t>(current)));
  else
    d.ResetCursorToFirst();
  d.NotifyChanged();
}

const std::vector<int>& TDataSet::Impl::LocateFields(std::string_view list) {
  if (list != lastLocateList || lastLocateFields.empty()) {
    lastLocateFields = ResolveFields(list);
    lastLocateList = std::string(list);
  }
  return lastLocateFields;
}

namespace {

// The key values of a locate, each read as its field's type; values that already are
// of that type are used in place.
struct LocateKey {
  std::vector<const Variant*> values;
  std::vector<Variant> converted;
  bool valid = true;  // false when a value cannot be held by its field: nothing matches
};

bool UsableAsIs(const FieldDef& def, const Variant& value) {
  if (value.IsNull()) return true;
  if (def.type == FieldType::String) return value.IsString();
  if (def.type == FieldType::Float) return value.DoubleIf() != nullptr;
  return false;
}

LocateKey MakeLocateKey(const TDataSet::Impl& d, const std::vector<int>& fieldList,
                        const Variant& keyValues) {
  const Variant* items = &keyValues;
  if (keyValues.IsArray() && keyValues.ArrayLength() == fieldList.size())
    items = keyValues.AsArray().data();
  else if (fieldList.size() != 1 || keyValues.IsArray())
    throw EDatabaseError(ErrorCode::InternalError,
                         d.self.Name() + ": Locate needs one value for each of its " +
                             std::to_string(fieldList.size()) + " key fields");
  LocateKey key;
  size_t toConvert = 0;
  for (size_t i = 0; i < fieldList.size(); ++i)
    toConvert += !UsableAsIs(d.fields[fieldList[i]]->Def(), items[i]);
  key.converted.reserve(toConvert);  // the pointers below must stay valid
  for (size_t i = 0; i < fieldList.size(); ++i) {
    const FieldDef& def = d.fields[fieldList[i]]->Def();
    if (UsableAsIs(def, items[i])) {
      key.values.push_back(&items[i]);
      continue;
    }
    try {
      key.converted.push_back(ToMatchValue(def, items[i]));
      key.values.push_back(&key.converted.back());
    } catch (const Exception&) {
      key.valid = false;
      return key;
    }
  }
  return key;
}

bool KeyMatches(const TDataSet::Impl& d, uint32_t slot, const std::vector<int>& fieldList,
                const LocateKey& key, LocateOptions options) {
  const Variant* row = d.Row(slot);
  for (size_t i = 0; i < fieldList.size(); ++i) {
    const Variant& value = row[fieldList[i]];
    const Variant& wanted = *key.values[i];
    const auto text = value.StringIf();
    const auto prefix = wanted.StringIf();
    if (text && prefix && !options.partialKey && !options.caseInsensitive) {
      std::string_view a = *text, b = *prefix;
      if (d.fields[fieldList[i]]->Def().IsFixed()) a = TrimRightBlanks(a), b = TrimRightBlanks(b);
      if (a != b) return false;
      continue;
    }
    if (wanted.IsNull() || value.IsNull()) {
      if (wanted.IsNull() != value.IsNull()) return false;
      continue;
    }
    if (options.partialKey && text && prefix) {
      if (prefix->size() > text->size()) return false;
      if (CompareForMatch(Variant(std::string_view(*text).substr(0, prefix->size())), wanted, false,
                          options.caseInsensitive) != 0)
        return false;
      continue;
    }
    const bool fixed = d.fields[fieldList[i]]->Def().IsFixed();
    if (CompareForMatch(value, wanted, fixed, options.caseInsensitive) != 0) return false;
  }
  return true;
}

}  // namespace

bool TDataSet::Locate(std::string_view keyFields, const Variant& keyValues, LocateOptions options) {
  Impl& d = *impl_;
  d.CheckActive();
  const std::vector<int> fieldList = d.LocateFields(keyFields);
  if (fieldList.empty())
    throw EDatabaseError(ErrorCode::InternalError, name_ + ": Locate needs at least one key field");
  const LocateKey key = MakeLocateKey(d, fieldList, keyValues);
  CheckBrowseMode();
  d.Fire(BeforeScroll);
  int64_t best = -1;
  if (key.valid && !options.partialKey) {
    RecordIndex& index = d.IndexFor(fieldList, options.caseInsensitive);
    for (uint32_t slot : index.Find(index.KeyOfValues(key.values))) {
      if (!KeyMatches(d, slot, fieldList, key, options) || !d.Matches(slot)) continue;
      if (best < 0 || d.Less(slot, static_cast<uint32_t>(best))) best = slot;
    }
  } else if (key.valid) {
    for (size_t i = 0; i < d.view.size(); ++i)
      if (KeyMatches(d, d.view[i], fieldList, key, options)) {
        best = d.view[i];
        break;
      }
  }
  const int position = best < 0 ? -1 : d.ViewPosition(static_cast<uint32_t>(best));
  if (position < 0) return false;
  const int before = d.cur;
  d.SetCursor(position);
  d.bof = d.eof = false;
  if (d.cur != before) d.NotifyScrolled();
  d.Fire(AfterScroll);
  return true;
}

}  // namespace rg
