#pragma once
// The update service's socket. A user's program asks for an installation by
// sending the frame "install" with the open setup file attached as a
// descriptor (SCM_RIGHTS): the service reads the file the sender could open,
// never a path it would have to trust. The sender is known by the socket's
// peer credentials.
//
// Frame, little-endian: u32 byte count, then the command text. The answer is
// a u32 byte count of 4 and a u32 code.

#include <QString>

#include <sys/types.h>

namespace bvx
{

enum TServiceAnswer : quint32 {
    saAccepted = 0,   // queued for installation
    saMalformed = 1,  // not the install frame, or not one descriptor
    saNotAFile = 2,   // the descriptor is no regular file
};

// The socket's default place; the folder is made by the service.
QString DefaultServiceSocket();

// Client: sends Fd for installation and waits for the answer. False when no
// service listens or it did not answer in TimeoutMs.
bool SendInstallRequest(const QString &SocketPath, int Fd, quint32 *Answer, int TimeoutMs = 5000);

// Server side.
// Makes the socket's folder (0755, ours) and listens at SocketPath, which
// every user may connect to (0666). A socket left there is replaced; any
// other file is not. Returns the listening descriptor or -1.
int ListenServiceSocket(const QString &SocketPath, QString *Message);

struct TReceivedRequest {
    int Fd = -1; // the setup, owned by the receiver
    uid_t Uid = uid_t(-1);
    gid_t Gid = gid_t(-1);
    pid_t Pid = 0;
};

// Reads one request from an accepted connection (waiting at most
// TimeoutMs) and returns what it asks; the answer is left to the caller.
// Descriptors beyond the one expected are closed.
TServiceAnswer ReadInstallRequest(int Conn, TReceivedRequest &Request, int TimeoutMs = 2000);
void WriteServiceAnswer(int Conn, TServiceAnswer Answer);

} // namespace bvx
