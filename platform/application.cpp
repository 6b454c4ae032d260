#include <panneau/application.h>

#include <panneau/dispatch.h>
#include <panneau/form.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <cstdio>
#include <vector>

TApplication* Application = nullptr;

namespace {

// The strings of an XPM picture (its C source form) decoded as QImage's
// built-in reader takes them; a null image when the text is not XPM or
// has fewer strings than its header announces.
QImage DecodeXpm(const QByteArray& text)
{
    if (!text.startsWith("/* XPM */"))
        return QImage();
    std::vector<QByteArray> strings;
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (text[at] == '/' && at + 1 < text.size() && text[at + 1] == '*') {
            const qsizetype end = text.indexOf("*/", at + 2);
            if (end < 0)
                break;
            at = end + 1;
        } else if (text[at] == '"') {
            const qsizetype end = text.indexOf('"', at + 1);
            if (end < 0)
                return QImage();
            strings.push_back(text.mid(at + 1, end - at - 1));
            at = end;
        }
    }
    // width height colours characters-per-pixel
    const QList<QByteArray> header = strings.empty() ? QList<QByteArray>() : strings.front().simplified().split(' ');
    bool heightOk = false, coloursOk = false;
    const qsizetype height = header.size() >= 4 ? header[1].toLongLong(&heightOk) : 0;
    const qsizetype colours = header.size() >= 4 ? header[2].toLongLong(&coloursOk) : 0;
    if (!heightOk || !coloursOk || height < 1 || colours < 1 || qsizetype(strings.size()) < 1 + colours + height)
        return QImage();
    std::vector<const char*> lines;
    for (const QByteArray& line : strings)
        lines.push_back(line.constData());
    return QImage(lines.data());
}

}

TApplication::TApplication()
    : TComponent(nullptr)
{
    Application = this;
    SetExceptionHandler([this](const std::exception& error) { ShowException(error); });
    const QIcon icon = Icon();
    if (!icon.isNull())
        QApplication::setWindowIcon(icon);
}

TApplication::~TApplication()
{
    DestroyForms();
    SetExceptionHandler(nullptr);
    if (Application == this)
        Application = nullptr;
}

QString TApplication::Title() const
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

QIcon TApplication::Icon() const
{
    QFile file(QStringLiteral(":/icons/MAINICON"));
    if (!file.open(QIODevice::ReadOnly))
        return QIcon();
    // An XPM icon is decoded directly. Through QIcon's file name, Qt would
    // first look for icon engine plugins and then, as the resource's name
    // has no suffix to go by, load every image format plugin to ask which
    // one reads it: a good part of a small program's start-up.
    const QByteArray content = file.readAll();
    const QImage xpm = DecodeXpm(content);
    if (!xpm.isNull())
        return QIcon(QPixmap::fromImage(xpm));
    QImage other;
    other.loadFromData(content);
    return other.isNull() ? QIcon() : QIcon(QPixmap::fromImage(other));
}

int TApplication::Run()
{
    int exitCode = 0;
    if (FMainForm) {
        FMainForm->Show();
        exitCode = QApplication::exec();
    }
    DestroyForms();
    return exitCode;
}

void TApplication::Terminate()
{
    QCoreApplication::quit();
}

void TApplication::DestroyForms()
{
    while (ComponentCount() > 0) {
        TComponent* last = Components(ComponentCount() - 1);
        if (last == FMainForm)
            FMainForm = nullptr;
        if (auto* form = dynamic_cast<TForm*>(last))
            form->Destroy();
        else
            delete last;
    }
}

void TApplication::ShowException(const std::exception& error)
{
    const QString text = QString::fromUtf8(error.what());
    if (FShowingError) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(Title()), qPrintable(text));
        return;
    }
    FShowingError = true;
    QMessageBox box(QMessageBox::Critical, Title(), text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
    FShowingError = false;
}

int TApplication::ReportStartupFailure(const std::exception& error)
{
    std::fprintf(stderr, "%s: cannot start: %s\n", qPrintable(Title()), error.what());
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal"))
        ShowException(error);
    return 1;
}
