/*
 * Builds a form from its text description, line by line. A header makes the form or a new
 * component the current object, and the value lines after it are written straight to that object's
 * Qt properties. Event bindings are held back until the next header or the end of the text, so
 * they are made after the object's values are set. A line that cannot be applied throws an
 * EFormReadError naming its place, and ReadFormDescription then takes back the components created
 * so far before passing the error on.
 */
#include <panneau/formreader.h>

#include "formlines_p.h"
#include <panneau/classregistry.h>
#include <panneau/color.h>
#include <panneau/control.h>
#include <panneau/controltypes.h>
#include <panneau/events.h>

#include <QHash>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <utility>
#include <vector>

namespace Panneau {

EFormReadError::EFormReadError(const QString& source, int line, const QString& component, const QString& property, const QString& problem)
    : Exception([&] {
        QString where = QStringLiteral("%1, line %2").arg(source).arg(line);
        if (!component.isEmpty())
            where += QStringLiteral(", component '%1'").arg(component);
        if (!property.isEmpty())
            where += QStringLiteral(", property '%1'").arg(property);
        return QStringLiteral("%1: %2").arg(where, problem).toStdString();
    }())
    , FSource(source)
    , FLine(line)
    , FComponent(component)
    , FProperty(property)
{
}

namespace {

const QHash<QString, int>& NamedConstants()
{
    static const QHash<QString, int> constants {
        { "clBlack", clBlack }, { "clMaroon", clMaroon }, { "clGreen", clGreen }, { "clNavy", clNavy },
        { "clGray", clGray }, { "clRed", clRed }, { "clLime", clLime }, { "clYellow", clYellow },
        { "clBlue", clBlue }, { "clWhite", clWhite }, { "clWindow", clWindow }, { "clWindowText", clWindowText },
        { "clHighlight", clHighlight }, { "clHighlightText", clHighlightText }, { "clBtnFace", clBtnFace },
        { "clBtnShadow", clBtnShadow }, { "clBtnText", clBtnText }, { "clBtnHighlight", clBtnHighlight },
        { "taLeftJustify", taLeftJustify }, { "taRightJustify", taRightJustify }, { "taCenter", taCenter },
        { "bsNone", bsNone }, { "bsSingle", bsSingle }, { "bsSizeable", bsSizeable }, { "bsDialog", bsDialog },
        { "bsToolWindow", bsToolWindow }, { "bsSizeToolWin", bsSizeToolWin },
        { "poDesigned", poDesigned }, { "poDefault", poDefault }, { "poDefaultPosOnly", poDefaultPosOnly },
        { "poDefaultSizeOnly", poDefaultSizeOnly }, { "poScreenCenter", poScreenCenter },
        { "sbHorizontal", sbHorizontal }, { "sbVertical", sbVertical },
        { "bvNone", bvNone }, { "bvLowered", bvLowered }, { "bvRaised", bvRaised }, { "bvSpace", bvSpace },
    };
    return constants;
}

// A binding is applied later than it is read, so it carries its own line number for error
// messages.
struct Binding {
    int line;
    QString event;
    QString handler;
};

// Holds the state of one read. A Reader serves a single description, because the count of
// components that were there before is taken in its constructor.
class Reader
{
public:
    Reader(QWidget* form, TComponent* owner, const QString& source)
        : FForm(form), FOwner(owner), FSource(source), FFirstCreated(owner->ComponentCount())
    {
    }

    void ReadLine(int line, const QString& text);
    void Finish();
    // Takes back the components that the read created, and empties the
    // form's fields that it pointed at them.
    void Undo();

private:
    // Takes the place from FLine and FCurrentName, so both have to be set before a step that can
    // fail.
    [[noreturn]] void Fail(const QString& property, const QString& problem) const
    {
        throw EFormReadError(FSource, FLine, FCurrentName, property, problem);
    }

    void BeginForm(const QString& name, const QString& className);
    void BeginComponent(const QString& name, const QString& className);
    void ApplyBindings();
    void SetValue(const QString& path, const QString& value);
    QVariant ParseValue(const QString& path, const QString& value, const QMetaProperty& property) const;
    void Bind(const Binding& binding);

