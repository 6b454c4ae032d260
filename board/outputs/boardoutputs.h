#pragma once

#include "board.h"
#include "outputconfig.h"

#include <QJsonArray>
#include <QList>
#include <QObject>

class TPanelState;
class TPixelOutput;

// The board's LED outputs as its file sets them up, each sampling the
// board that the program shows, and the changes clients may make to them.
class TBoardOutputs : public QObject, public TOutputControl
{
public:
    // `sourceName`: the board's name, which E1.31 receivers show and
    // the CIDs are made from.
    TBoardOutputs(const QList<TOutputConfig>& outputs, const QString& sourceName, QObject* parent = nullptr);
    ~TBoardOutputs() override;

    void attach(QObject* owner, const TPanelState* state);

    // Each output with its figures, for GET /api/board.
    QJsonArray json() const override;
    // Takes a PUT /api/outputs body: all of it, or none if any is refused.
    TBoardReply change(const QByteArray& body) override;

private:
    QList<TOutputConfig> FConfigs;
    QList<TPixelOutput*> FOutputs;
};
