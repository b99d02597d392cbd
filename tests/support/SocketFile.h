#pragma once

#include <juce_core/juce_core.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace zelvane::test
{
/** A UNIX socket bound at a path while it lives (a socket's mode has the bit that marks a
    folder); the socket and its file go with it. */
class SocketFile
{
public:
    explicit SocketFile (const juce::File& fileToBind) : file (fileToBind), descriptor (::socket (AF_UNIX, SOCK_STREAM, 0))
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        file.getFullPathName().copyToUTF8 (address.sun_path, sizeof (address.sun_path));
        bound = descriptor >= 0 && ::bind (descriptor, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0;
    }

    ~SocketFile()
    {
        if (bound)
            ::unlink (file.getFullPathName().toRawUTF8());

        if (descriptor >= 0)
            ::close (descriptor);
    }

    /** Whether the socket's file is there. */
    bool isBound() const noexcept { return bound; }

    SocketFile (const SocketFile&) = delete;
    SocketFile& operator= (const SocketFile&) = delete;

private:
    juce::File file;
    int descriptor;
    bool bound = false;
};
} // namespace zelvane::test
