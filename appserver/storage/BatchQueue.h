#pragma once
// Batches of rows from one thread to another, for work done beside the database
// connection's own thread. Either side may stop the other: the sender by closing the
// queue, the receiver by failing.
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <vector>

#include "sql/Database.h"

namespace rg::app {

using Batch = std::vector<Row>;

class BatchQueue {
 public:
  // How far the sender may run ahead of the receiver.
  static constexpr size_t kBatchesAhead = 8;

  // Waits for room; false once the queue has a failure.
  bool Push(Batch batch) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return batches_.size() < kBatchesAhead || failure_; });
    if (failure_) return false;
    batches_.push_back(std::move(batch));
    changed_.notify_all();
    return true;
  }

  // Waits for a batch; false once the queue is closed and empty.
  bool Pop(Batch& batch) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !batches_.empty() || closed_; });
    if (batches_.empty()) return false;
    batch = std::move(batches_.front());
    batches_.pop_front();
    changed_.notify_all();
    return true;
  }

  // No more batches; with `drop`, those still waiting are not received either.
  void Close(bool drop) {
    std::lock_guard lock(mutex_);
    closed_ = true;
    if (drop) batches_.clear();
    changed_.notify_all();
  }

  // The first failure of either side, raised by the caller once both have stopped.
  void Fail(std::exception_ptr failure) {
    std::lock_guard lock(mutex_);
    if (!failure_) failure_ = std::move(failure);
    changed_.notify_all();
  }

  std::exception_ptr Failure() {
    std::lock_guard lock(mutex_);
    return failure_;
  }

  // A received batch back to the sender, whose rows keep their room for the next ones.
  void Recycle(Batch batch) {
    std::lock_guard lock(mutex_);
    spare_.push_back(std::move(batch));
  }

  Batch Spare() {
    std::lock_guard lock(mutex_);
    if (spare_.empty()) return Batch();
    Batch batch = std::move(spare_.back());
    spare_.pop_back();
    return batch;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Batch> batches_;
  std::vector<Batch> spare_;
  bool closed_ = false;
  std::exception_ptr failure_;
};

}  // namespace rg::app
