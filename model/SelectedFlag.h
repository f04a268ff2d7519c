#pragma once
// The selected flag of a placed object: read as the int32_t it is in memory
// and in the record; every flag made and every write is counted, so that
// what a document keeps about its selection (the list of its selected
// objects) can tell when a flag may have changed behind its back.

#include "platform/Archive.h"

#include <atomic>
#include <cstdint>

class SelectedFlag {
public:
    SelectedFlag() { counted(); }
    SelectedFlag(int32_t value) : m_value(value) { counted(); }
    SelectedFlag(const SelectedFlag& other) : m_value(other.m_value) { counted(); }
    SelectedFlag& operator=(int32_t value)
    {
        m_value = value;
        counted();
        return *this;
    }
    SelectedFlag& operator=(const SelectedFlag& other) { return *this = other.m_value; }
    operator int32_t() const { return m_value; }

    // Grows with every flag made and every write of any flag.
    static uint64_t Writes() { return s_writes.load(std::memory_order_relaxed); }

private:
    static void counted() { s_writes.fetch_add(1, std::memory_order_relaxed); }
    int32_t m_value = 0;
    static inline std::atomic<uint64_t> s_writes{0};
};

inline platform::Archive& operator>>(platform::Archive& ar, SelectedFlag& flag)
{
    int32_t value = 0;
    ar >> value;
    flag = value;
    return ar;
}
