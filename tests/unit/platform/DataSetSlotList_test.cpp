/*
 * Puts a SlotList and a plain std::vector through the same changes and expects the same contents
 * from both. The vector is the reference, so each change has to reach both before they are
 * compared. The random positions come from a fixed seed, so a failing run repeats. Searches are
 * checked against std::lower_bound on the same sorted values.
 */
#include "platform/DataSetSlotList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace rg {
namespace {

// ToVector covers the whole list, while operator[] is sampled at a stride of 97 to stay cheap on
// long lists. The stride can miss the last element, so that one is read separately.
void ExpectSameList(const SlotList& list, const std::vector<uint32_t>& model) {
  ASSERT_EQ(list.size(), model.size());
  EXPECT_EQ(list.ToVector(), model);
  for (size_t i = 0; i < model.size(); i += 97) ASSERT_EQ(list[i], model[i]) << "at " << i;
  if (!model.empty()) {
    EXPECT_EQ(list[model.size() - 1], model.back());
  }
}

// Random inserts and erases, in runs that grow the list over many blocks and shrink it
// back to nothing, checked against a plain vector after every run.
TEST(SlotList, InsertsAndErasesAnywhereAsAVectorDoes) {
  std::mt19937 random(7);
  SlotList list;
  std::vector<uint32_t> model;
  uint32_t next = 0;
  for (int run = 0; run < 12; ++run) {
    // Runs 3, 7 and 11 shrink. Each group of four adds 9000 and removes 3000, so 18000 elements
    // remain for the loop that empties the list.
    const bool growing = run % 4 != 3;
    for (int step = 0; step < 3000; ++step) {
      if (growing || model.empty()) {
        // The + 1 lets the position equal the size, which inserts at the end.
        const size_t at = random() % (model.size() + 1);
        model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), next);
        list.Insert(at, next++);
      } else {
        const size_t at = random() % model.size();
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
        list.Erase(at);
      }
    }
    ExpectSameList(list, model);
  }
  while (!model.empty()) {
    const size_t at = random() % model.size();
    model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
    list.Erase(at);
  }
  ExpectSameList(list, model);
  list.PushBack(5);
  ExpectSameList(list, {5});
}

// Reads in sequence go through the remembered block; a read elsewhere, or a change,
// must not trust it.
TEST(SlotList, ReadsAfterChangesNearTheLastReadAreFresh) {
  std::vector<uint32_t> model(5000);
  for (uint32_t i = 0; i < model.size(); ++i) model[i] = i;
  SlotList list;
  list.Assign(model);
  for (size_t i = 0; i < model.size(); ++i) ASSERT_EQ(list[i], i);
  for (size_t at : {size_t{1023}, size_t{1024}, size_t{0}, size_t{4000}, size_t{2047}}) {
    EXPECT_EQ(list[at], model[at]);
    list.Erase(at);
    model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
    EXPECT_EQ(list[at], model[at]);
    // Reads the neighbour before the erased position, or position 0 again when there is none
    // before it.
    EXPECT_EQ(list[at - (at > 0)], model[at - (at > 0)]);
  }
  ExpectSameList(list, model);
}

TEST(SlotList, LowerBoundAndFindOverManyBlocks) {
  std::vector<uint32_t> model;
  for (uint32_t i = 0; i < 6000; ++i) model.push_back(i * 2);
  SlotList list;
  list.Assign(model);
  // The list holds even numbers, so 2047 falls between entries and gives 1024, the index of 2048.
  // Both 11999 and 20000 lie past the last value, 11998, and give 6000, the size.
  for (uint32_t key : {0u, 1u, 2047u, 2048u, 4096u, 11998u, 11999u, 20000u}) {
    const size_t expected =
        static_cast<size_t>(std::lower_bound(model.begin(), model.end(), key) - model.begin());
    EXPECT_EQ(list.LowerBound([key](uint32_t slot) { return slot < key; }), expected) << key;
  }
  EXPECT_EQ(list.Find(4096), 2048u);
  EXPECT_EQ(list.Find(4097), SlotList::kNone);
  EXPECT_EQ(SlotList().LowerBound([](uint32_t) { return true; }), 0u);
}

}  // namespace
}  // namespace rg
