/*
 * Stores an ordered sequence as a row of blocks and keeps a Fenwick tree of their lengths, which
 * turns a position into a block and an offset. A change inside one block adjusts a few tree
 * entries, while adding or dropping a block rebuilds the tree. Reads leave a hint with a raw
 * pointer into the block they hit, so each change to the list must drop it.
 */
#include "platform/DataSetSlotList.h"

#include <algorithm>

namespace rg {

void SlotList::Assign(const std::vector<uint32_t>& slots) {
  blocks_.clear();
  for (size_t at = 0; at < slots.size(); at += kBlock) {
    const size_t end = std::min(slots.size(), at + kBlock);
    blocks_.emplace_back(slots.begin() + static_cast<std::ptrdiff_t>(at),
                         slots.begin() + static_cast<std::ptrdiff_t>(end));
  }
  size_ = slots.size();
  RebuildCounts();
}

std::vector<uint32_t> SlotList::ToVector() const {
  std::vector<uint32_t> result;
  result.reserve(size_);
  for (const auto& block : blocks_) result.insert(result.end(), block.begin(), block.end());
  return result;
}

void SlotList::Clear() {
  blocks_.clear();
  tree_.clear();
  size_ = 0;
  ForgetHint();
}

void SlotList::RebuildCounts() {
  tree_.assign(blocks_.size() + 1, 0);
  for (size_t i = 1; i < tree_.size(); ++i) {
    tree_[i] += blocks_[i - 1].size();
    // Adding the lowest set bit gives the next entry whose range includes this one. Lengths 1024,
    // 1024, 452 become 1024, 2048, 452.
    const size_t parent = i + (i & (~i + 1));
    if (parent < tree_.size()) tree_[parent] += tree_[i];
  }
  ForgetHint();
}

void SlotList::CountChanged(size_t block, int64_t delta) {
  for (size_t i = block + 1; i < tree_.size(); i += i & (~i + 1))
    tree_[i] = static_cast<size_t>(static_cast<int64_t>(tree_[i]) + delta);
  ForgetHint();
}

size_t SlotList::BlockStart(size_t block) const {
  size_t start = 0;
  for (size_t i = block; i > 0; i -= i & (~i + 1)) start += tree_[i];
  return start;
}

// Descends by halving steps, skipping whole blocks: with those lengths, position 2100 passes
// tree_[2] = 2048 and ends at block 2, offset 52. The size itself would give a block past the
// last, so Insert handles appending separately.
SlotList::Place SlotList::Locate(size_t position) const {
  size_t block = 0, rest = position;
  size_t step = 1;
  while (step * 2 < tree_.size()) step *= 2;
  for (; step > 0; step /= 2)
    if (block + step < tree_.size() && tree_[block + step] <= rest) {
      block += step;
      rest -= tree_[block];
    }
  return {block, rest};
}

uint32_t SlotList::ReadElsewhere(size_t position) const {
  // The next block is where a walk goes on; anywhere else takes the tree.
  Place place;
  // A position before the hinted block wraps around to a huge number, fails the comparison and
  // goes to the tree.
  if (hintLength_ > 0 && hintBlock_ + 1 < blocks_.size() &&
      position - hintStart_ - hintLength_ < blocks_[hintBlock_ + 1].size())
    place = {hintBlock_ + 1, position - hintStart_ - hintLength_};
  else
    place = Locate(position);
  const auto& block = blocks_[place.block];
  hintBlock_ = place.block;
  hintStart_ = position - place.offset;
  hintLength_ = block.size();
  hintData_ = block.data();
  return block[place.offset];
}

void SlotList::Insert(size_t position, uint32_t slot) {
  if (blocks_.empty()) {
    blocks_.push_back({slot});
    size_ = 1;
    RebuildCounts();
    return;
  }
  Place place =
      position == size_ ? Place{blocks_.size() - 1, blocks_.back().size()} : Locate(position);
  auto& block = blocks_[place.block];
  block.insert(block.begin() + static_cast<std::ptrdiff_t>(place.offset), slot);
  ++size_;
  if (block.size() < 2 * kBlock) {
    CountChanged(place.block, 1);
    return;
  }
  // At 2048 entries the block becomes two of 1024. The upper half is taken out first, since
  // inserting into blocks_ can invalidate `block`.
  std::vector<uint32_t> upper(block.begin() + kBlock, block.end());
  block.resize(kBlock);
  blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(place.block) + 1, std::move(upper));
  RebuildCounts();
}

void SlotList::Erase(size_t position) {
  const Place place = Locate(position);
  auto& block = blocks_[place.block];
  block.erase(block.begin() + static_cast<std::ptrdiff_t>(place.offset));
  --size_;
  if (!block.empty()) {
    CountChanged(place.block, -1);
    return;
  }
  // An emptied block has to go, because Back and LowerBound read the last entry of a block
  // unchecked.
  blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(place.block));
  RebuildCounts();
}

// Compares entries only for equality, so it also works when the list is not in the order
// LowerBound needs.
size_t SlotList::Find(uint32_t slot) const {
  size_t start = 0;
  for (const auto& block : blocks_) {
    auto at = std::find(block.begin(), block.end(), slot);
    if (at != block.end()) return start + static_cast<size_t>(at - block.begin());
    start += block.size();
  }
  return kNone;
}

}  // namespace rg
