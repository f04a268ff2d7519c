#pragma once
// CMyBeaList: a whole machining file in memory: an owned copy of the header and owned copies of
// its records, in file order, as many as memory holds (at most kMaxObjects, the positions being
// ints). Positions are plain indexes, so every step of a CMyBeaIterator is constant time.
//
// The records are kept in blocks of kBlockSize that never move once made, so a record handed out
// by Add or an iterator stays where it is for the list's life.
//
// Filling, as the post-processing entry points do it:
//   CMyBeaList list;
//   int result = FillBeaList(list, reader, keepFilterMark);   // reads to the end, then the header
//   ... BeaCloseRead(std::move(reader));

#include "zekpp/bea/BeaRecord.h"
#include "zekpp/bea/CBeaInterface.h"

#include <limits>
#include <optional>
#include <vector>

namespace zekpp {

class BeaReader;

class CMyBeaList : public CBeaInterface {
public:
    static constexpr int kMaxObjects = std::numeric_limits<int>::max();

    CMyBeaList() = default;
    // The reader is not used; the header comes from SetHeader.
    explicit CMyBeaList(const BeaReader* reader);
    ~CMyBeaList() override;
    CMyBeaList(const CMyBeaList&) = delete;
    CMyBeaList& operator=(const CMyBeaList&) = delete;

    // Appends a copy of the record. Returns the copy, or null when the list is full (kMaxObjects)
    // or there is no memory for the copy.
    const BeaRecord* Add(const BeaRecord& record);
    // Replaces the header by a copy of the reader's header.
    void SetHeader(const BeaReader& reader);

    const BeaHeader* GetHeader() const override;
    bool IsEmpty() const override;
    Iterator* CreateIterator() override;
    void ReleaseIterator(Iterator* iterator) override;

    int Count() const { return count_; }
    // The record at an index, null outside the list.
    const BeaRecord* At(int index) const
    {
        if (index < 0 || index >= count_)
            return nullptr;
        const auto i = static_cast<unsigned>(index);
        return &blocks_[i / kBlockSize][i % kBlockSize];
    }

private:
    static constexpr unsigned kBlockSize = 4096;

    std::optional<BeaHeader> header_;
    // Each block is reserved to kBlockSize when made, so filling it never moves its records.
    std::vector<std::vector<BeaRecord>> blocks_;
    int count_ = 0;
};

// Results of FillBeaList.
inline constexpr int kBeaFillOk = 0;
inline constexpr int kBeaFillNoMemory = 2;  // out of memory, or more than kMaxObjects records
inline constexpr int kBeaFillBroken = 3;    // the file ends inside a record

// Reads every record of an open reader into the list, then copies the reader's header into it.
int FillBeaList(CMyBeaList& list, BeaReader& reader, bool keepFilterMark);

}  // namespace zekpp
