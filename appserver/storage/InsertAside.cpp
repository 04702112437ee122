#include "appserver/storage/InsertAside.h"

#include <thread>

#include "appserver/storage/BatchQueue.h"

namespace rg::app {
namespace {

// Enough rows that the statements or copies a batch takes cost little beside its rows.
constexpr size_t kBatchRows = 4096;

struct InserterStopped {};

}  // namespace

void InsertRowsAside(Database& db, const std::string& table,
                     const std::vector<std::string>& columns,
                     const std::function<void(const RowEmitter& emit)>& produce) {
  BatchQueue queue;
  std::thread producer([&] {
    Batch batch;
    const auto send = [&] {
      if (!queue.Push(std::move(batch))) throw InserterStopped{};
      batch = Batch();
    };
    bool failed = false;
    try {
      produce([&](Row row) {
        batch.push_back(std::move(row));
        if (batch.size() == kBatchRows) send();
      });
      if (!batch.empty()) send();
    } catch (const InserterStopped&) {
    } catch (...) {
      queue.Fail(std::current_exception());
      failed = true;
    }
    // Rows made before a failure are not worth inserting: the caller's transaction will not
    // keep them.
    queue.Close(failed);
  });
  try {
    Batch batch;
    while (queue.Pop(batch)) db.InsertRows(table, columns, batch);
  } catch (...) {
    queue.Fail(std::current_exception());
    queue.Close(true);
  }
  producer.join();
  if (const std::exception_ptr failure = queue.Failure()) std::rethrow_exception(failure);
}

}  // namespace rg::app
