// The item's marquee lives in libpanneau-quick, a TSign made here lives in
// the static core that this program links: two copies of the core's code,
// one board. Each is reached only as QML and a program reach them, the
// marquee through its meta-object, the sign through its own class.

#include <panneau/dotmatrixitem.h>
#include <panneau/sign.h>

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

QObject* OwnMarqueeOf(TDotMatrixItem& item)
{
    return item.property("marquee").value<QObject*>();
}

TSignMessage Message(const QString& text)
{
    TSignMessage message;
    message.setText(text);
    message.setEntry(TSignEffect::Print);
    return message;
}

}

class OneBoardTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        item.setColCount(20);
        item.setRowCount(7);
    }

    void signTakesTheBoardFromTheItemsMarquee()
    {
        QObject* marquee = OwnMarqueeOf(item);
        QVERIFY(marquee);
        marquee->setProperty("text", QStringLiteral("MARQUEE"));
        QVERIFY(QMetaObject::invokeMethod(marquee, "start"));
        QVERIFY(marquee->property("running").toBool());
        QVERIFY(item.data());

        TSign sign(&item);
        sign.queue(0, Message(QStringLiteral("SIGN")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("the marquee stops"));
        sign.start();

        QVERIFY(!marquee->property("running").toBool());
        QVERIFY(sign.isRunning());
        QVERIFY(item.data() == sign.frame().data());
        // The stopped marquee's timer no longer rotates the sign's frame.
        const QByteArray shown(reinterpret_cast<const char*>(sign.frame().data()), 20 * 7);
        sign.stop();
        QTest::qWait(120);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(item.data()), 20 * 7), shown);
    }

    void marqueeTakesTheBoardBackFromTheSign()
    {
        QObject* marquee = OwnMarqueeOf(item);
        TSign sign(&item);
        sign.queue(0, Message(QStringLiteral("SIGN")));
        sign.start();
        QVERIFY(sign.isRunning());

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("the sign stops"));
        QVERIFY(QMetaObject::invokeMethod(marquee, "start"));
        QVERIFY(marquee->property("running").toBool());
        QVERIFY(!sign.isRunning());
        QVERIFY(item.data() != sign.frame().data());
        QVERIFY(QMetaObject::invokeMethod(marquee, "stop"));
    }

    // A sign outliving its board stops.
    void signWhoseBoardWentIsNotRunning()
    {
        auto board = std::make_unique<TDotMatrixItem>();
        board->setColCount(20);
        board->setRowCount(7);
        TSign sign(board.get());
        sign.queue(0, Message(QStringLiteral("SIGN")));
        sign.start();
        QSignalSpy stopped(&sign, &TSign::runningChanged);
        board.reset();
        QVERIFY(!sign.isRunning());
        QCOMPARE(stopped.count(), 1);
        sign.step();
    }

private:
    TDotMatrixItem item;
};

QTEST_MAIN(OneBoardTest)

#include "oneboard_test.moc"
