#pragma once
// CMyBeaList: a whole machining file in memory: an owned copy of the header and owned copies of
// at most kMaxObjects records, in file order. Positions are plain indexes, so every step of a
// CMyBeaIterator is constant time.
//
// Filling, as the post-processing entry points do it:
//   CMyBeaList list;
//   int result = FillBeaList(list, reader, keepFilterMark);   // reads to the end, then the header
//   ... BeaCloseRead(std::move(reader));

#include "zekpp/bea/BeaRecord.h"
#include "zekpp/bea/CBeaInterface.h"

#include <memory>
#include <optional>
#include <vector>

namespace zekpp {

class BeaReader;

class CMyBeaList : public CBeaInterface {
public:
    static constexpr int kMaxObjects = 100000;

    CMyBeaList() = default;
    // The reader is not used; the header comes from SetHeader.
    explicit CMyBeaList(const BeaReader* reader);
    ~CMyBeaList() override;
    CMyBeaList(const CMyBeaList&) = delete;
    CMyBeaList& operator=(const CMyBeaList&) = delete;

    // Appends a copy of the record. Returns the copy, or null when the list is full or the copy
    // cannot be made.
    const BeaRecord* Add(const BeaRecord& record);
    // Replaces the header by a copy of the reader's header.
    void SetHeader(const BeaReader& reader);

    const BeaHeader* GetHeader() const override;
    bool IsEmpty() const override;
    Iterator* CreateIterator() override;
    void ReleaseIterator(Iterator* iterator) override;

    int Count() const { return static_cast<int>(objects_.size()); }
    // The record at an index, null outside the list.
    const BeaRecord* At(int index) const;

private:
    std::optional<BeaHeader> header_;
    std::vector<std::unique_ptr<BeaRecord>> objects_;
};

// Results of FillBeaList.
inline constexpr int kBeaFillOk = 0;
inline constexpr int kBeaFillNoMemory = 2;  // out of memory, or more than kMaxObjects records
inline constexpr int kBeaFillBroken = 3;    // the file ends inside a record

// Reads every record of an open reader into the list, then copies the reader's header into it.
int FillBeaList(CMyBeaList& list, BeaReader& reader, bool keepFilterMark);

}  // namespace zekpp
