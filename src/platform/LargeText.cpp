#include "platform/LargeText.h"

#include <sys/mman.h>

#include <cstdint>

namespace rg {

void ReserveLargeText(std::string& text, size_t capacity) {
  text.reserve(capacity);
  // Only whole huge pages inside the room not yet written; a refusal costs nothing but
  // the small pages.
  constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
  const auto room = reinterpret_cast<uintptr_t>(text.data() + text.size());
  const auto end = reinterpret_cast<uintptr_t>(text.data() + text.capacity());
  const uintptr_t from = (room + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t to = end & ~(kHugePage - 1);
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

}  // namespace rg
