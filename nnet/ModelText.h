#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nnet
{
// A model text as the reader takes it. The reader loads blocks that may reach
// up to kPadding bytes past the text's end: a text that has that many readable
// bytes after it, of any value, is read where it lies; any other is copied
// into a buffer with room for them first. It views the text, which must
// outlive it.
class ModelText
{
public:
    static constexpr std::size_t kPadding = 64;

    ModelText(std::string_view text) noexcept : m_text(text) {}
    ModelText(const std::string& text) noexcept : m_text(text) {}
    ModelText(const char* text) noexcept : m_text(text) {}

    // A text followed by at least kPadding readable bytes.
    static ModelText padded(std::string_view text) noexcept
    {
        ModelText padded(text);
        padded.m_padded = true;
        return padded;
    }

    std::string_view text() const noexcept { return m_text; }
    bool isPadded() const noexcept { return m_padded; }

private:
    std::string_view m_text;
    bool m_padded = false;
};
} // namespace nnet
