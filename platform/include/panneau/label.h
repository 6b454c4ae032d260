#pragma once

#include <panneau/controltypes.h>
#include <panneau/control.h>

namespace Panneau {

// A line of text in its parent's font, opaque in its parent's colour. With
// AutoSize it takes the size of its text.
class TLabel : public TControl
{
    Q_OBJECT
    Q_PROPERTY(int Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)

public:
    Q_INVOKABLE explicit TLabel(TComponent* owner = nullptr);

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& caption);
    int Alignment() const { return FAlignment; }
    void SetAlignment(int alignment);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool autoSize);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void AdjustSize();

    QString FCaption;
    int FAlignment { taLeftJustify };
    bool FAutoSize { true };
};

}
