/*
 * A relaxed atomic counter hands out 1, 2, 3 and so on; only uniqueness matters.
 */
#include "model/LayoutStamp.h"

#include <atomic>

namespace model {

uint64_t NextLayoutStamp()
{
    static std::atomic<uint64_t> count{0};
    return count.fetch_add(1, std::memory_order_relaxed) + 1;
}

} // namespace model
