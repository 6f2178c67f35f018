#pragma once

// Base of the objects whose only operation is their deleting destructor and
// that are released through the table's generic destroy operation.
class CDestroyable
{
public:
    virtual ~CDestroyable() = default;
};
