/*
 * Keeps the mark as a metadata entry whose presence alone counts: the test looks for the key, not
 * its value.
 */
#include "app/formats/ShorterThanHeader.h"

namespace
{

const char* const shorterThanHeaderKey = "ShorterThanItsHeader";

} // namespace

void markShorterThanItsHeader (juce::AudioFormatReader& reader)
{
    reader.metadataValues.set (shorterThanHeaderKey, "1");
}

bool isShorterThanItsHeader (const juce::AudioFormatReader& reader)
{
    return reader.metadataValues.containsKey (shorterThanHeaderKey);
}
