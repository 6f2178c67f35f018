/*
 * Builds each message once, during construction, and keeps it in the base class. The derived
 * classes differ in how they word the text, so catching the base is enough to read any of them.
 */
#include "musictheory/Exception.h"

#include <utility>

namespace orvak::MusicTheory
{

Exception::Exception(std::string text) : message(std::move(text)) {}

const char* Exception::what() const noexcept
{
    // Points into this object's own string, so the text must be copied if it has to outlive the
    // exception.
    return message.c_str();
}

OutOfRangeException::OutOfRangeException(const std::string& argumentName, const std::string& detail)
    : Exception("Argument '" + argumentName + "' was out of range. " + detail)
{
}

InvalidArgumentException::InvalidArgumentException() : Exception("One or more argument was invalid.") {}

InvalidArgumentException::InvalidArgumentException(const std::string& argumentName, const std::string& detail)
    : Exception("Argument '" + argumentName + "' was invalid. " + detail)
{
}

InternalErrorException::InternalErrorException(const std::string& text) : Exception(text) {}

InvalidOperationException::InvalidOperationException(const std::string& text) : Exception(text) {}

} // namespace orvak::MusicTheory
