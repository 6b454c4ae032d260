#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QPluginLoader>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUiLoader>
#include <QWidget>
#include <QtDesigner/QDesignerComponents>
#include <QtDesigner/QDesignerFormEditorInterface>
#include <QtDesigner/QDesignerFormWindowCursorInterface>
#include <QtDesigner/QDesignerFormWindowInterface>
#include <QtDesigner/QDesignerFormWindowManagerInterface>
#include <QtDesigner/QDesignerIntegration>
#include <QtDesigner/QDesignerPropertySheetExtension>
#include <QtDesigner/QDesignerWidgetFactoryInterface>
#include <QtDesigner/QExtensionManager>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>
#include <gtest/gtest.h>

#include <memory>

// The plugin is loaded the way Designer loads it, from its file, and is
// used only through Qt's interfaces: this program does not link the panel,
// so everything seen here comes out of the plugin library itself.

namespace {

const QString PluginFile = QStringLiteral(PANNEAU_DESIGNER_PLUGIN_FILE);

QDesignerCustomWidgetInterface* LoadPlugin(QPluginLoader& loader)
{
    QObject* instance = loader.instance();
    EXPECT_NE(instance, nullptr) << loader.errorString().toStdString();
    return qobject_cast<QDesignerCustomWidgetInterface*>(instance);
}

// Designer's form editor set up as the designer program sets it up, with
// this plugin's directory as its only plugin path.
class DesignerSession
{
public:
    DesignerSession()
    {
        // Designer looks for plugins in <library path>/designer.
        QCoreApplication::setLibraryPaths({ QFileInfo(PluginFile).absoluteDir().absolutePath() + "/.." });
        FCore.reset(QDesignerComponents::createFormEditor(nullptr));
        QDesignerComponents::initializePlugins(FCore.get());
        new QDesignerIntegration(FCore.get(), FCore.get());
        FForm.reset(FCore->formWindowManager()->createFormWindow(nullptr));
    }

    QDesignerFormWindowInterface* Form() const { return FForm.get(); }

    // Opens `ui` as a file opened in Designer and returns its widget `name`.
    QWidget* Open(const QString& ui, const char* name) const
    {
        FForm->setContents(ui);
        return FForm->mainContainer()->findChild<QWidget*>(name);
    }

    QDesignerPropertySheetExtension* PropertySheet(QWidget* widget) const
    {
        return qt_extension<QDesignerPropertySheetExtension*>(FCore->extensionManager(), widget);
    }

private:
    std::unique_ptr<QDesignerFormEditorInterface> FCore;
    std::unique_ptr<QDesignerFormWindowInterface> FForm;
};

const QString FormWithAPanel = QStringLiteral(R"(<ui version="4.0">
 <class>Form</class>
 <widget class="QWidget" name="Form">
  <widget class="TPanneau" name="panneau"/>
 </widget>
</ui>)");

std::unique_ptr<QWidget> LoadAtRunTime(QByteArray form)
{
    QUiLoader loader;
    loader.addPluginPath(QFileInfo(PluginFile).absolutePath());
    EXPECT_TRUE(loader.availableWidgets().contains("TPanneau"));
    QBuffer buffer(&form);
    std::unique_ptr<QWidget> loaded(loader.load(&buffer));
    EXPECT_NE(loaded, nullptr) << loader.errorString().toStdString();
    return loaded;
}

}

TEST(DesignerPlugin, DescribesThePanelForTheWidgetBox)
{
    QPluginLoader loader(PluginFile);
    QDesignerCustomWidgetInterface* plugin = LoadPlugin(loader);
    ASSERT_NE(plugin, nullptr);

    EXPECT_EQ(plugin->name(), "TPanneau");
    EXPECT_EQ(plugin->includeFile(), "panneau/panneau.h");
    EXPECT_FALSE(plugin->isContainer());
    EXPECT_FALSE(plugin->icon().isNull());
    EXPECT_TRUE(plugin->domXml().contains("class=\"TPanneau\""));

    QWidget form;
    plugin->initialize(nullptr);
    EXPECT_TRUE(plugin->isInitialized());
    QWidget* widget = plugin->createWidget(&form);
    ASSERT_NE(widget, nullptr);
    EXPECT_STREQ(widget->metaObject()->className(), "TPanneau");
    EXPECT_EQ(widget->parentWidget(), &form);
    EXPECT_EQ(widget->size(), QSize(16, 16));
}

