#pragma once
// CMyBeaIterator: a position (index) in a CMyBeaList. Made by CMyBeaList::CreateIterator.

#include "zekpp/bea/CBeaInterface.h"

namespace zekpp {

class CMyBeaList;

class CMyBeaIterator : public CBeaInterface::Iterator {
public:
    explicit CMyBeaIterator(const CMyBeaList& list) : list_(&list) {}

    const BeaRecord* First() override;
    const BeaRecord* Last() override;
    const BeaRecord* Next() override;
    const BeaRecord* Prev() override;
    const BeaRecord* Current() const override;
    bool IsFirst() const override;
    bool IsLast() const override;
    // Takes over the position of another CMyBeaIterator on the same list; an iterator of
    // another list leaves the position unchanged.
    Iterator& Assign(const Iterator& other) override;

    int Position() const { return position_; }

private:
    const CMyBeaList* list_;
    int position_ = 0;
};

}  // namespace zekpp
