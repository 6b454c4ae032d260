// The item's own marquee is made by libpanneau-quick from its copy of the
// static core, a sign here from the copy that this test links: what the
// two copies share must be found through objects that both reach.

#include "kept_warnings.h"

#include <panneau/dispatch.h>
#include <panneau/dotmatrixitem.h>
#include <panneau/sign.h>

#include <QObject>
#include <QStringList>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace Panneau;

namespace {

// Throws when the marquee stops: in the library's code, which catches it
// and hands it to the application's handler.
class ThrowWhenStopped : public QObject
{
    Q_OBJECT

public slots:
    void onRunningChanged(bool running)
    {
        if (!running)
            throw std::runtime_error("a handler of the marquee failed");
    }
};

}

TEST(OneCore, AnErrorInAHandlerThatTheLibraryCallsReachesTheProgramsHandler)
{
    TDotMatrixItem item;
    item.setColCount(20);
    item.setRowCount(7);
    QObject* marquee = item.property("marquee").value<QObject*>();
    ASSERT_TRUE(marquee);
    ThrowWhenStopped thrower;
    ASSERT_TRUE(QObject::connect(marquee, SIGNAL(runningChanged(bool)), &thrower, SLOT(onRunningChanged(bool))));
    ASSERT_TRUE(QMetaObject::invokeMethod(marquee, "start"));

    QStringList reported;
    const TExceptionHandler previous = SetExceptionHandler([&](const std::exception& error) { reported << error.what(); });
    TSign sign(&item);
    {
        KeptWarnings warnings;
        sign.start();
    }
    SetExceptionHandler(previous);

    EXPECT_EQ(reported.join('\n').toStdString(), "a handler of the marquee failed");
    EXPECT_FALSE(marquee->property("running").toBool());
    EXPECT_TRUE(sign.isRunning());
}

#include "one_core_test.moc"
