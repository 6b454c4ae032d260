// Reading stored form descriptions: what gets created and in which order,
// and where a broken description is reported.

#include <panneau/form.h>
#include <panneau/formreader.h>
#include <panneau/classregistry.h>
#include <panneau/label.h>
#include <panneau/panneau.h>
#include <panneau/scrollbar.h>
#include <panneau/timer.h>

#include <gtest/gtest.h>
#include <memory>

using namespace Panneau;

// A small form with a field, handlers that log the order of events, and
// a record of what its scroll bar held when the form was created.
class TfrmSample : public TForm
{
    Q_OBJECT
    Q_PROPERTY(TScrollBar* Bar MEMBER Bar)

public:
    // The form has no owner, so the test must end it. Building it reads no description; each test
    // calls LoadDescription itself and can catch what that throws.
    explicit TfrmSample() : TForm(nullptr) {}

    // The property declared with MEMBER lets the reader reach this field by name, so its name must
    // match the component called Bar in the descriptions. It starts as null, which lets a test
    // tell a filled field from an untouched one.
    TScrollBar* Bar { nullptr };
    QStringList Log;

    // Q_INVOKABLE makes the handlers callable by name, which a binding such as OnCreate ->
    // FormCreate relies on. The logged position is -1 when the field is still null, so one entry
    // shows both that the handler ran and what had been loaded by then.
    Q_INVOKABLE void FormCreate(TComponent*) { Log << QStringLiteral("create, bar at %1").arg(Bar ? Bar->Position() : -1); }
    Q_INVOKABLE void BarChange(TComponent*) { Log << QStringLiteral("change"); }
    Q_INVOKABLE void Tick(TComponent*) { Log << QStringLiteral("tick"); }
};

namespace {

// Ends the form through Destroy() where unique_ptr would otherwise use delete. It also runs when
// an assertion leaves the test early or LoadDescription throws.
struct FormDeleter {
    void operator()(TForm* form) const { form->Destroy(); }
};

// The order of lines matters to the test: AutoSize is switched off before Caption is set, and
// Position comes before OnChange. In the raw string the backslashes in the form's caption stay in
// the text, so it is the reader that turns \" into a quote.
const char* const SampleDescription = R"(# a sample
form frmSample: TfrmSample
    Caption = "Sample \"one\""
    BorderStyle = bsDialog
    ClientWidth = 200
    ClientHeight = 100
    Font.Height = -11
    OnCreate -> FormCreate

component Title: TLabel
    Left = 5
    Top = 6
    Width = 65
    Height = 17
    Alignment = taCenter
    AutoSize = false
    Caption = "Hello"

component Bar: TScrollBar
    Max = 10
    Position = 7
    OnChange -> BarChange

component Clock: TTimer
    Interval = 20
    OnTimer -> Tick
)";

TEST(FormReader, CreatesComponentsInOrderWithValuesBeforeBindingsThenRunsOnCreate)
{
    std::unique_ptr<TfrmSample, FormDeleter> form(new TfrmSample);
    form->LoadDescription(QStringLiteral("SAMPLE"), QString::fromLatin1(SampleDescription));

    EXPECT_EQ(form->Name(), QStringLiteral("frmSample"));
    EXPECT_EQ(form->Caption(), QStringLiteral("Sample \"one\""));
    EXPECT_EQ(form->size(), QSize(200, 100));
    EXPECT_EQ(form->minimumSize(), form->maximumSize()) << "a dialog border cannot be resized";
    EXPECT_EQ(form->Font()->Height(), -11);
    // The count covers Title, Bar and Clock but not the form itself, and the indexes follow the
    // order of the description.
    ASSERT_EQ(form->ComponentCount(), 3);
    EXPECT_EQ(form->Components(0)->Name(), QStringLiteral("Title"));
    EXPECT_EQ(form->Components(2)->Name(), QStringLiteral("Clock"));

    // The cast gives null both for a missing component and for one of another class; the assertion
    // then stops the test before the pointer is used.
    auto* title = dynamic_cast<TLabel*>(form->FindComponent(QStringLiteral("Title")));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->parentWidget(), form.get());
    EXPECT_EQ(title->geometry(), QRect(5, 6, 65, 17)) << "AutoSize false came before the caption";
    EXPECT_EQ(title->Alignment(), taCenter);
    EXPECT_EQ(form->Bar, form->FindComponent(QStringLiteral("Bar"))) << "the form's field holds its component";

    auto* clock = dynamic_cast<TTimer*>(form->FindComponent(QStringLiteral("Clock")));
    ASSERT_NE(clock, nullptr);
    EXPECT_TRUE(clock->IsArmed());
    // The bar's position was stored before its handler was bound, and no
    // tick runs before the event loop does.
    EXPECT_EQ(form->Log, QStringList { QStringLiteral("create, bar at 7") });

    // Moving from the stored 7 to 8 must log a change. This shows the handler really is bound, so
    // its absence from the log above comes from the loading order and not from a lost binding.
    form->Bar->SetPosition(8);
    EXPECT_EQ(form->Log.last(), QStringLiteral("change"));
}

