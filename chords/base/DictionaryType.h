#pragma once

#include <optional>

// The chord engine's vocabularies, the chords its decoder chooses from; each
// holds the no-chord too. The values are the numbers of
// PelmoIf::setDictionaryType and getDictionaryType.
enum class DictionaryType : int
{
    majorMinor = 0, // the major and minor triads
    extended = 1,   // triads, sixths and sevenths: the engine's default
    user = 2,       // the chords of a caller's dictionary (PelmoIf::setDictionary)
};

// The built-in vocabulary of the number, the one a caller may choose by
// number (majorMinor or extended); none for any other number, user's
// included, which only a dictionary sets.
constexpr std::optional<DictionaryType> builtInDictionaryType(int value) noexcept
{
    if (value == static_cast<int>(DictionaryType::majorMinor) || value == static_cast<int>(DictionaryType::extended))
        return static_cast<DictionaryType>(value);
    return std::nullopt;
}