    // The form, as the window that shows the controls and holds the
    // fields and handlers, and as the owner of the components.
    QWidget* FForm;
    TComponent* FOwner;
    QString FSource;
    int FLine { 0 };
    // Null until the form's header has been read, which is also how the other methods tell whether
    // there was one.
    QObject* FCurrent { nullptr };
    QString FCurrentName;
    // Bindings of FCurrent that are not made yet.
    std::vector<Binding> FBindings;
    // Components of the owner from this index on were created by the read.
    int FFirstCreated;
    // The form's fields that now point at created components, for Undo to empty.
    std::vector<QMetaProperty> FFieldsSet;
};

void Reader::ReadLine(int line, const QString& raw)
{
    FLine = line;
    const QString text = raw.trimmed();
    // A '#' further along is part of the line, as in Caption = "No. #1".
    if (text.isEmpty() || text.startsWith(QLatin1Char('#')))
        return;

    QString first, second, third;
    if (ScanHeader(text, first, second, third)) {
        // The waiting bindings belong to the object before this header, so they must be made
        // before FCurrent moves on.
        ApplyBindings();
        // The bindings were reported at their own lines; the header at its.
        FLine = line;
        if (first == QLatin1String("form"))
            BeginForm(second, third);
        else
            BeginComponent(second, third);
    } else if (ScanValue(text, first, second)) {
        if (!FCurrent)
            Fail(first, QStringLiteral("a value before the form's header"));
        SetValue(first, second);
    } else if (ScanBinding(text, first, second)) {
        if (!FCurrent)
            Fail(first, QStringLiteral("an event binding before the form's header"));
        FBindings.push_back({ line, first, second });
    } else {
        Fail(QString(), QStringLiteral("cannot read '%1'; expected 'form Name: Class', 'component Name: Class', "
                                       "'Property = value' or 'Event -> Handler'").arg(text));
    }
}

void Reader::Finish()
{
    // No header follows the last object, so its bindings are made here. Without a form header the
    // list is empty, as ReadLine refuses such bindings, and Bind never meets a null FCurrent.
    ApplyBindings();
    if (!FCurrent)
        Fail(QString(), QStringLiteral("the description holds no form"));
}

void Reader::BeginForm(const QString& name, const QString& className)
{
    FCurrentName = name;
    if (FCurrent)
        Fail(QString(), QStringLiteral("a second form header"));
    // Compared with its case, although InitializeForm looks the description up by the name in
    // capitals.
    if (className != QLatin1String(FForm->metaObject()->className()))
        Fail(QString(), QStringLiteral("describes a %1, not a %2").arg(className, QLatin1String(FForm->metaObject()->className())));
    FOwner->SetName(name);
    FCurrent = FForm;
}

void Reader::BeginComponent(const QString& name, const QString& className)
{
    FCurrentName = name;
    if (!FCurrent)
        Fail(QString(), QStringLiteral("a component before the form's header"));
    if (FOwner->FindComponent(name))
        Fail(QString(), QStringLiteral("the name is taken by another component"));
    // Created with FOwner as its owner, which is what lets Undo find it by index if a later step
    // fails.
    TComponent* component = CreateComponent(className, FOwner);
    if (!component)
        Fail(QString(), QStringLiteral("unknown component class %1").arg(className));
    component->SetName(name);
    auto* object = dynamic_cast<QObject*>(component);
    // Controls become children of the form itself; other components have no parent window to set.
    if (auto* control = dynamic_cast<TControl*>(component))
        control->SetParent(FForm);
    FCurrent = object;

    // A form property named like the component is a field for it: component Button1 is stored in
    // property Button1. A form without such a property is no error.
    const int field = FForm->metaObject()->indexOfProperty(name.toLatin1().constData());
    if (field >= 0) {
        QVariant pointer = QVariant::fromValue(object);
        const QMetaProperty property = FForm->metaObject()->property(field);
        // The conversion from a plain QObject pointer fails when the object is not of the field's
        // class, so a wrong pointer is never written.
        if (!pointer.convert(property.metaType()) || !property.write(FForm, pointer))
            Fail(QString(), QStringLiteral("the form's field %1 cannot hold a %2").arg(name, className));
        FFieldsSet.push_back(property);
    }
}

void Reader::Undo()
{
    // A variant made from the type alone holds a null pointer. The fields are emptied before the
    // deletions, so none is left pointing at a deleted component.
    for (const QMetaProperty& field : FFieldsSet)
        field.write(FForm, QVariant(field.metaType()));
    // Deletes from the end: with 2 components before the read and 5 now, indexes 4, 3 and 2 go.
    // The loop relies on a deleted component leaving its owner's list. Values already set on the
    // form itself stay.
    while (FOwner->ComponentCount() > FFirstCreated)
        delete FOwner->Components(FOwner->ComponentCount() - 1);
}

void Reader::SetValue(const QString& path, const QString& value)
{
    QObject* target = FCurrent;
    const QStringList parts = path.split(QLatin1Char('.'));
    // Walks every part but the last. For Font.Name it fetches the object behind Font, and Name is
    // then looked up on that; a path without a dot skips the loop.
    for (int i = 0; i + 1 < parts.size(); ++i) {
        const QVariant inner = target->property(parts[i].toLatin1().constData());
        // An unknown property gives an invalid variant, which also yields null here, so both cases
        // end in the same message.
        target = inner.value<QObject*>();
        if (!target)
            Fail(path, QStringLiteral("%1 has no settings of its own").arg(parts[i]));
    }
    const int index = target->metaObject()->indexOfProperty(parts.last().toLatin1().constData());
    if (index < 0)
        Fail(path, QStringLiteral("no such property"));
    const QMetaProperty property = target->metaObject()->property(index);
    if (!property.isWritable())
        Fail(path, QStringLiteral("the property cannot be set"));
    // Caught before the value is parsed, so that "=" written for "->" gets a hint instead of a
    // complaint about the value.
    if (property.metaType() == QMetaType::fromType<TNotifyEvent>())
        Fail(path, QStringLiteral("an event takes a handler: write '%1 -> Handler'").arg(path));
    if (!property.write(target, ParseValue(path, value, property)))
        Fail(path, QStringLiteral("the property does not take %1").arg(value));
}

// Numbers, true and false, strings and named constants, each only for a
// property of its kind. A property of one of the layer's named types (a
// cursor, a drag mode) takes its own names and any number.
QVariant Reader::ParseValue(const QString& path, const QString& value, const QMetaProperty& property) const
{
    // An enum property has a type id of its own, not that of int, hence the separate flag.
    const int id = property.metaType().id();
    const bool named = property.isEnumType();
    if (value.startsWith(QLatin1Char('"'))) {
        QString text;
        int i = 1;
        for (; i < value.size() && value[i] != QLatin1Char('"'); ++i) {
            // A backslash takes the next character as it stands: \" puts a quote in the text
            // without closing it, and \n gives the letter n, not a line break.
            if (value[i] == QLatin1Char('\\') && i + 1 < value.size())
                ++i;
            text += value[i];
        }
        // For "ab" with its quotes the size is 4 and the loop stops at 3, the last place. Text
        // after the closing quote stops it earlier, and a missing quote lets it run to the size
        // itself.
        if (i != value.size() - 1)
            Fail(path, QStringLiteral("a string must be closed with \" at the end of its line"));
        if (id != QMetaType::QString)
            Fail(path, QStringLiteral("the property does not take a string"));
        return text;
    }
    bool isNumber = false;
    // Whole decimal numbers in the range of int only. 1.5 or 3000000000 is not taken as a number
    // and ends as an unknown value below.
    const int number = value.toInt(&isNumber);
    if (isNumber) {
        if (id != QMetaType::Int && !named)
            Fail(path, QStringLiteral("the property does not take a number"));
        return number;
    }
    if (value == QLatin1String("true") || value == QLatin1String("false")) {
        if (id != QMetaType::Bool)
            Fail(path, QStringLiteral("the property does not take true or false"));
        return value == QLatin1String("true");
    }
    if (named) {
        const QMetaEnum names = property.enumerator();
        for (int i = 0; i < names.keyCount(); ++i)
            if (value == QLatin1String(names.key(i)))
                return names.value(i);
        Fail(path, QStringLiteral("unknown value %1").arg(value));
    }
    // Only a property that is not an enum gets here, since Fail does not return.
    const auto constant = NamedConstants().find(value);
    if (constant == NamedConstants().end())
        Fail(path, QStringLiteral("unknown value %1").arg(value));
    if (id != QMetaType::Int)
        Fail(path, QStringLiteral("the property does not take %1").arg(value));
    return constant.value();
}

void Reader::ApplyBindings()
{
    // The list is emptied before the first binding is made, so none can be applied again to the
    // next component.
    for (const Binding& binding : std::exchange(FBindings, {}))
        Bind(binding);
}

void Reader::Bind(const Binding& binding)
{
    // Errors below belong to the binding's line; ReadLine sets FLine back for the header that
    // follows.
    FLine = binding.line;
    const int index = FCurrent->metaObject()->indexOfProperty(binding.event.toLatin1().constData());
    if (index < 0)
        Fail(binding.event, QStringLiteral("no such event"));
    const QMetaProperty property = FCurrent->metaObject()->property(index);
    if (property.metaType() != QMetaType::fromType<TNotifyEvent>())
        Fail(binding.event, QStringLiteral("only notify events can be bound to the form's handlers"));
    // A form declared outside this namespace may spell the sender's type
    // either way; Qt matches signatures as they are written.
    const QByteArray name = binding.handler.toLatin1();
    int method = FForm->metaObject()->indexOfMethod(name + "(Panneau::TComponent*)");
    if (method < 0)
        method = FForm->metaObject()->indexOfMethod(name + "(TComponent*)");
    if (method < 0)
        Fail(binding.event, QStringLiteral("the form has no handler %1(TComponent* sender)").arg(binding.handler));
    // Called through the form's own meta-call, so that an error raised by
    // the handler reaches the layer's event dispatch unchanged.
    QObject* form = FForm;
    // The handler keeps a bare pointer to the form and the method's index, so the form must
    // outlive any event that calls it.
    const TNotifyEvent handler = [form, method](TComponent* sender) {
        // Qt's meta-call takes the place for the result first, null as none is wanted, and then
        // the address of each argument.
        void* arguments[] = { nullptr, &sender };
        form->qt_metacall(QMetaObject::InvokeMetaMethod, method, arguments);
    };
    property.write(FCurrent, QVariant::fromValue(handler));
}

}

void ReadFormDescription(QWidget* form, TComponent* owner, const QString& source, const QString& text)
{
    // Declared outside the try block so that the catch can still call Undo.
    Reader reader(form, owner, source);
    const QStringList lines = text.split(QLatin1Char('\n'));
    try {
        // Lines count from 1 in messages. A carriage return left by the split goes when ReadLine
        // trims the line.
        for (int i = 0; i < lines.size(); ++i)
            reader.ReadLine(i + 1, lines[i]);
        reader.Finish();
    } catch (const EFormReadError&) {
        reader.Undo();
        throw;
    }
}

}
