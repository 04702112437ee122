#include "appserver/storage/QueryAside.h"

#include <thread>

#include "appserver/storage/BatchQueue.h"

namespace rg::app {
namespace {

constexpr size_t kBatchRows = 512;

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
