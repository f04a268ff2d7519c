/*
 * Steps through a CMyBeaList by integer index and fetches each record through the list's At, which
 * answers null for any index outside 0..Count()-1. Next and Prev refuse to leave that range and
 * keep the index where it was. Assign copies an index only from an iterator of the same list.
 */
#include "zekpp/bea/CMyBeaIterator.h"

#include "zekpp/bea/CMyBeaList.h"

namespace zekpp {

const BeaRecord* CMyBeaIterator::First()
{
    position_ = 0;
    return list_->At(position_);
}

const BeaRecord* CMyBeaIterator::Last()
{
    position_ = list_->Count() - 1;
    return list_->At(position_);
}

const BeaRecord* CMyBeaIterator::Next()
{
    // With Count 3, Next from index 2 returns null and the iterator stays at 2. On an empty list
    // the bound is -1, so Next always returns null.
    if (position_ >= list_->Count() - 1)
        return nullptr;
    ++position_;
    return list_->At(position_);
}

const BeaRecord* CMyBeaIterator::Prev()
{
    if (position_ <= 0)
        return nullptr;
    --position_;
    return list_->At(position_);
}

const BeaRecord* CMyBeaIterator::Current() const
{
    return list_->At(position_);
}

bool CMyBeaIterator::IsFirst() const
{
    return position_ == 0;
}

bool CMyBeaIterator::IsLast() const
{
    return position_ == list_->Count() - 1;
}

CBeaInterface::Iterator& CMyBeaIterator::Assign(const Iterator& other)
{
    // Any other kind of iterator, or one on another list, leaves the position unchanged.
    const auto* mine = dynamic_cast<const CMyBeaIterator*>(&other);
    if (mine && mine->list_ == list_)
        position_ = mine->position_;
    return *this;
}

}  // namespace zekpp
