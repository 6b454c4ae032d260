#pragma once

#include <panneau/component.h>
#include <panneau/cursorshape.h>
#include <panneau/draghost.h>
#include <panneau/events.h>

#include <QRect>
#include <QWidget>

namespace Panneau {

// A visual component: a QWidget with the component API's position, size,
// repaint request and mouse events. Controls work in any Qt window.
class TControl : public QWidget, public TComponent, public TDragHost
{
    Q_OBJECT
    // Name, position, size and hint repeat what Designer shows of every
    // widget (objectName, geometry, toolTip), and Designer leaves out
    // visibility as it does Qt's own: it shows none of these. Stored
    // descriptions set them by these names.
    Q_PROPERTY(QString Name READ Name WRITE SetName DESIGNABLE false)
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
    Q_PROPERTY(int Left READ Left WRITE SetLeft DESIGNABLE false)
    Q_PROPERTY(int Top READ Top WRITE SetTop DESIGNABLE false)
    Q_PROPERTY(int Width READ Width WRITE SetWidth DESIGNABLE false)
    Q_PROPERTY(int Height READ Height WRITE SetHeight DESIGNABLE false)
    Q_PROPERTY(Panneau::Controls::TCursor Cursor READ Cursor WRITE SetCursor)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint DESIGNABLE false)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible DESIGNABLE false)
    Q_PROPERTY(Panneau::Controls::TCursor DragCursor READ DragCursor WRITE SetDragCursor)
    Q_PROPERTY(Panneau::Controls::TDragMode DragMode READ DragMode WRITE SetDragMode)
    Q_PROPERTY(TNotifyEvent OnClick READ GetOnClick WRITE SetOnClick DESIGNABLE false)
    Q_PROPERTY(TNotifyEvent OnDblClick READ GetOnDblClick WRITE SetOnDblClick DESIGNABLE false)
    Q_PROPERTY(TDragDropEvent OnDragDrop READ GetOnDragDrop WRITE SetOnDragDrop DESIGNABLE false)
    Q_PROPERTY(TDragOverEvent OnDragOver READ GetOnDragOver WRITE SetOnDragOver DESIGNABLE false)
    Q_PROPERTY(TEndDragEvent OnEndDrag READ GetOnEndDrag WRITE SetOnEndDrag DESIGNABLE false)
    Q_PROPERTY(TMouseEvent OnMouseDown READ GetOnMouseDown WRITE SetOnMouseDown DESIGNABLE false)
    Q_PROPERTY(TMouseMoveEvent OnMouseMove READ GetOnMouseMove WRITE SetOnMouseMove DESIGNABLE false)
    Q_PROPERTY(TMouseEvent OnMouseUp READ GetOnMouseUp WRITE SetOnMouseUp DESIGNABLE false)

