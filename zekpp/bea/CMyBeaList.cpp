/*
 * Fills and serves an in-memory list of machining records. FillBeaList reads each record of an
 * open reader into one scratch record, and Add copies it into the current block. Only after the
 * end of the file is reached is the reader's header copied in. Iterators made here are heap
 * objects that ReleaseIterator deletes.
 */
#include "zekpp/bea/CMyBeaList.h"

#include "zekpp/bea/BeaReader.h"
#include "zekpp/bea/CMyBeaIterator.h"

#include <new>

namespace zekpp {

CMyBeaList::CMyBeaList(const BeaReader*) {}

CMyBeaList::~CMyBeaList() = default;

const BeaRecord* CMyBeaList::Add(const BeaRecord& record)
{
    // Stopping at kMaxObjects keeps count_ and every index within int.
    if (count_ == kMaxObjects)
        return nullptr;
    try {
        if (blocks_.empty() || blocks_.back().size() == kBlockSize) {
            blocks_.emplace_back();
            blocks_.back().reserve(kBlockSize);
        }
        blocks_.back().push_back(record);
    } catch (const std::bad_alloc&) {
        // A block appended just before its reserve failed is dropped again, so no empty block
        // stays behind and count_ still matches the stored records.
        if (!blocks_.empty() && blocks_.back().empty())
            blocks_.pop_back();
        return nullptr;
    }
    ++count_;
    return &blocks_.back().back();
}

void CMyBeaList::SetHeader(const BeaReader& reader)
{
    header_ = reader.Header();
}

const BeaHeader* CMyBeaList::GetHeader() const
{
    return header_ ? &*header_ : nullptr;
}

bool CMyBeaList::IsEmpty() const
{
    return count_ == 0;
}

CBeaInterface::Iterator* CMyBeaList::CreateIterator()
{
    return new CMyBeaIterator(*this);
}

void CMyBeaList::ReleaseIterator(Iterator* iterator)
{
    delete iterator;
}

int FillBeaList(CMyBeaList& list, BeaReader& reader, bool keepFilterMark)
{
    // One scratch record serves every read, because Add keeps its own copy.
    BeaRecord scratch;
    for (;;) {
        const int result = BeaReadObject(&scratch, reader, keepFilterMark);
        if (result == kBeaReadEnd)
            break;
        if (result == kBeaReadNoMemory)
            return kBeaFillNoMemory;
        if (result == kBeaReadBroken)
            return kBeaFillBroken;
        if (!list.Add(scratch))
            return kBeaFillNoMemory;
    }
    // The header is copied only after every record has been read.
    try {
        list.SetHeader(reader);
    } catch (const std::bad_alloc&) {
        return kBeaFillNoMemory;
    }
    return kBeaFillOk;
}

}  // namespace zekpp
