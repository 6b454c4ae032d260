#include "ledsocket_p.h"

bool TLedSocket::send(const QByteArray& datagram, const QHostAddress& address, quint16 port, QString* error)
{
    const qint64 written = m_socket.writeDatagram(datagram, address, port);
    if (written == datagram.size())
        return true;
    if (error)
        *error = written < 0 ? m_socket.errorString() : QStringLiteral("only %1 of %2 bytes went out").arg(written).arg(datagram.size());
    return false;
}
