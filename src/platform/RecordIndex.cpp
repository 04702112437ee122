/*
 * Turns field values into hash keys and keeps an unordered bucket of slots under each key. A
 * caller gets the key from KeyOfRow or KeyOfValues and hands it to Add, Remove or Find. Remove
 * needs the key the slot was added under, so compute it before the values change.
 */
#include "platform/RecordIndex.h"

#include <algorithm>

#include "platform/FieldValue.h"

namespace rg {

// Order counts: an index over fields 1, 2 does not cover 2, 1.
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

// Folds the columns in the same order as KeyOfValues, so both give equal values one key.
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

void RecordIndex::SetPlace(uint32_t slot, size_t place) {
  if (slot >= placeOf_.size()) placeOf_.resize(std::max<size_t>(slot + 1, placeOf_.size() * 2));
  placeOf_[slot] = static_cast<uint32_t>(place);
}

void RecordIndex::KeepPlaces() {
  placesKept_ = true;
  for (const auto& [key, bucket] : buckets_)
    for (size_t i = 0; i < bucket.size(); ++i) SetPlace(bucket[i], i);
}

// Small buckets are searched until a removal meets one above 64 slots; from then on every slot's
// place is recorded and looked up.
size_t RecordIndex::PlaceOf(uint32_t slot, const std::vector<uint32_t>& bucket) {
  if (!placesKept_ && bucket.size() <= kSearched)
    return static_cast<size_t>(std::find(bucket.begin(), bucket.end(), slot) - bucket.begin());
  if (!placesKept_) KeepPlaces();
  const size_t place = slot < placeOf_.size() ? placeOf_[slot] : bucket.size();
  // Removed slots keep their old place, so the bucket itself must confirm it.
  return place < bucket.size() && bucket[place] == slot ? place : bucket.size();
}

void RecordIndex::Remove(uint32_t slot, uint64_t key) {
  auto it = buckets_.find(key);
  if (it == buckets_.end()) return;
  auto& bucket = it->second;
  const size_t place = PlaceOf(slot, bucket);
  if (place == bucket.size()) return;
  // From {4, 7, 9}, removing 4 leaves {9, 7}, with 9 now at place 0.
  bucket[place] = bucket.back();  // order inside a bucket does not matter
  if (placesKept_) placeOf_[bucket[place]] = static_cast<uint32_t>(place);
  bucket.pop_back();
  if (bucket.empty()) buckets_.erase(it);
}

void RecordIndex::Clear() {
  buckets_.clear();
  placeOf_.clear();
  placesKept_ = false;
}

// The reference ends when Remove empties the bucket or Clear runs.
const std::vector<uint32_t>& RecordIndex::Find(uint64_t key) const {
  static const std::vector<uint32_t> kNone;
  auto it = buckets_.find(key);
  return it == buckets_.end() ? kNone : it->second;
}

}  // namespace rg
