#include <QApplication>
#include <QBuffer>
#include <QFileInfo>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QPluginLoader>
#include <QUiLoader>
#include <QWidget>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>
#include <gtest/gtest.h>

#include <memory>

// The plugin is loaded the way Designer loads it, from its file, and is
// used only through Qt's interfaces: this program does not link the panel,
// so everything seen here comes out of the plugin library itself.

namespace {

QDesignerCustomWidgetInterface* LoadPlugin(QPluginLoader& loader)
{
    QObject* instance = loader.instance();
    EXPECT_NE(instance, nullptr) << loader.errorString().toStdString();
    return qobject_cast<QDesignerCustomWidgetInterface*>(instance);
}

}

TEST(DesignerPlugin, DescribesThePanelForTheWidgetBox)
{
    QPluginLoader loader(QStringLiteral(PANNEAU_DESIGNER_PLUGIN_FILE));
    QDesignerCustomWidgetInterface* plugin = LoadPlugin(loader);
    ASSERT_NE(plugin, nullptr);

    EXPECT_EQ(plugin->name(), "TPanneau");
    EXPECT_EQ(plugin->includeFile(), "panneau/panneau.h");
    EXPECT_FALSE(plugin->isContainer());
    EXPECT_FALSE(plugin->icon().isNull());
    EXPECT_TRUE(plugin->domXml().contains("class=\"TPanneau\""));
}

struct PropertyCase
{
    const char* Name;
    int Default;
    int Edited;
};

TEST(DesignerPlugin, CreatesAPanelWhoseNinePropertiesDesignerCanEdit)
{
    QPluginLoader loader(QStringLiteral(PANNEAU_DESIGNER_PLUGIN_FILE));
    QDesignerCustomWidgetInterface* plugin = LoadPlugin(loader);
    ASSERT_NE(plugin, nullptr);

    QWidget form;
    plugin->initialize(nullptr);
    EXPECT_TRUE(plugin->isInitialized());
    QWidget* widget = plugin->createWidget(&form);
    ASSERT_NE(widget, nullptr);
    EXPECT_STREQ(widget->metaObject()->className(), "TPanneau");
    EXPECT_EQ(widget->parentWidget(), &form);
    EXPECT_EQ(widget->size(), QSize(16, 16));

    const PropertyCase cases[] = {
        { "ColCount", 5, 58 },
        { "RowCount", 5, 7 },
        { "ColWidth", 2, 4 },
        { "RowHeight", 2, 3 },
        { "OffsetX", 0, 2 },
        { "OffsetY", 0, -1 },
        { "BackGroundColor", 0x008000, 0x000000 },
        { "GridColor", 0x000000, 0x404040 },
        { "SpotColor", 0x00FF00, 0x0000FF },
    };
    const QMetaObject* meta = widget->metaObject();
    for (const PropertyCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QMetaProperty property = meta->property(meta->indexOfProperty(c.Name));
        ASSERT_TRUE(property.isValid());
        EXPECT_TRUE(property.isDesignable());
        EXPECT_TRUE(property.isWritable());
        EXPECT_EQ(property.read(widget), QVariant(c.Default));
        EXPECT_TRUE(property.write(widget, c.Edited));
        EXPECT_EQ(property.read(widget), QVariant(c.Edited));
    }
    // The edited counts and spot sizes resize the panel: 58 x 5 + 1 by 7 x 4 + 1.
    EXPECT_EQ(widget->size(), QSize(291, 29));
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

TEST(DesignerPlugin, FormsMadeInDesignerLoadWithTheirPanelSettings)
{
    QUiLoader loader;
    loader.addPluginPath(QFileInfo(QStringLiteral(PANNEAU_DESIGNER_PLUGIN_FILE)).absolutePath());
    EXPECT_TRUE(loader.availableWidgets().contains("TPanneau"));

    QByteArray form = R"(<ui version="4.0">
 <class>Form</class>
 <widget class="QWidget" name="Form">
  <widget class="TPanneau" name="panneau">
   <property name="ColCount"><number>40</number></property>
   <property name="RowHeight"><number>4</number></property>
   <property name="SpotColor"><number>255</number></property>
   <property name="DragMode"><enum>Controls::dmAutomatic</enum></property>
   <property name="Cursor"><enum>Controls::crHandPoint</enum></property>
  </widget>
 </widget>
</ui>)";
    QBuffer buffer(&form);
    const std::unique_ptr<QWidget> loaded(loader.load(&buffer));
    ASSERT_NE(loaded, nullptr) << loader.errorString().toStdString();

    QWidget* panel = loaded->findChild<QWidget*>("panneau");
    ASSERT_NE(panel, nullptr);
    EXPECT_STREQ(panel->metaObject()->className(), "TPanneau");
    EXPECT_EQ(panel->property("ColCount"), QVariant(40));
    EXPECT_EQ(panel->property("RowHeight"), QVariant(4));
    EXPECT_EQ(panel->property("SpotColor"), QVariant(255));
    EXPECT_EQ(panel->property("RowCount"), QVariant(5));
    EXPECT_EQ(panel->property("DragMode").toInt(), 1);
    EXPECT_EQ(panel->property("Cursor").toInt(), -21);
    EXPECT_EQ(panel->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(panel->size(), QSize(121, 26));
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
