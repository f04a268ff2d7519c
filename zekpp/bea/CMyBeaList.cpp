#include "zekpp/bea/CMyBeaList.h"

#include "zekpp/bea/BeaReader.h"
#include "zekpp/bea/CMyBeaIterator.h"

#include <new>

namespace zekpp {

CMyBeaList::CMyBeaList(const BeaReader*) {}

CMyBeaList::~CMyBeaList() = default;

const BeaRecord* CMyBeaList::Add(const BeaRecord& record)
{
    if (Count() >= kMaxObjects)
        return nullptr;
    try {
        objects_.push_back(std::make_unique<BeaRecord>(record));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return objects_.back().get();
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
    return objects_.empty();
}

CBeaInterface::Iterator* CMyBeaList::CreateIterator()
{
    return new CMyBeaIterator(*this);
}

void CMyBeaList::ReleaseIterator(Iterator* iterator)
{
    delete iterator;
}

const BeaRecord* CMyBeaList::At(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return objects_[static_cast<std::size_t>(index)].get();
}

int FillBeaList(CMyBeaList& list, BeaReader& reader, bool keepFilterMark)
{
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
    try {
        list.SetHeader(reader);
    } catch (const std::bad_alloc&) {
        return kBeaFillNoMemory;
    }
    return kBeaFillOk;
}

}  // namespace zekpp
