// A Qt plugin that a program loads through QT_QPA_GENERIC_PLUGINS without
// being changed: it notes the moment the first frame has been painted
// (CLOCK_MONOTONIC, nanoseconds, into the file that
// PANNEAU_STARTPROBE_OUT names), lets the program run on briefly so that
// its memory settles, and then ends its event loop.

#include <QCoreApplication>
#include <QEvent>
#include <QGenericPlugin>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

class StartProbe : public QObject
{
public:
    StartProbe() { QCoreApplication::instance()->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!FPainted && event->type() == QEvent::Paint) {
            FPainted = true;
            // Queued, so that it runs once the whole window is painted and
            // flushed.
            QMetaObject::invokeMethod(this, [this] { FirstFrameDone(); }, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void FirstFrameDone()
    {
        timespec now {};
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (const char* path = std::getenv("PANNEAU_STARTPROBE_OUT")) {
            if (std::FILE* file = std::fopen(path, "w")) {
                std::fprintf(file, "%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
                std::fclose(file);
            }
        }
        QTimer::singleShot(500, [] { QCoreApplication::exit(0); });
    }

    bool FPainted { false };
};

}

class StartProbePlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "startprobe.json")

public:
    QObject* create(const QString&, const QString&) override { return new StartProbe; }
};

#include "startprobe.moc"
