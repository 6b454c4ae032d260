#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QUdpSocket>

// The data of the next DDP packet with the push flag on `socket`, for
// frames of one packet, running the event loop meanwhile; nothing when
// none comes within `ms`.
inline QByteArray NextFrame(QUdpSocket& socket, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        while (socket.hasPendingDatagrams()) {
            QByteArray d(int(socket.pendingDatagramSize()), '\0');
            socket.readDatagram(d.data(), d.size());
            if (d.size() >= 10 && (static_cast<unsigned char>(d[0]) & 0x01))
                return d.mid(10);
        }
    }
    return {};
}
