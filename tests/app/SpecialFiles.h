#pragma once

#include <juce_core/juce_core.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// What is not a regular file, made at a path for the checks that refuse it
// before opening: a named pipe, and a UNIX socket bound at the path while the
// object lives.
inline bool makeNamedPipe (const juce::File& file)
{
    return ::mkfifo (file.getFullPathName().toRawUTF8(), 0600) == 0;
}

class BoundSocket final
{
public:
    explicit BoundSocket (const juce::File& file) : descriptor (::socket (AF_UNIX, SOCK_STREAM, 0))
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        file.getFullPathName().copyToUTF8 (address.sun_path, sizeof address.sun_path);
        bound =
            descriptor >= 0 && ::bind (descriptor, reinterpret_cast<const sockaddr*> (&address), sizeof address) == 0;
    }

    ~BoundSocket()
    {
        if (descriptor >= 0)
            ::close (descriptor);
    }

    BoundSocket (const BoundSocket&) = delete;
    BoundSocket& operator= (const BoundSocket&) = delete;

    bool isBound() const { return bound; }

private:
    int descriptor;
    bool bound = false;
};
