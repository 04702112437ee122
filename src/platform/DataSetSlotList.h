#pragma once
// An ordered list of record slots that stays cheap to change in the middle at any size.
// Entries live in blocks of bounded length with a count tree over the blocks, so an
// insert or an erase moves the entries of one block and finds its place in O(log N);
// reading positions in sequence (a walk with Next, a packet being built) is O(1) a step.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace rg {

class SlotList {
 public:
  static constexpr size_t kNone = SIZE_MAX;

  SlotList() = default;

  void Assign(const std::vector<uint32_t>& slots);
  std::vector<uint32_t> ToVector() const;
  void Clear();

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // Inline for the block of the last read: the cursor's record is read once per field.
  uint32_t operator[](size_t position) const {
    const size_t offset = position - hintStart_;  // wraps around when before the block
    return offset < hintLength_ ? hintData_[offset] : ReadElsewhere(position);
  }
  uint32_t Back() const { return blocks_.back().back(); }

  void Insert(size_t position, uint32_t slot);
  void PushBack(uint32_t slot) { Insert(size_, slot); }
  void Erase(size_t position);

  // The first position whose slot is not before the sought one; `before(slot)` must be
  // true for a prefix of the list and false after it, as for std::lower_bound.
  template <typename Before>
  size_t LowerBound(const Before& before) const;
  // Position of `slot` by a walk over the list; kNone when absent.
  size_t Find(uint32_t slot) const;
  // Calls `visit(slot)` for each entry in order.
  template <typename Visit>
  void ForEach(const Visit& visit) const {
    for (const auto& block : blocks_)
      for (uint32_t slot : block) visit(slot);
  }

 private:
  static constexpr size_t kBlock = 1024;  // entries a block is filled with; split at twice

  struct Place {
    size_t block, offset;
  };
  Place Locate(size_t position) const;  // position < size()
  uint32_t ReadElsewhere(size_t position) const;
  void ForgetHint() const { hintLength_ = 0; }
  size_t BlockStart(size_t block) const;
  void CountChanged(size_t block, int64_t delta);
  void RebuildCounts();

  std::vector<std::vector<uint32_t>> blocks_;  // never an empty block
  std::vector<size_t> tree_;                   // Fenwick tree of block lengths, 1-based
  size_t size_ = 0;
  // The block the last read fell in, so reads in sequence skip the tree; a length of 0
  // when any change may have moved it.
  mutable size_t hintBlock_ = 0, hintStart_ = 0, hintLength_ = 0;
  mutable const uint32_t* hintData_ = nullptr;
};

template <typename Before>
size_t SlotList::LowerBound(const Before& before) const {
  // The first block whose last entry is not before, then the place inside it.
  const auto block =
      std::partition_point(blocks_.begin(), blocks_.end(),
                           [&before](const std::vector<uint32_t>& b) { return before(b.back()); });
  if (block == blocks_.end()) return size_;
  const auto at = std::partition_point(block->begin(), block->end(), before);
  return BlockStart(static_cast<size_t>(block - blocks_.begin())) +
         static_cast<size_t>(at - block->begin());
}

}  // namespace rg
