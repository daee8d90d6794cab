#pragma once
// One request of the directory sign-in and its queries (identity platform
// and directory service), over the program's web core: https only, TLS
// verified, the program's proxy. The reply keeps what the callers decide on:
// the status, the body and the "Retry-After" header.

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>

namespace bvx
{

struct TDirectoryRequest {
    QByteArray Method = "GET"; // "GET" or "POST"
    QString URL;
    QByteArray ContentType; // of Body, for a POST
    QByteArray Body;
    QList<QByteArray> Headers; // "Name: value"
    QString CAFile;            // extra certificate authorities
    const std::atomic<bool> *Abort = nullptr;
};

struct TDirectoryReply {
    bool Sent = false; // an answer came (of any status)
    long Status = 0;
    QByteArray Body;
    QByteArray RetryAfter; // the header's value, empty when missing
    QString Error;         // transport failure, without the address's query
    bool Success() const { return Sent && Status >= 200 && Status < 300; }
};

TDirectoryReply DirectoryRequest(const TDirectoryRequest &Request);

// Whether URL is an https address.
bool IsSecureURL(const QString &URL);

} // namespace bvx
