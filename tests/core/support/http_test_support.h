// Helpers of the HTTP tests: file contents, a local port that refuses connections, and test payloads.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "TestFiles.h"

namespace httptest
{

// Bytes that differ at every position, so a shifted or repeated piece shows.
inline std::string Payload(size_t Size)
{
    std::string Data(Size, '\0');
    unsigned Value = 12345;
    for (char &C : Data) {
        Value = Value * 1103515245u + 12345u;
        C = static_cast<char>(Value >> 16);
    }
    return Data;
}

// Payload bytes that begin as a zip archive does, for the downloads that check a package's first bytes.
inline std::string ZipLike(size_t Size)
{
    return "PK\x03\x04" + Payload(Size < 4 ? 0 : Size - 4);
}

inline QByteArray Bytes(const std::string &Data)
{
    return QByteArray(Data.data(), static_cast<qsizetype>(Data.size()));
}

// A port on 127.0.0.1 taken by a socket that never listens: connecting to it is refused for as long as the object
// lives, and no other program can start listening there meanwhile.
class TRefusingPort
{
public:
    TRefusingPort() : FSocket(socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in Address{};
        Address.sin_family = AF_INET;
        Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t Size = sizeof(Address);
        bind(FSocket, reinterpret_cast<sockaddr *>(&Address), sizeof(Address));
        getsockname(FSocket, reinterpret_cast<sockaddr *>(&Address), &Size);
        FPort = ntohs(Address.sin_port);
    }
    ~TRefusingPort() { close(FSocket); }
    TRefusingPort(const TRefusingPort &) = delete;
    TRefusingPort &operator=(const TRefusingPort &) = delete;

    int Port() const { return FPort; }

private:
    int FSocket;
    int FPort = 0;
};

} // namespace httptest