struct PropertyCase
{
    const char* Name;
    QVariant Default;
    QVariant Edited;
};

// What Designer's property editor lists for the panel, and what editing
// there does to it. A colour listed as a QColor gets Designer's colour
// editor; anything else would be an integer field.
TEST(DesignerPlugin, PropertyEditorShowsThePanelsValuesOnceUnderTheirQtNames)
{
    DesignerSession designer;
    QWidget* panel = designer.Open(FormWithAPanel, "panneau");
    ASSERT_NE(panel, nullptr);
    QDesignerPropertySheetExtension* sheet = designer.PropertySheet(panel);
    ASSERT_NE(sheet, nullptr);

    QStringList shown;
    for (int i = 0; i < sheet->count(); ++i) {
        if (sheet->isVisible(i) && sheet->propertyGroup(i) == "TPanneau")
            shown << sheet->propertyName(i);
    }
    EXPECT_EQ(shown, QStringList({ "colCount", "rowCount", "colWidth", "rowHeight", "offsetX", "offsetY",
                                   "backGroundColor", "gridColor", "spotColor", "unlitColor", "glow",
                                   "brightness", "accessibleText", "spotShape" }));

    const PropertyCase cases[] = {
        { "colCount", 5, 58 },
        { "rowCount", 5, 7 },
        { "colWidth", 2, 4 },
        { "rowHeight", 2, 3 },
        { "offsetX", 0, 2 },
        { "offsetY", 0, -1 },
        { "backGroundColor", QColor(0, 128, 0), QColor(0, 0, 0) },
        { "gridColor", QColor(0, 0, 0), QColor(0x40, 0x40, 0x40) },
        { "spotColor", QColor(0, 255, 0), QColor(255, 0, 0) },
        { "unlitColor", QColor(), QColor(0, 60, 0) },
        { "glow", false, true },
        { "brightness", 100, 40 },
    };
    for (const PropertyCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const int index = sheet->indexOf(c.Name);
        ASSERT_GE(index, 0);
        EXPECT_EQ(sheet->property(index), c.Default);
        designer.Form()->cursor()->setWidgetProperty(panel, c.Name, c.Edited);
        EXPECT_EQ(panel->property(c.Name), c.Edited);
    }
    // The edited counts and spot sizes resize the panel: 58 x 5 + 1 by 7 x 4 + 1.
    EXPECT_EQ(panel->size(), QSize(291, 29));

    // The names a stored description uses are there, but not shown twice.
    for (const char* name : { "ColCount", "RowCount", "ColWidth", "RowHeight", "OffsetX", "OffsetY",
                              "BackGroundColor", "GridColor", "SpotColor" }) {
        SCOPED_TRACE(name);
        const int index = sheet->indexOf(name);
        ASSERT_GE(index, 0);
        EXPECT_FALSE(sheet->isVisible(index));
    }
    EXPECT_EQ(panel->property("SpotColor"), QVariant(0x0000FF));
}

// A colour edited in Designer is saved as <color>, and the saved form
// loads at run time with that colour.
TEST(DesignerPlugin, FormsSavedByDesignerKeepColoursAsColours)
{
    DesignerSession designer;
    QWidget* panel = designer.Open(FormWithAPanel, "panneau");
    ASSERT_NE(panel, nullptr);
    designer.Form()->cursor()->setWidgetProperty(panel, "colCount", 40);
    designer.Form()->cursor()->setWidgetProperty(panel, "spotColor", QColor(255, 0, 0));
    const QString saved = designer.Form()->contents();

    const QRegularExpression spotColour(R"(<property name="spotColor">\s*<color>\s*<red>255</red>\s*<green>0</green>\s*<blue>0</blue>\s*</color>)");
    EXPECT_TRUE(spotColour.match(saved).hasMatch()) << saved.toStdString();
    EXPECT_FALSE(saved.contains("name=\"SpotColor\"")) << saved.toStdString();

    const std::unique_ptr<QWidget> loaded = LoadAtRunTime(saved.toUtf8());
    ASSERT_NE(loaded, nullptr);
    QWidget* loadedPanel = loaded->findChild<QWidget*>("panneau");
    ASSERT_NE(loadedPanel, nullptr);
    EXPECT_EQ(loadedPanel->property("spotColor"), QVariant(QColor(255, 0, 0)));
    EXPECT_EQ(loadedPanel->property("SpotColor"), QVariant(0x0000FF));
    EXPECT_EQ(loadedPanel->property("colCount"), QVariant(40));
}

