#pragma once

#include <panneau/controltypes.h>
#include <panneau/control.h>

class QScrollBar;

namespace Panneau {

// A scroll bar whose position stays within Min to Max. OnChange runs each
// time the position really changes: from the mouse (every tracked thumb
// position included), from the keyboard while it has the focus, or from
// code.
class TScrollBar : public TControl
{
    Q_OBJECT
    Q_PROPERTY(int Kind READ Kind WRITE SetKind)
    Q_PROPERTY(int Min READ Min WRITE SetMin)
    Q_PROPERTY(int Max READ Max WRITE SetMax)
    Q_PROPERTY(int Position READ Position WRITE SetPosition)
    Q_PROPERTY(int SmallChange READ SmallChange WRITE SetSmallChange)
    Q_PROPERTY(int LargeChange READ LargeChange WRITE SetLargeChange)
    Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
    Q_PROPERTY(bool ParentCtl3D READ ParentCtl3D WRITE SetParentCtl3D)
    Q_PROPERTY(int TabOrder READ TabOrder WRITE SetTabOrder)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
    Q_PROPERTY(TNotifyEvent OnChange READ GetOnChange WRITE SetOnChange)

public:
    Q_INVOKABLE explicit TScrollBar(TComponent* owner = nullptr);

    int Kind() const { return FKind; }
    void SetKind(int kind);
    int Min() const;
    // A minimum above the maximum takes the maximum along, and the reverse.
    void SetMin(int min);
    int Max() const;
    void SetMax(int max);
    int Position() const;
    // Clamped to Min to Max.
    void SetPosition(int position);
    int SmallChange() const;
    void SetSmallChange(int change);
    int LargeChange() const;
    void SetLargeChange(int change);
    // Kept for descriptions that store them; the bar has one look.
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool ctl3D) { FCtl3D = ctl3D; }
    bool ParentCtl3D() const { return FParentCtl3D; }
    void SetParentCtl3D(bool parentCtl3D) { FParentCtl3D = parentCtl3D; }
    // The place in its form's keyboard order; the form applies it.
    int TabOrder() const { return FTabOrder; }
    void SetTabOrder(int tabOrder) { FTabOrder = tabOrder; }
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool tabStop);
    TNotifyEvent GetOnChange() const { return OnChange; }
    void SetOnChange(const TNotifyEvent& handler) { OnChange = handler; }

    // The Qt bar inside, for tests and the focus chain.
    QScrollBar* Bar() const { return FBar; }

    TNotifyEvent OnChange;

protected:
    virtual void Change();
    void resizeEvent(QResizeEvent* event) override;

private:
    QScrollBar* FBar;
    int FKind { sbHorizontal };
    bool FCtl3D { true };
    bool FParentCtl3D { true };
    int FTabOrder { -1 };
    bool FTabStop { true };
};

}
