#pragma once

#include <panneau/control.h>

namespace Panneau {

// A button without keyboard focus. Buttons of one parent that share a
// non-zero GroupIndex act as one group: putting one down pops the others
// up, and without AllowAllUp one of them always stays down.
class TSpeedButton : public TControl
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(int GroupIndex READ GroupIndex WRITE SetGroupIndex)
    Q_PROPERTY(bool Down READ Down WRITE SetDown)
    Q_PROPERTY(bool AllowAllUp READ AllowAllUp WRITE SetAllowAllUp)

public:
    Q_INVOKABLE explicit TSpeedButton(TComponent* owner = nullptr);

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& caption);
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int groupIndex);
    bool Down() const { return FDown; }
    // Putting a grouped button down pops the rest of its group up. A
    // grouped button that is down stays down unless AllowAllUp is set.
    void SetDown(bool down);
    bool AllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool allowAllUp);

    // Whether it looks pressed: down, or held under the mouse.
    bool IsSunken() const { return FDown || (FPressed && FMouseInside); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void PopUpOthers();

    QString FCaption;
    int FGroupIndex { 0 };
    bool FDown { false };
    bool FAllowAllUp { false };
    bool FPressed { false };
    bool FMouseInside { false };
};

}