public:
    // A control owned by `owner` (null: none) with no parent yet; it shows
    // once it is given a parent, unless Visible was set to false.
    explicit TControl(TComponent* owner);
    // A control that goes away while it is dragged ends the drag without
    // telling anyone.
    ~TControl() override;

    // Position in the parent and size, in pixels; each setter goes through
    // SetBounds.
    int Left() const { return x(); }
    int Top() const { return y(); }
    int Width() const { return width(); }
    int Height() const { return height(); }
    void SetLeft(int left);
    void SetTop(int top);
    void SetWidth(int width);
    void SetHeight(int height);
    // An equal rectangle does nothing; otherwise the old rectangle and then
    // the new one are marked for repainting on the parent.
    void SetBounds(int left, int top, int width, int height);

    // The mouse pointer shown over the control.
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor cursor);
    // The tooltip text.
    QString Hint() const { return toolTip(); }
    void SetHint(const QString& hint);
    // Whether the control shows while it has a parent.
    bool Visible() const { return FVisible; }
    void SetVisible(bool visible);

    // Dragging a control onto another one of the program. A drag starts
    // with BeginDrag or, in dmAutomatic mode, when the left button pressed
    // on the control has moved the pointer by Qt's start distance. While
    // it lasts, each control under the pointer is asked through its
    // OnDragOver, as the pointer enters it, moves over it and leaves it,
    // whether it would take the source: a control takes it if it has that
    // handler and the handler leaves `accept` true. The pointer shows the
    // source's DragCursor over a control that would take it and crNoDrop
    // elsewhere. Releasing the button over such a control runs its
    // OnDragDrop; in every case the source's OnEndDrag follows, with that
    // control or with none (elsewhere, or Escape). Positions are in the
    // coordinates of the control told, or of the source when there is
    // none. A drag that never started ends without any of these events.
    TCursor DragCursor() const override { return FDragCursor; }
    void SetDragCursor(TCursor cursor) { FDragCursor = cursor; }
    TDragMode DragMode() const { return FDragMode; }
    void SetDragMode(TDragMode mode) { FDragMode = mode; }
    // Starts dragging this control, at once or once the pointer has moved
    // `threshold` pixels (a negative one: Qt's start distance). Does
    // nothing while the program drags a control already.
    void BeginDrag(bool immediate, int threshold = -1);
    // Ends this control's drag: dropping it where the pointer is, or
    // cancelling it.
    void EndDrag(bool drop);
    // Whether this control is dragged, or waits to be.
    bool Dragging() const;

    // Setter names in Qt's spelling, which the code that uic generates
    // from Designer forms calls.
    void setCursor(TCursor cursor) { SetCursor(cursor); }
    using QWidget::setCursor;
    void setDragCursor(TCursor cursor) { SetDragCursor(cursor); }
    void setDragMode(TDragMode mode) { SetDragMode(mode); }

    // The widget the control shows in; independent of the owner.
    QWidget* Parent() const { return parentWidget(); }
    void SetParent(QWidget* parent);

    // Marks the control's rectangle for painting later, from the event loop.
    void Invalidate();

    // In a Qt layout a control keeps the size it sets itself.
    QSize sizeHint() const override { return size(); }

    // Event handlers, also reachable by name through the property system.
    TNotifyEvent GetOnClick() const { return OnClick; }
    void SetOnClick(const TNotifyEvent& handler) { OnClick = handler; }
    TNotifyEvent GetOnDblClick() const { return OnDblClick; }
    void SetOnDblClick(const TNotifyEvent& handler) { OnDblClick = handler; }
    TDragDropEvent GetOnDragDrop() const { return OnDragDrop; }
    void SetOnDragDrop(const TDragDropEvent& handler) { OnDragDrop = handler; }
    TDragOverEvent GetOnDragOver() const { return OnDragOver; }
    void SetOnDragOver(const TDragOverEvent& handler) { OnDragOver = handler; }
    TEndDragEvent GetOnEndDrag() const { return OnEndDrag; }
    void SetOnEndDrag(const TEndDragEvent& handler) { OnEndDrag = handler; }
    TMouseEvent GetOnMouseDown() const { return OnMouseDown; }
    void SetOnMouseDown(const TMouseEvent& handler) { OnMouseDown = handler; }
    TMouseMoveEvent GetOnMouseMove() const { return OnMouseMove; }
    void SetOnMouseMove(const TMouseMoveEvent& handler) { OnMouseMove = handler; }
    TMouseEvent GetOnMouseUp() const { return OnMouseUp; }
    void SetOnMouseUp(const TMouseEvent& handler) { OnMouseUp = handler; }

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TDragDropEvent OnDragDrop;
    TDragOverEvent OnDragOver;
    TEndDragEvent OnEndDrag;

protected:
    // Every repaint request of the control goes through here, with the
    // rectangle in the parent's coordinates. It has effect only while the
    // control is shown in a parent.
    virtual void InvalidateRect(const QRect& rectOnParent);

    // The click event, after the mouse was pressed and released on the control.
    virtual void Click();
    virtual void DblClick();

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void NameChanged() override;

private:
    // The control's part in a drag, through which the drag reaches it.
    QWidget* DragWidget() override;
    bool WouldTakeDrag(TDragHost* source, QPoint at, TDragState state) override;
    void TakeDrop(TDragHost& source, QPoint at) override;
    void DragEnded(TDragHost* target, QPoint at) override;

    TCursor FCursor { crDefault };
    bool FVisible { true };
    TCursor FDragCursor { crDrag };
    TDragMode FDragMode { dmManual };
};

// The largest width or height that a control can take on this platform.
constexpr int MaxControlExtent = QWIDGETSIZE_MAX;

TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);

}
