#pragma once
// A smaller bound of the stores for one test (SetMaxStoreBytesForTests), so
// that a store of kilobytes shows what one of megabytes shows; the usual
// bound is back when the test ends, however it ends.

#include "platform/StoreLock.h"

#include <cstddef>

namespace platform::test {

class StoreBound {
public:
    explicit StoreBound(std::size_t bytes) { SetMaxStoreBytesForTests(bytes); }
    ~StoreBound() { SetMaxStoreBytesForTests(0); }
    StoreBound(const StoreBound&) = delete;
    StoreBound& operator=(const StoreBound&) = delete;
};

} // namespace platform::test
