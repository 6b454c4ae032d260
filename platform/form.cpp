/*
 * Runs a top-level window that is also a component and fills itself from a stored text
 * description. Loading reads the description, links the Tab chain and then raises OnCreate, in
 * that order. The border style picks the window flags, and those flags later decide which window
 * states are undone when a window manager forces them. Size changes pass through ResizeClient,
 * because the style also decides whether the user may resize the window.
 */
#include <panneau/form.h>

#include <panneau/control.h>
#include <panneau/dispatch.h>
#include <panneau/font.h>
#include <panneau/formreader.h>

#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <vector>

namespace Panneau {

TForm::TForm(TComponent* owner)
    : QWidget(nullptr)
    , TComponent(owner)
    , FFont(new TFont(this))
{
    // Closing only hides the form; the object lives on until it is deleted, as Destroy does.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ColorToQColor(FColor));
    setPalette(palette);
    resize(320, 240);
}

TForm::~TForm() = default;

void TForm::SetBorderStyle(int style)
{
    if (FBorderStyle == style)
        return;
    FBorderStyle = style;
    Qt::WindowFlags flags = Qt::Window;
    switch (style) {
    case bsNone:
        flags |= Qt::FramelessWindowHint;
        break;
    case bsDialog:
    case bsToolWindow:
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        break;
    case bsSingle:
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
        break;
    // The remaining styles keep plain Qt::Window. Without CustomizeWindowHint, ForbiddenStates
    // forbids them nothing.
    default:
        break;
    }
    setWindowFlags(flags);
    // The size stays the same, but its limits depend on the new style: a 320 by 240 form that
    // becomes a dialog is now fixed at 320 by 240.
    ResizeClient(width(), height());
}

void TForm::SetClientWidth(int width)
{
    ResizeClient(width, height());
}

void TForm::SetClientHeight(int height)
{
    ResizeClient(width(), height);
}

void TForm::ResizeClient(int width, int height)
{
    if (FBorderStyle == bsSizeable || FBorderStyle == bsSizeToolWin) {
        // setFixedSize sets both the minimum and the maximum, so a size left fixed by an earlier
        // style has to be freed first, or resize would be held to it.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(width, height);
    } else {
        setFixedSize(width, height);
    }
}

void TForm::SetColor(TColor color)
{
    if (FColor == color)
        return;
    FColor = color;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ColorToQColor(color));
    setPalette(palette);
}

namespace {

// Brings `window` to the front where the platform stacks windows: the
// offscreen and minimal platforms have no stack (each window is alone on
// its screen) and warn on every raise.
void BringToFront(QWidget& window)
{
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal"))
        window.raise();
    window.activateWindow();
}

}

void TForm::Show()
{
    show();
    BringToFront(*this);
}

// Raises OnDestroy while the form is still whole, then deletes it. The form must have been made
// with new, and the caller must not touch it afterwards.
void TForm::Destroy()
{
    if (!FDestroyed) {
        FDestroyed = true;
        SafeDispatch([this] { if (OnDestroy) OnDestroy(this); });
    }
    delete this;
}

void TForm::InitializeForm()
{
    // A class TMainForm is looked up as ":/forms/TMAINFORM". metaObject() is virtual, so a derived
    // form finds its own description only once its own constructor is running.
    const QString source = QString::fromLatin1(metaObject()->className()).toUpper();
    QFile file(QStringLiteral(":/forms/") + source);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw EFormReadError(source, 0, Name(), QString(), QStringLiteral("the program holds no such form description"));
    LoadDescription(source, QString::fromUtf8(file.readAll()));
}

void TForm::LoadDescription(const QString& source, const QString& text)
{
    // A description that cannot be read throws here, so neither the Tab chain nor OnCreate sees a
    // half-built form.
    ReadFormDescription(this, this, source, text);
    ApplyTabOrder();
    SafeDispatch([this] { if (OnCreate) OnCreate(this); });
}

void TForm::ApplyTabOrder()
{
    // Controls that store a TabOrder are ordered by it; those that can take
    // the focus from the keyboard form the Tab chain, the first of them
    // has the focus when the form first becomes active.
    struct Stop {
        int order;
        QWidget* widget;
    };
    std::vector<Stop> stops;
    for (int i = 0; i < ComponentCount(); ++i) {
        auto* control = dynamic_cast<TControl*>(Components(i));
        if (!control || control->parentWidget() != this)
            continue;
        const QVariant order = control->property("TabOrder");
        // A control may hand its focus to an inner widget; that widget then has to be the one
        // tested and linked.
        QWidget* focus = control->focusProxy() ? control->focusProxy() : control;
        if (order.isValid() && order.toInt() >= 0 && (focus->focusPolicy() & Qt::TabFocus))
            stops.push_back({ order.toInt(), focus });
    }
    // Stable, so controls with equal orders keep their component order: 2, 0, 0 becomes the two
    // zeros as they were created, then the 2.
    std::stable_sort(stops.begin(), stops.end(), [](const Stop& a, const Stop& b) { return a.order < b.order; });
    // Links neighbours from front to back, since each call places the second widget right after
    // the first.
    for (std::size_t i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1].widget, stops[i].widget);
    if (!stops.empty())
        stops.front().widget->setFocus();
}

void TForm::showEvent(QShowEvent* event)
{
    // Spontaneous show events come from the window system, for instance on restoring a minimised
    // window; they must not move a form the user has placed.
    if (!FShownBefore && !event->spontaneous()) {
        FShownBefore = true;
        if (FPosition == poScreenCenter) {
            const QScreen* screen = this->screen();
            const QRect available = screen ? screen->availableGeometry() : QRect();
            // On a free area of 1920 by 1080 at the origin the centre is (959, 539), so a 320 by
            // 240 form goes to (799, 419).
            if (available.isValid())
                move(available.center() - QPoint(width() / 2, height() / 2));
        }
    }
    QWidget::showEvent(event);
}

void TForm::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted())
        emit closed();
}

Qt::WindowStates TForm::ForbiddenStates() const
{
    // Without CustomizeWindowHint missing button flags mean nothing, so no state is forbidden.
    // With it, bsSingle forbids maximised and full screen, and bsDialog forbids minimised as well.
    const Qt::WindowFlags flags = windowFlags();
    if (!(flags & Qt::CustomizeWindowHint))
        return {};
    Qt::WindowStates forbidden;
    if (!(flags & Qt::WindowMinimizeButtonHint))
        forbidden |= Qt::WindowMinimized;
    if (!(flags & Qt::WindowMaximizeButtonHint))
        forbidden |= Qt::WindowMaximized | Qt::WindowFullScreen;
    return forbidden;
}

void TForm::changeEvent(QEvent* event)
{
    // Some window managers ignore the missing buttons and minimise or
    // maximise the window all the same. The state is put back once the
    // window manager has finished the change, not in the middle of it.
    if (event->type() == QEvent::WindowStateChange && (windowState() & ForbiddenStates()))
        QMetaObject::invokeMethod(this, [this] { LeaveForbiddenStates(); }, Qt::QueuedConnection);
    QWidget::changeEvent(event);
}

void TForm::LeaveForbiddenStates()
{
    // This runs from the event queue, so the state is read afresh; it may have changed since the
    // call was queued.
    const Qt::WindowStates state = windowState();
    const Qt::WindowStates forbidden = state & ForbiddenStates();
    if (!forbidden)
        return;
    // Takes out only the forbidden bits: a bsSingle window both minimised and maximised stays
    // minimised.
    setWindowState(state & ~forbidden);
    if (forbidden & Qt::WindowMinimized) {
        show();
        BringToFront(*this);
    }
}

}
