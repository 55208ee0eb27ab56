// The reference counting every object of this layer shares: AddRef and Release of its interface.
#pragma once

#include "win32/windef.h"

namespace felvaro::device {

// An object starts with one reference; AddRef and Release return the new count, and the last Release
// deletes the object through the interface's virtual destructor, so a derived class's own destructor
// (which may be private) runs first.
template <typename Interface> class ReferenceCounted : public Interface {
public:
    ULONG AddRef() override { return ++m_referenceCount; }

    ULONG Release() override {
        const ULONG count = --m_referenceCount;
        if (count == 0) {
            delete this;
        }
        return count;
    }

protected:
    ReferenceCounted() = default;
    ~ReferenceCounted() override = default;

    ULONG ReferenceCount() const { return m_referenceCount; }

private:
    ULONG m_referenceCount = 1;
};

} // namespace felvaro::device
