#pragma once
// The main program's message tables for the post-processor library: 22
// narrow (Windows-1252) format texts each, in the library's fixed order and
// with the library's own texts. Entry 20 is reserved (empty).

#include <array>

using PpMessageTable = std::array<const char*, 22>;

extern const PpMessageTable g_ppMessagesSwedish;
extern const PpMessageTable g_ppMessagesEnglish;

// The Swedish table for a non-zero flag, else the English one.
const PpMessageTable& PpMessages(int swedish);