// Forms saved before the colours were QColor hold them as TColor numbers
// under their stored-description names; such forms still load.
TEST(DesignerPlugin, FormsWithColoursAsNumbersStillLoad)
{
    const std::unique_ptr<QWidget> loaded = LoadAtRunTime(R"(<ui version="4.0">
 <class>Form</class>
 <widget class="QWidget" name="Form">
  <widget class="TPanneau" name="panneau">
   <property name="ColCount"><number>40</number></property>
   <property name="RowHeight"><number>4</number></property>
   <property name="SpotColor"><number>255</number></property>
  </widget>
 </widget>
</ui>)");
    ASSERT_NE(loaded, nullptr);
    QWidget* panel = loaded->findChild<QWidget*>("panneau");
    ASSERT_NE(panel, nullptr);
    EXPECT_STREQ(panel->metaObject()->className(), "TPanneau");
    EXPECT_EQ(panel->property("colCount"), QVariant(40));
    EXPECT_EQ(panel->property("rowHeight"), QVariant(4));
    EXPECT_EQ(panel->property("spotColor"), QVariant(QColor(255, 0, 0)));
    EXPECT_EQ(panel->property("rowCount"), QVariant(5));
    EXPECT_EQ(panel->size(), QSize(121, 26));
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Designer's settings go to a scratch place, not the user's own.
    QStandardPaths::setTestModeEnabled(true);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// Designer's property sheet: the pointer and drag settings as named values,
// and no second copy of what it shows of every widget already.
TEST(DesignerPlugin, ShowsNamedPointerAndDragSettingsAndNoCopiesOfQtsOwn)
{
    QPluginLoader loader(QStringLiteral(PANNEAU_DESIGNER_PLUGIN_FILE));
    QDesignerCustomWidgetInterface* plugin = LoadPlugin(loader);
    ASSERT_NE(plugin, nullptr);
    QWidget form;
    const std::unique_ptr<QWidget> widget(plugin->createWidget(&form));
    ASSERT_NE(widget, nullptr);
    const QMetaObject* meta = widget->metaObject();

    struct Named {
        const char* Property;
        const char* Default;
        const char* Key;
        int Value;
    };
    const Named named[] = {
        { "Cursor", "crDefault", "crHandPoint", -21 },
        { "DragCursor", "crDrag", "crNoDrop", -13 },
        { "DragMode", "dmManual", "dmAutomatic", 1 },
        { "spotShape", "Square", "RoundedSquare", 2 },
    };
    for (const Named& n : named) {
        SCOPED_TRACE(n.Property);
        const QMetaProperty property = meta->property(meta->indexOfProperty(n.Property));
        ASSERT_TRUE(property.isValid());
        EXPECT_TRUE(property.isDesignable());
        ASSERT_TRUE(property.isEnumType());
        const QMetaEnum names = property.enumerator();
        EXPECT_EQ(names.keyToValue(n.Key), n.Value);
        EXPECT_STREQ(names.valueToKey(property.read(widget.get()).toInt()), n.Default);
        EXPECT_TRUE(property.write(widget.get(), n.Value));
        EXPECT_STREQ(names.valueToKey(property.read(widget.get()).toInt()), n.Key);
    }

    for (const char* copy : { "Name", "Left", "Top", "Width", "Height", "Hint", "Visible" }) {
        SCOPED_TRACE(copy);
        const QMetaProperty property = meta->property(meta->indexOfProperty(copy));
        ASSERT_TRUE(property.isValid()) << "stored descriptions still set it";
        EXPECT_FALSE(property.isDesignable());
    }
    // Qt's own visible is not in Designer either: widgets in a form show.
    for (const char* own : { "objectName", "geometry", "toolTip" })
        EXPECT_TRUE(meta->property(meta->indexOfProperty(own)).isDesignable()) << own;
}
