#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QUdpSocket>

// The one UDP socket an output sends from, so that a controller sees one
// source port for the whole stream.
class TLedSocket
{
public:
    // Sends `datagram` in full; false with the socket's reason otherwise.
    bool send(const QByteArray& datagram, const QHostAddress& address, quint16 port, QString* error);

private:
    QUdpSocket m_socket;
};