// A panel's colours are stored as TColor values, by name or by number,
// system colours included, and set through the names they are stored by.
TEST(FormReader, SetsAPanelsColoursByTheirStoredValues)
{
    // Makes the class known by name before a description uses it; a class name the reader does not
    // know is refused.
    RegisterComponentClass(TPanneau::staticMetaObject);
    std::unique_ptr<TfrmSample, FormDeleter> form(new TfrmSample);
    form->LoadDescription(QStringLiteral("SAMPLE"), QStringLiteral(R"(form frmSample: TfrmSample
component Board: TPanneau
    ColCount = 58
    BackGroundColor = clNavy
    GridColor = clBtnFace
    SpotColor = 255
)"));
    auto* board = dynamic_cast<TPanneau*>(form->FindComponent(QStringLiteral("Board")));
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->ColCount(), 58);
    EXPECT_EQ(board->BackGroundColor(), clNavy);
    EXPECT_EQ(board->GridColor(), clBtnFace);
    // A TColor holds red in its lowest byte, so the stored number 255 is red and not blue, as the
    // QColor below confirms.
    EXPECT_EQ(board->SpotColor(), clRed);
    EXPECT_EQ(board->spotColor(), QColor(255, 0, 0));
}

// Pointer and drag settings are set by their names or by number.
TEST(FormReader, SetsPointerAndDragSettingsByNameOrNumber)
{
    struct Case {
        const char* setting;
        const char* property;
        int value;
    };
    // The pairs show that a name and its number give the same value: dmAutomatic is 1, crDrag is
    // -12 and crCross is -3. The number 184 must come back as it was given.
    const Case cases[] = {
        { "DragMode = dmAutomatic", "DragMode", dmAutomatic },
        { "DragMode = 1", "DragMode", dmAutomatic },
        { "DragMode = 184", "DragMode", 184 },
        { "DragCursor = crNoDrop", "DragCursor", crNoDrop },
        { "DragCursor = -12", "DragCursor", crDrag },
        { "Cursor = crHandPoint", "Cursor", crHandPoint },
        { "Cursor = -3", "Cursor", crCross },
    };
    for (const Case& c : cases) {
        // All cases fail at the same source line, so the trace adds the setting that was being
        // tried.
        SCOPED_TRACE(c.setting);
        std::unique_ptr<TfrmSample, FormDeleter> form(new TfrmSample);
        form->LoadDescription(QStringLiteral("SAMPLE"), QStringLiteral("form f: TfrmSample\ncomponent L: TLabel\n  %1\n").arg(QLatin1String(c.setting)));
        // The value is read back by name through Qt's property system. A name the object lacks
        // would give an invalid QVariant and so 0, which cannot pass for values such as 1, 184 or
        // -12.
        EXPECT_EQ(dynamic_cast<QObject*>(form->FindComponent(QStringLiteral("L")))->property(c.property).toInt(), c.value);
    }
}

struct BrokenCase {
    // Also serves as the test's name through the lambda after the table, so it must be unique and
    // hold only letters, digits and underscores.
    const char* name;
    const char* text;
    int line;
    // The form's own name when the error is in the form's settings, and empty when no form line
    // has been read. The property is likewise empty when the fault is not tied to one.
    const char* component;
    const char* property;
};

class BrokenDescription : public ::testing::TestWithParam<BrokenCase>
{
};

