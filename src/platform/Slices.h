#pragma once
// Work cut into slices run at once, for the large packets of a big day: the machine is
// otherwise idle while the caller waits for them.
#include <algorithm>
#include <cstddef>
#include <future>
#include <thread>
#include <type_traits>
#include <vector>

namespace rg {

// Up to eight slices, as the hardware has threads: beyond that a slice gains little
// beside the threads' start.
inline size_t MostSlices() {
  return std::min<size_t>(8, std::max(1u, std::thread::hardware_concurrency()));
}

// What `slice(k)` answers for each k below `slices`, in order: the others on threads of
// their own, and the first on the calling thread once it has started them, as it would
// only wait. What a slice raises is raised here, the first slice's first, once every
// slice started has ended.
template <typename Slice>
auto RunSlices(size_t slices, const Slice& slice) {
  using Result = std::invoke_result_t<const Slice&, size_t>;
  std::vector<std::future<Result>> others;
  for (size_t k = 1; k < slices; ++k)
    others.push_back(std::async(std::launch::async, [&slice, k] { return slice(k); }));
  std::vector<Result> results;
  results.reserve(slices);
  results.push_back(slice(0));
  for (std::future<Result>& other : others) results.push_back(other.get());
  return results;
}

}  // namespace rg
