#pragma once

#include <QStringList>
#include <QtGlobal>

// The warnings logged while it lives, in Lines(); the handler before it
// comes back when it goes.
class KeptWarnings
{
public:
    KeptWarnings()
    {
        Lines().clear();
        FPrevious = qInstallMessageHandler(&KeptWarnings::Keep);
    }
    ~KeptWarnings() { qInstallMessageHandler(FPrevious); }
    KeptWarnings(const KeptWarnings&) = delete;
    KeptWarnings& operator=(const KeptWarnings&) = delete;

    static QStringList& Lines()
    {
        static QStringList lines;
        return lines;
    }

private:
    static void Keep(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        if (type == QtWarningMsg)
            Lines() << message;
    }
    QtMessageHandler FPrevious;
};
