#pragma once

#include <atomic>

// One entry of the vector-operation table: a function pointer that can be
// swapped while other threads call through it. Loads and stores are plain
// moves on x86-64; the atomic only makes the exchange well defined.
template <typename Signature>
class VectorOpSlot;

template <typename Result, typename... Args>
class VectorOpSlot<Result(Args...)>
{
public:
    using Function = Result (*)(Args...);

    constexpr VectorOpSlot(Function function) noexcept : m_function(function) {}
    VectorOpSlot(const VectorOpSlot&) = delete;
    VectorOpSlot& operator=(const VectorOpSlot&) = delete;

    Result operator()(Args... args) const { return get()(args...); }

    Function get() const noexcept { return m_function.load(std::memory_order_acquire); }
    void set(Function function) noexcept { m_function.store(function, std::memory_order_release); }

private:
    std::atomic<Function> m_function;
};
