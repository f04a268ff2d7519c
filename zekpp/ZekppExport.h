#pragma once
// Marks a plain C function that callers of libzekpp.so look up by name. The library is built
// with hidden visibility; only functions marked with this are exported.

#define ZEKPP_EXPORT extern "C" __attribute__((visibility("default")))
