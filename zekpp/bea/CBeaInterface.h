#pragma once
// CBeaInterface: the in-memory object list of a whole machining file as the post run sees it:
// the file's header and its records in file order, walked through iterators.
//
// Records are handed out as pointers into the list; they stay valid as long as the list lives
// and are never changed by callers. An iterator comes from CreateIterator and goes back through
// ReleaseIterator of the same list.

#include "zekpp/bea/BeaRecord.h"

namespace zekpp {

class CBeaInterface {
public:
    // A position in the list. Every move returns the record at the new position, or null
    // when there is none (the position then stays where it was).
    class Iterator {
    public:
        virtual ~Iterator() = default;
        virtual const BeaRecord* First() = 0;
        virtual const BeaRecord* Last() = 0;
        virtual const BeaRecord* Next() = 0;
        virtual const BeaRecord* Prev() = 0;
        virtual const BeaRecord* Current() const = 0;
        virtual bool IsFirst() const = 0;
        virtual bool IsLast() const = 0;
        // Takes over the position of another iterator on the same list; returns itself.
        virtual Iterator& Assign(const Iterator& other) = 0;
    };

    virtual ~CBeaInterface() = default;

    // The file's header; null until one was set.
    virtual const BeaHeader* GetHeader() const = 0;
    virtual bool IsEmpty() const = 0;
    // A new iterator at the first position, owned by the caller until it is released.
    virtual Iterator* CreateIterator() = 0;
    // Deletes an iterator of this list (null allowed).
    virtual void ReleaseIterator(Iterator* iterator) = 0;
};

}  // namespace zekpp
