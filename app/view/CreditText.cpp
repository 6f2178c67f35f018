/*
 * Turns a time into the credit line; the year counts from 1900, so a sum that would overflow is
 * refused first.
 */
#include "app/view/CreditText.h"

#include <climits>

int getLocalYear (std::time_t time)
{
    std::tm local {};
    if (localtime_r (&time, &local) == nullptr || local.tm_year > INT_MAX - 1900)
        return 1900;
    return local.tm_year + 1900;
}

juce::String getCreditText (std::time_t time)
{
    return "(c) " + juce::String (getLocalYear (time)) + " Chord Recognition Project";
}
