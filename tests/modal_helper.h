#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

// Runs `action` on the next modal window to open (a dialog or message box
// that the code under test runs with exec), from inside its event loop.
// Gives up after `timeoutMs`, so a test never hangs on a missing window.
inline void WhenModalOpens(std::function<void(QWidget*)> action, int timeoutMs = 5000)
{
    auto* poll = new QTimer;
    auto waited = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, waited, action, timeoutMs] {
        *waited += 10;
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) {
            poll->deleteLater();
            poll->stop();
            action(modal);
        } else if (*waited > timeoutMs) {
            poll->stop();
            poll->deleteLater();
        }
    });
    poll->start(10);
}
