#pragma once
// Memory for the placed objects. A document of thousands of texts walks
// over their fields often (the undo check, the selection, the paint), and
// each object lies apart from the others: in memory of large pages one
// address translation serves hundreds of objects instead of one. A block
// freed is kept for the next object of its size.

#include <cstddef>

namespace model::ObjectArena {

void* Allocate(std::size_t size);
void Free(void* block, std::size_t size);

} // namespace model::ObjectArena
