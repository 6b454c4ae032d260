// Reads any text as the stored description of a small form (offscreen
// platform) whose fields name every kind of component the layer makes.
// Every input must be either read, after which OnCreate (if bound) has
// run once and every component belongs to the form, or refused with EFormReadError,
// after which no component is left and no field points anywhere. A
// refusal must name the line it failed on, the component that line
// belongs to and, for a setting or a binding, its property. Anything
// else escaping the reader, and any leak or bad access that
// AddressSanitizer sees, is a finding.

#include <panneau/classregistry.h>
#include <panneau/colordialog.h>
#include <panneau/dispatch.h>
#include <panneau/form.h>
#include <panneau/formreader.h>
#include <panneau/label.h>
#include <panneau/bevelpanel.h>
#include <panneau/panneau.h>
#include <panneau/scrollbar.h>
#include <panneau/speedbutton.h>
#include <panneau/timer.h>

#include <QApplication>
#include <QMetaProperty>
#include <QRegularExpression>
#include <cstdio>
#include <cstdlib>

using namespace Panneau;

class TfrmFuzz : public TForm
{
    Q_OBJECT
    Q_PROPERTY(TLabel* Label1 MEMBER Label1)
    Q_PROPERTY(TSpeedButton* SpeedButton1 MEMBER SpeedButton1)
    Q_PROPERTY(TScrollBar* ScrollBar1 MEMBER ScrollBar1)
    Q_PROPERTY(TPanel* Panel1 MEMBER Panel1)
    Q_PROPERTY(TTimer* Timer MEMBER Timer)
    Q_PROPERTY(TColorDialog* ColorDialog1 MEMBER ColorDialog1)
    Q_PROPERTY(TPanneau* Panneau MEMBER Panneau)
    Q_PROPERTY(TControl* AnyControl MEMBER AnyControl)

public:
    TfrmFuzz() : TForm(nullptr) {}

    TLabel* Label1 { nullptr };
    TSpeedButton* SpeedButton1 { nullptr };
    TScrollBar* ScrollBar1 { nullptr };
    TPanel* Panel1 { nullptr };
    TTimer* Timer { nullptr };
    TColorDialog* ColorDialog1 { nullptr };
    TPanneau* Panneau { nullptr };
    TControl* AnyControl { nullptr };
    // Handlers that ran. Reading runs none; OnCreate runs after it.
    int Calls { 0 };

    Q_INVOKABLE void FormCreate(TComponent*) { ++Calls; }
    Q_INVOKABLE void Handler(TComponent*) { ++Calls; }
};

namespace {

[[noreturn]] void Fail(const char* what, const QString& detail = QString())
{
    std::fprintf(stderr, "formreader_fuzzer: %s%s%s\n", what, detail.isEmpty() ? "" : ": ", qPrintable(detail));
    std::abort();
}

void Check(bool condition, const char* what, const QString& detail = QString())
{
    if (!condition)
        Fail(what, detail);
}

// The fields that hold components, none of them set.
bool FieldsEmpty(const TfrmFuzz& form)
{
    const QMetaObject* meta = form.metaObject();
    for (int i = TForm::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i)
        if (meta->property(i).read(&form).value<QObject*>())
            return false;
    return true;
}

void CheckRead(const TfrmFuzz& form)
{
    Check(form.Calls == (form.OnCreate ? 1 : 0), "handlers other than one OnCreate ran for a description read");
    for (int i = 0; i < form.ComponentCount(); ++i) {
        const TComponent* component = form.Components(i);
        Check(component->Owner() == &form, "a component the form owns names another owner");
        if (auto* control = dynamic_cast<const TControl*>(component))
            Check(control->parentWidget() == &form, "a control does not show in the form", component->Name());
    }
}

// The reader's own grammar, for telling what the failing line was.
void CheckRefusal(const TfrmFuzz& form, const EFormReadError& error, const QStringList& lines)
{
    const QString message = QString::fromUtf8(error.what());
    Check(form.ComponentCount() == 0, "a refused description left components behind", message);
    Check(FieldsEmpty(form), "a refused description left a field pointing at a component", message);
    Check(form.Calls == 0, "a handler ran for a refused description", message);
    Check(error.Source() == QLatin1String("FUZZ"), "the error names another description", message);
    Check(error.Line() >= 1 && error.Line() <= lines.size(), "the error names a line the text does not have", message);
    Check(message.startsWith(QStringLiteral("FUZZ, line %1").arg(error.Line())), "the message does not begin with the line", message);

    static const QRegularExpression header(QStringLiteral(R"(^(form|component)\s+(\w+)\s*:\s*(\w+)$)"));
    static const QRegularExpression setting(QStringLiteral(R"(^([\w.]+)\s*=\s*(.+)$|^(\w+)\s*->\s*(\w+)$)"));
    QString component;
    for (int i = 0; i < error.Line(); ++i)
        if (const auto match = header.match(lines[i].trimmed()); match.hasMatch())
            component = match.captured(2);
    Check(error.Component() == component, "the error names another component", message);
    if (!component.isEmpty())
        Check(message.contains(QStringLiteral("component '%1'").arg(component)), "the message does not name the component", message);

    const auto match = setting.match(lines[error.Line() - 1].trimmed());
    const QString property = !match.hasMatch() ? QString() : match.captured(1).isEmpty() ? match.captured(3) : match.captured(1);
    if (!property.isEmpty() || !header.match(lines[error.Line() - 1].trimmed()).hasMatch()) {
        Check(error.Property() == property, "the error names another property", message);
        if (!property.isEmpty())
            Check(message.contains(QStringLiteral("property '%1'").arg(property)), "the message does not name the property", message);
    }
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's warnings about odd sizes and fonts would drown the fuzzer's own output.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    static int argc = 1;
    static char name[] = "formreader_fuzzer";
    static char* argv[] = { name, nullptr };
    new QApplication(argc, argv);
    // An error raised in a handler of the form is not the reader's.
    SetExceptionHandler([](const std::exception& error) { Fail("an error reached the event dispatch", QString::fromUtf8(error.what())); });
    RegisterComponentClass(TPanneau::staticMetaObject);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    auto* form = new TfrmFuzz;
    try {
        form->LoadDescription(QStringLiteral("FUZZ"), text);
        CheckRead(*form);
    } catch (const EFormReadError& error) {
        CheckRefusal(*form, error, text.split(QLatin1Char('\n')));
    }
    form->Destroy();
    return 0;
}

#include "formreader_fuzzer.moc"
