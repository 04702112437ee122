#include "platform/RecordIndex.h"

#include <algorithm>

#include "platform/FieldValue.h"

namespace rg {

bool RecordIndex::Covers(const std::vector<int>& fields, bool caseInsensitive) const {
  if (caseInsensitive != caseInsensitive_ || fields.size() != columns_.size()) return false;
  for (size_t i = 0; i < fields.size(); ++i)
    if (columns_[i].field != fields[i]) return false;
  return true;
}

bool RecordIndex::UsesField(int field) const {
  return std::any_of(columns_.begin(), columns_.end(),
                     [field](const Column& c) { return c.field == field; });
}

uint64_t RecordIndex::KeyOfRow(const Variant* row) const {
  uint64_t key = 0;
  for (const Column& c : columns_)
    key = CombineHash(key, HashForMatch(row[c.field], c.fixed, caseInsensitive_));
  return key;
}

uint64_t RecordIndex::KeyOfValues(const std::vector<Variant>& values) const {
  uint64_t key = 0;
  for (size_t i = 0; i < columns_.size(); ++i)
    key = CombineHash(key, HashForMatch(values[i], columns_[i].fixed, caseInsensitive_));
  return key;
}

uint64_t RecordIndex::KeyOfValues(const std::vector<const Variant*>& values) const {
  uint64_t key = 0;
  for (size_t i = 0; i < columns_.size(); ++i)
    key = CombineHash(key, HashForMatch(*values[i], columns_[i].fixed, caseInsensitive_));
  return key;
}

void RecordIndex::Remove(uint32_t slot, uint64_t key) {
  auto it = buckets_.find(key);
  if (it == buckets_.end()) return;
  auto& slots = it->second;
  auto pos = std::find(slots.begin(), slots.end(), slot);
  if (pos == slots.end()) return;
  *pos = slots.back();  // order inside a bucket does not matter
  slots.pop_back();
  if (slots.empty()) buckets_.erase(it);
}

const std::vector<uint32_t>& RecordIndex::Find(uint64_t key) const {
  static const std::vector<uint32_t> kNone;
  auto it = buckets_.find(key);
  return it == buckets_.end() ? kNone : it->second;
}

}  // namespace rg