TEST_P(BrokenDescription, NamesTheLineComponentAndProperty)
{
    const BrokenCase& c = GetParam();
    std::unique_ptr<TfrmSample, FormDeleter> form(new TfrmSample);
    try {
        // Latin-1 turns each byte into one character, so the \xe9 in one of the cases reaches the
        // reader as é.
        form->LoadDescription(QStringLiteral("SAMPLE"), QString::fromLatin1(c.text));
        // FAIL returns from the test at once, so the checks after the try block run only once a
        // description has been refused.
        FAIL() << "the description was read";
    } catch (const EFormReadError& error) {
        EXPECT_EQ(error.Source(), QStringLiteral("SAMPLE"));
        EXPECT_EQ(error.Line(), c.line);
        EXPECT_EQ(error.Component(), QString::fromLatin1(c.component));
        EXPECT_EQ(error.Property(), QString::fromLatin1(c.property));
        const QString message = QString::fromUtf8(error.what());
        EXPECT_TRUE(message.startsWith(QStringLiteral("SAMPLE, line %1").arg(c.line))) << error.what();
        // Cases such as UnknownClass expect no property, and there is then no name to look for in
        // the message.
        if (*c.property) {
            EXPECT_TRUE(message.contains(QStringLiteral("property '%1'").arg(c.property))) << error.what();
        }
    }
    EXPECT_TRUE(form->Log.isEmpty()) << "OnCreate must not run";
    EXPECT_EQ(form->ComponentCount(), 0) << "a refused description leaves no component behind";
    EXPECT_EQ(form->Bar, nullptr);
    // This searches the Qt object tree at every depth, apart from the component list, and would
    // find a control that had left the list but was still a child of the form.
    EXPECT_TRUE(form->findChildren<TControl*>().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenDescription, ::testing::Values(
    BrokenCase { "UnknownProperty", "form f: TfrmSample\ncomponent L: TLabel\n  Captoin = \"x\"\n", 3, "L", "Captoin" },
    BrokenCase { "UnknownClass", "form f: TfrmSample\n\ncomponent L: TLable\n", 3, "L", "" },
    BrokenCase { "StringForANumber", "form f: TfrmSample\ncomponent L: TLabel\n  Left = \"x\"\n", 3, "L", "Left" },
    BrokenCase { "UnknownConstant", "form f: TfrmSample\n  BorderStyle = bsDialogue\n", 2, "f", "BorderStyle" },
    BrokenCase { "UnclosedString", "form f: TfrmSample\n  Caption = \"Test\n", 2, "f", "Caption" },
    BrokenCase { "MissingHandler", "form f: TfrmSample\ncomponent B: TScrollBar\n  OnChange -> Missing\n  Max = 3\n", 3, "B", "OnChange" },
    BrokenCase { "NotAnEvent", "form f: TfrmSample\ncomponent B: TScrollBar\n  Max -> BarChange\n", 3, "B", "Max" },
    BrokenCase { "Syntax", "form f: TfrmSample\ncomponent B: TScrollBar\n  Max 3\n", 3, "B", "" },
    BrokenCase { "WrongFormClass", "form f: TfrmOther\n", 1, "f", "" },
    BrokenCase { "ValueBeforeForm", "Caption = \"x\"\n", 1, "", "Caption" },
    BrokenCase { "DuplicateName", "form f: TfrmSample\ncomponent A: TLabel\ncomponent A: TLabel\n", 3, "A", "" },
    BrokenCase { "FieldOfAnotherClass", "form f: TfrmSample\ncomponent Bar: TLabel\n", 2, "Bar", "" },
    BrokenCase { "NoSubObject", "form f: TfrmSample\n  Caption.Name = \"x\"\n", 2, "f", "Caption.Name" },
    BrokenCase { "Empty", "# nothing\n", 2, "", "" },
    BrokenCase { "ADragModeThatIsACursor", "form f: TfrmSample\ncomponent L: TLabel\n  DragMode = crDrag\n", 3, "L", "DragMode" },
    BrokenCase { "AColourForACursor", "form f: TfrmSample\ncomponent L: TLabel\n  Cursor = clLime\n", 3, "L", "Cursor" },
    BrokenCase { "UnknownClassAfterABinding", "form f: TfrmSample\n  OnCreate -> FormCreate\ncomponent L: TLable\n", 3, "L", "" },
    // Names are ASCII identifiers: a letter from elsewhere ends the name,
    // so the line is neither a setting nor a binding.
    BrokenCase { "ANonAsciiLetterInAName", "form f: TfrmSample\n  OnCreate\xe9" " -> FormCreate\n", 2, "f", "" },
    BrokenCase { "AfterAComponentInAField", "form f: TfrmSample\ncomponent Bar: TScrollBar\ncomponent T: TTimer\n  Max = 3\n", 4, "T", "Max" }),
    [](const auto& info) { return std::string(info.param.name); });

}

#include "form_reader_test.moc"
