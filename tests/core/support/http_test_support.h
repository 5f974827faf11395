// Helpers of the HTTP tests: file contents, a local port nobody listens on, and test payloads.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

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

inline QByteArray ReadFile(const QString &FileName)
{
    QFile File(FileName);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

inline void WriteFile(const QString &FileName, const QByteArray &Data)
{
    QFile File(FileName);
    if (File.open(QIODevice::WriteOnly))
        File.write(Data);
}

inline QByteArray Bytes(const std::string &Data)
{
    return QByteArray(Data.data(), static_cast<qsizetype>(Data.size()));
}

// A port on 127.0.0.1 that was free a moment ago and has no listener.
inline int UnusedLocalPort()
{
    const int Socket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t Size = sizeof(Address);
    bind(Socket, reinterpret_cast<sockaddr *>(&Address), sizeof(Address));
    getsockname(Socket, reinterpret_cast<sockaddr *>(&Address), &Size);
    close(Socket);
    return ntohs(Address.sin_port);
}

} // namespace httptest
