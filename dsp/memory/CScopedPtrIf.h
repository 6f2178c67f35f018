#pragma once

// The interface of the libraries' owning pointer: destruction first, then
// replacing the held object.
template <typename T>
class CScopedPtrIf
{
public:
    virtual ~CScopedPtrIf() = default;
    virtual void reset(T* p) = 0;
};
