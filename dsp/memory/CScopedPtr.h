#pragma once

#include "dsp/memory/CScopedPtrIf.h"

// Owns one object with a virtual destructor and deletes it when replaced or
// when the pointer goes away. Not copyable: two owners would delete twice.
template <typename T>
class CScopedPtr : public CScopedPtrIf<T>
{
public:
    CScopedPtr() = default;
    explicit CScopedPtr(T* p) noexcept : m_p(p) {}
    ~CScopedPtr() override { delete m_p; }

    CScopedPtr(const CScopedPtr&) = delete;
    CScopedPtr& operator=(const CScopedPtr&) = delete;

    // Resetting to the held object keeps it: deleting it would leave the
    // pointer dangling.
    void reset(T* p) override
    {
        if (p == m_p)
            return;
        delete m_p;
        m_p = p;
    }

    T* get() const noexcept { return m_p; }

private:
    T* m_p = nullptr;
};
