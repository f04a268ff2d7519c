#include "model/ObjectArena.h"

#include <cstdint>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#include <sys/mman.h>

// Under the address sanitizer every object keeps its own allocation, so
// that a use after free is still found.
#if defined(__SANITIZE_ADDRESS__)
#define TARNVIK_OBJECTS_PLAIN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARNVIK_OBJECTS_PLAIN 1
#endif
#endif

namespace model::ObjectArena {

#ifndef TARNVIK_OBJECTS_PLAIN
namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;
// Blocks are whole cache lines; larger objects than a quarter page go elsewhere.
constexpr std::size_t kGrain = 64;
constexpr std::size_t kLargest = kLargePage / 4;

std::size_t rounded(std::size_t size) { return (size + kGrain - 1) / kGrain * kGrain; }

struct Pool {
    std::vector<void*> free;
    char* next = nullptr;
    char* end = nullptr;
};

struct Pools {
    std::mutex mutex;
    std::unordered_map<std::size_t, Pool> bySize;
};

// Never destroyed: objects may still go after the program's statics.
Pools& pools()
{
    static Pools* all = new Pools;
    return *all;
}

// One large page of fresh memory, aligned to its size.
char* newPage()
{
    void* mapped = ::mmap(nullptr, 2 * kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t page = (start + kLargePage - 1) & ~(kLargePage - 1);
    if (page > start)
        ::munmap(mapped, page - start);
    const std::uintptr_t after = page + kLargePage;
    if (start + 2 * kLargePage > after)
        ::munmap(reinterpret_cast<void*>(after), start + 2 * kLargePage - after);
    // Without large pages (not offered, or none free) the memory works as well.
    ::madvise(reinterpret_cast<void*>(page), kLargePage, MADV_HUGEPAGE);
    return reinterpret_cast<char*>(page);
}

} // namespace
#endif

void* Allocate(std::size_t size)
{
#ifdef TARNVIK_OBJECTS_PLAIN
    return ::operator new(size);
#else
    size = rounded(size);
    if (size > kLargest)
        return ::operator new(size);
    Pools& all = pools();
    std::lock_guard<std::mutex> lock(all.mutex);
    Pool& pool = all.bySize[size];
    if (!pool.free.empty()) {
        void* block = pool.free.back();
        pool.free.pop_back();
        return block;
    }
    if (static_cast<std::size_t>(pool.end - pool.next) < size) {
        pool.next = newPage();
        pool.end = pool.next + kLargePage;
    }
    void* block = pool.next;
    pool.next += size;
    return block;
#endif
}

void Free(void* block, std::size_t size)
{
    if (!block)
        return;
#ifdef TARNVIK_OBJECTS_PLAIN
    ::operator delete(block);
    (void)size;
#else
    size = rounded(size);
    if (size > kLargest) {
        ::operator delete(block);
        return;
    }
    Pools& all = pools();
    std::lock_guard<std::mutex> lock(all.mutex);
    all.bySize[size].free.push_back(block);
#endif
}

} // namespace model::ObjectArena
