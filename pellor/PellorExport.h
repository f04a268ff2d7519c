#pragma once
// Marks what callers of libpellor.so reach by name. The library is built with hidden visibility;
// only plain functions marked PELLOR_EXPORT and the members of classes marked PELLOR_CLASS leave it.

#define PELLOR_EXPORT extern "C" __attribute__((visibility("default")))
#define PELLOR_CLASS __attribute__((visibility("default")))
