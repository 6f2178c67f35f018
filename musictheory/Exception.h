#pragma once

#include <exception>
#include <string>

namespace orvak::MusicTheory
{

// Root of the library's exceptions. The message is composed when the
// exception is thrown and is owned by the exception; only the four kinds
// below are ever thrown.
class Exception : public std::exception
{
public:
    const char* what() const noexcept override;

protected:
    explicit Exception(std::string message);

private:
    std::string message;
};

// "Argument '<name>' was out of range. <detail>"
class OutOfRangeException : public Exception
{
public:
    OutOfRangeException(const std::string& argumentName, const std::string& detail);
};

// "Argument '<name>' was invalid. <detail>", or without arguments
// "One or more argument was invalid."
class InvalidArgumentException : public Exception
{
public:
    InvalidArgumentException();
    InvalidArgumentException(const std::string& argumentName, const std::string& detail);
};

// A state that cannot occur; the message is shown unchanged.
class InternalErrorException : public Exception
{
public:
    explicit InternalErrorException(const std::string& message);
};

// An operation that is not defined on the value it was called on; the
// message is shown unchanged.
class InvalidOperationException : public Exception
{
public:
    explicit InvalidOperationException(const std::string& message);
};

} // namespace orvak::MusicTheory
