#pragma once
// A hash index of a record set over a list of fields: the records whose values hash to a
// key. It only narrows a search down to candidates; callers still compare the values,
// so a hash collision costs a comparison, never a wrong answer.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/Variant.h"

namespace rg {

class RecordIndex {
 public:
  struct Column {
    int field;
    bool fixed;
  };
  RecordIndex(std::vector<Column> columns, bool caseInsensitive)
      : columns_(std::move(columns)), caseInsensitive_(caseInsensitive) {}

  bool Covers(const std::vector<int>& fields, bool caseInsensitive) const;
  bool UsesField(int field) const;

  uint64_t KeyOfRow(const Variant* row) const;
  uint64_t KeyOfValues(const std::vector<Variant>& values) const;  // one per column
  uint64_t KeyOfValues(const std::vector<const Variant*>& values) const;

  void Add(uint32_t slot, uint64_t key) {
    auto& bucket = buckets_[key];
    if (placesKept_) SetPlace(slot, bucket.size());
    bucket.push_back(slot);
  }
  // Constant time whatever the bucket's size: a field with few values (a flag) has
  // buckets of most of the records.
  void Remove(uint32_t slot, uint64_t key);
  void Clear();
  // Room for a key in eight records: the fields filtered on have many records a value,
  // and a table sized for one key a record made every insert a cache miss; a key a
  // record still grows it at amortised constant cost.
  void Reserve(size_t records) { buckets_.reserve(records / 8); }

  // Candidates in no particular order; empty when none.
  const std::vector<uint32_t>& Find(uint64_t key) const;

 private:
  std::vector<Column> columns_;
  bool caseInsensitive_;
  std::unordered_map<uint64_t, std::vector<uint32_t>> buckets_;
  // Per slot, its position in its bucket; kept from the first removal from a bucket too
  // big to search, so that building an index costs no more than filling the buckets.
  static constexpr size_t kSearched = 64;
  bool placesKept_ = false;
  std::vector<uint32_t> placeOf_;
  void SetPlace(uint32_t slot, size_t place);
  void KeepPlaces();
  size_t PlaceOf(uint32_t slot, const std::vector<uint32_t>& bucket);  // size() when absent
};

}  // namespace rg
