#include "appserver/storage/QueryAside.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace rg::app {
namespace {

constexpr size_t kBatchRows = 512;
constexpr size_t kBatchesAhead = 8;  // how far the cursor may run ahead of the handler

using Batch = std::vector<Row>;

// Batches from the reading thread to the handling one. Either side may stop the other:
// the reader by closing it, the handler by failing.
class BatchQueue {
 public:
  // Waits for room; false once the handler has failed.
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

  // No more batches; with `drop`, those still waiting are not handled either.
  void Close(bool drop) {
    std::lock_guard lock(mutex_);
    closed_ = true;
    if (drop) batches_.clear();
    changed_.notify_all();
  }

  void Fail(std::exception_ptr failure) {
    std::lock_guard lock(mutex_);
    failure_ = std::move(failure);
    changed_.notify_all();
  }

  // A handled batch back to the reader, whose rows keep their room for the next ones.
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

  std::exception_ptr Failure() {
    std::lock_guard lock(mutex_);
    return failure_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Batch> batches_;
  std::vector<Batch> spare_;
  bool closed_ = false;
  std::exception_ptr failure_;
};

struct HandlerStopped {};

}  // namespace

void QueryEachAside(Database& db, const std::string& sql, const SqlParams& params,
                    const std::function<void(Row& row)>& handle) {
  BatchQueue queue;
  std::thread handler([&] {
    try {
      Batch batch;
      while (queue.Pop(batch)) {
        for (Row& row : batch) handle(row);
        queue.Recycle(std::move(batch));
      }
    } catch (...) {
      queue.Fail(std::current_exception());
    }
  });
  // Rows are swapped into the batch, so the cursor reads the next one into a row of a
  // handled batch and no row takes memory of its own.
  Batch batch(kBatchRows);
  size_t filled = 0;
  const auto send = [&] {
    batch.resize(filled);
    if (!queue.Push(std::move(batch))) throw HandlerStopped{};
    batch = queue.Spare();
    batch.resize(kBatchRows);
    filled = 0;
  };
  try {
    db.QueryEach(
        sql, params, [](const std::vector<std::string>&) {},
        [&](Row& row) {
          std::swap(batch[filled++], row);
          if (filled == kBatchRows) send();
        });
    if (filled) send();
  } catch (const HandlerStopped&) {
  } catch (...) {
    queue.Close(true);
    handler.join();
    throw;
  }
  queue.Close(false);
  handler.join();
  if (const std::exception_ptr failure = queue.Failure()) std::rethrow_exception(failure);
}

}  // namespace rg::app
