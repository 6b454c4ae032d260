#include "pixeloutputtype_p.h"

#include <panneau/dotmatrixitem.h>

TPixelOutputType::TPixelOutputType(QObject* parent)
    : TPixelOutput(parent)
{
}

void TPixelOutputType::setBoard(QQuickItem* board)
{
    if (board == m_board)
        return;
    auto* item = qobject_cast<TDotMatrixItem*>(board);
    if (board && !item) {
        const QString message = QStringLiteral("PixelOutput: board must be a DotMatrix");
        qWarning("%s", qPrintable(message));
        emit errorOccurred(message);
        return;
    }
    m_board = board;
    attach(item);
    emit boardChanged();
}
