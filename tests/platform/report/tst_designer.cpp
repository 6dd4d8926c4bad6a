// The template designer on a fixture template: keyboard and property moves, undo and redo,
// align and same size, a field dropped from the dataset tree, save and reload. With
// ZELMOR_SCREENSHOTS=DIR set (under xvfb-run with QT_QPA_PLATFORM=xcb) it also saves the
// designer on the A4 delivery note as report-designer.png there.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include "platform/dataset/memdataset.h"
#include "platform/report/designer.h"
#include "platform/report/designerpickers.h"
#include "platform/report/designerproperties.h"
#include "platform/report/templatexml.h"
#include "testsupport.h"

using namespace zn::report;
using zn::data::FieldDef;
using zn::data::FieldType;
using zn::data::MemDataSet;

// Lets ObjectGeometry serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(zn::report::ObjectGeometry)

namespace {

// Fixtures are found relative to this test's source directory.
QString sourcePath(const QString& relative)
{
    return QDir(zn::test::sourceDir(__FILE__)).filePath(relative);
}

// The page header's title and address, and the master band's first two texts.
constexpr ObjectRef kTitle{0, 0};
constexpr ObjectRef kAddress{0, 1};
constexpr ObjectRef kCustomer{1, 0};
constexpr ObjectRef kDate{1, 1};

// An ObjectRef is a band index followed by an object index within that band. This looks it up in
// the designer's current template, not in the file.
const ObjectBase& at(const ReportDesigner& d, ObjectRef r)
{
    return objectBase(d.report().bands[size_t(r.band)].objects[size_t(r.object)]);
}

// Packs the four geometry fields so that whole boxes compare in one step. The units are 0.01 mm,
// as the property panel's millimetre values times 100 show.
ObjectGeometry boxOf(const ReportDesigner& d, ObjectRef r)
{
    const ObjectBase& b = at(d, r);
    return {b.left, b.top, b.width, b.height};
}

// A note header addressed by captions, as a print window hands it over.
struct NoteData {
    MemDataSet header;
    std::vector<DesignerDataSet> sets;
    FunctionRegistry functions;

    NoteData()
    {
        // A one-row header dataset with two string columns.
        header.addField(FieldDef{QStringLiteral("DJBH"), FieldType::String, 20, 0, {}});
        header.addField(FieldDef{QStringLiteral("KHMC"), FieldType::String, 40, 0, {}});
        header.appendRow({QStringLiteral("SHD-0042"), QStringLiteral("东方五金")});
        // The dataset is handed over under the caption 主表, with each field caption mapped to its
        // column name, so templates and dropped fields name fields by caption.
        sets.push_back({QStringLiteral("主表"),
                        &header,
                        {{QStringLiteral("单据编号"), QStringLiteral("DJBH")},
                         {QStringLiteral("客户名称"), QStringLiteral("KHMC")}}});
        // The standard functions, plus one extra function that always returns the integer 3.
        addStandardFunctions(functions);
        functions.add({QStringLiteral("f最少打印行"),
                       [](std::span<const Value>) { return Value::integer(3); },
                       QStringLiteral("Zelmor函数"),
                       QStringLiteral("function f最少打印行(): Integer;"), QString()});
    }
};

}  // namespace

class TstDesigner : public QObject {
    Q_OBJECT
private slots:
    void init();
    void arrowKeysMoveBySnapStep_data();
    void arrowKeysMoveBySnapStep();
    void undoAndRedoRestoreExactly();
    void propertyPanelMovesAndEdits();
    void alignAndSameSize_data();
    void alignAndSameSize();
    void droppedFieldBecomesText();
    void fieldTreeOffersCaptionsAndListedFields();
    void saveWritesTheEditedTemplate();
    void undoneMoveSavesTheOriginalFile();
    void previewUsesTheHandedData();
    void offersNoPageOrReportCreation();
    void screenshot();

private:
    // Copies a fixture over the temporary file and opens a designer on that copy.
    std::unique_ptr<ReportDesigner> open(const QString& fixture = QStringLiteral("delivery.fr3"));

    // One temporary directory lasts for the whole test object; init clears the file before each
    // test.
    QTemporaryDir m_dir;
    QString m_file;
    NoteData m_data;
};

void TstDesigner::init()
{
    QVERIFY(m_dir.isValid());
    m_file = m_dir.filePath(QStringLiteral("送货单.fr3"));
    // QFile::copy does not overwrite an existing file, so without this removal open() would keep
    // reusing the previous test's edited file.
    QFile::remove(m_file);
}

std::unique_ptr<ReportDesigner> TstDesigner::open(const QString& fixture)
{
    QFile::copy(sourcePath(QStringLiteral("fixtures/") + fixture), m_file);
    // Makes the copy owner-writable so that save() can write it back.
    QFile::setPermissions(m_file, QFile::ReadOwner | QFile::WriteOwner);
    auto d = std::make_unique<ReportDesigner>(m_file, m_data.sets, m_data.functions);
    // A failed load is only logged; each test checks isLoaded itself where it needs to.
    if (!d->isLoaded())
        qWarning() << d->loadError();
    return d;
}

void TstDesigner::arrowKeysMoveBySnapStep_data()
{
    QTest::addColumn<int>("snapIndex");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<ObjectGeometry>("delta");
    const auto none = Qt::KeyboardModifiers();
    // Snap index 2 moves 1 mm, or 100 units; index 1 moves 0.5 mm (50 units); index 0, free, moves
    // 10 units. With Shift held, the arrow changes width or height instead of position.
    QTest::newRow("1 mm right") << 2 << int(Qt::Key_Right) << none << ObjectGeometry{100, 0, 0, 0};
    QTest::newRow("1 mm up") << 2 << int(Qt::Key_Up) << none << ObjectGeometry{0, -100, 0, 0};
    QTest::newRow("0.5 mm left") << 1 << int(Qt::Key_Left) << none << ObjectGeometry{-50, 0, 0, 0};
    QTest::newRow("free down") << 0 << int(Qt::Key_Down) << none << ObjectGeometry{0, 10, 0, 0};
    QTest::newRow("shift widens") << 2 << int(Qt::Key_Right)
                                  << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                  << ObjectGeometry{0, 0, 100, 0};
    QTest::newRow("shift shortens")
        << 1 << int(Qt::Key_Up) << Qt::KeyboardModifiers(Qt::ShiftModifier)
        << ObjectGeometry{0, 0, 0, -50};
}

void TstDesigner::arrowKeysMoveBySnapStep()
{
    QFETCH(int, snapIndex);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(ObjectGeometry, delta);
    auto d = open();
    QVERIFY(d->isLoaded());
    // Takes the first combo box the designer contains, which the trailing comment identifies as
    // the snap selector.
    d->findChild<QComboBox*>()->setCurrentIndex(snapIndex);  // 吸附
    d->select({kCustomer});
    const ObjectGeometry before = boxOf(*d, kCustomer);
    QTest::keyClick(d->view(), Qt::Key(key), modifiers);
    const ObjectGeometry after = boxOf(*d, kCustomer);
    QCOMPARE(after.left - before.left, delta.left);
    QCOMPARE(after.top - before.top, delta.top);
    QCOMPARE(after.width - before.width, delta.width);
    QCOMPARE(after.height - before.height, delta.height);
    // A keyboard move keeps the selection unchanged.
    QCOMPARE(d->selection(), QList<ObjectRef>{kCustomer});
}

void TstDesigner::undoAndRedoRestoreExactly()
{
    auto d = open();
    const ReportTemplate original = d->report();
    d->select({kCustomer, kDate});
    // Keys in a row are one step.
    QTest::keyClick(d->view(), Qt::Key_Right);
    QTest::keyClick(d->view(), Qt::Key_Right);
    QTest::keyClick(d->view(), Qt::Key_Down);
    QCOMPARE(d->undoStack()->count(), 1);
    // Left alignment is the second undo step and brings the date's left edge to the customer's
    // 200. The text edit is the third step.
    d->align(ReportDesigner::Edge::Left);
    d->select({kCustomer});
    d->properties()->text->setText(QStringLiteral("客户：[主表.\"客户名称\"]"));
    // setText alone does not commit the edit; the panel applies it on editingFinished, which is
    // emitted here by hand.
    emit d->properties()->text->editingFinished();
    QCOMPARE(d->undoStack()->count(), 3);
    const ReportTemplate edited = d->report();
    QCOMPARE(at(*d, kCustomer).left, 200);
    QCOMPARE(at(*d, kDate).left, 200);
    QCOMPARE(at(*d, kDate).top, 100);

    d->undoStack()->undo();
    // Undoing the text edit brings back the fixture's text, where the caption is written without
    // quotes.
    QCOMPARE(std::get<TextObject>(d->report().bands[1].objects[0]).text,
             QStringLiteral("客户：[主表.客户名称]"));
    d->undoStack()->undo();
    d->undoStack()->undo();
    // After all three undos the template equals the one loaded, and the stack is at its clean
    // index again.
    QVERIFY(d->report() == original);
    QVERIFY(d->undoStack()->isClean());
    for (int i = 0; i < 3; ++i)
        d->undoStack()->redo();
    QVERIFY(d->report() == edited);
    // Comparing the serialized XML as well checks that redo restores everything writeTemplate
    // writes out.
    QCOMPARE(writeTemplate(d->report()), writeTemplate(edited));
}

void TstDesigner::propertyPanelMovesAndEdits()
{
    auto d = open();
    const ObjectGeometry before = boxOf(*d, kAddress);
    d->select({kAddress});
    DesignerProperties* p = d->properties();
    // The panel works in millimetres and the model in hundredths, so 12.34 becomes 1234 and 7.5
    // becomes 750.
    QCOMPARE(p->left->value(), before.left / 100.0);
    p->left->setValue(12.34);
    p->height->setValue(7.5);
    QCOMPARE(boxOf(*d, kAddress), (ObjectGeometry{1234, before.top, before.width, 750}));
    p->bold->setChecked(true);
    // Index 1 of the format kind combo is Number, as the checks below confirm.
    p->formatKind->setCurrentIndex(1);
    p->formatPattern->setText(QStringLiteral("#,##0.00"));
    emit p->formatPattern->editingFinished();
    const auto& t = std::get<TextObject>(d->report().bands[0].objects[1]);
    QVERIFY(t.font.bold);
    QCOMPARE(t.format.kind, DisplayFormat::Kind::Number);
    QCOMPARE(t.format.pattern, QStringLiteral("#,##0.00"));
    // Each panel change is its own undo step, unlike arrow keys pressed in a row.
    QCOMPARE(d->undoStack()->count(), 5);  // left, height, bold, kind, pattern
    while (d->undoStack()->canUndo())
        d->undoStack()->undo();
    QCOMPARE(boxOf(*d, kAddress), before);
    QCOMPARE(p->left->value(), before.left / 100.0);  // the panel follows the undo

    // A band's height and options.
    d->selectBand(1);
    p->bandHeight->setValue(20);
    p->restartPageNumbers->setChecked(false);
    QCOMPARE(d->report().bands[1].height, 2000);
    QVERIFY(!d->report().bands[1].restartPageNumbers);
    QCOMPARE(d->report().bands[1].objects.size(), size_t(4));
    d->undoStack()->undo();
    d->undoStack()->undo();
    QCOMPARE(d->report().bands[1].height, 1200);
}

void TstDesigner::alignAndSameSize_data()
{
    QTest::addColumn<int>("command");  // 0..3 the edges, 4..6 width, height, both
    QTest::addColumn<ObjectGeometry>("second");
    // Customer: 0 0 9000 600 (the first, the reference); Number: 15500 0 6600 600;
    // Memo: 0 600 22100 600.
    QTest::newRow("left") << 0 << ObjectGeometry{0, 600, 22100, 600};
    // Right alignment puts the memo's right edge at the reference's 9000, so its left becomes 9000
    // - 22100 = -13100.
    QTest::newRow("right") << 1 << ObjectGeometry{9000 - 22100, 600, 22100, 600};
    // Top and bottom give the same result here because both objects are 600 high.
    QTest::newRow("top") << 2 << ObjectGeometry{0, 0, 22100, 600};
    QTest::newRow("bottom") << 3 << ObjectGeometry{0, 0, 22100, 600};
    QTest::newRow("same width") << 4 << ObjectGeometry{0, 600, 9000, 600};
    QTest::newRow("same height") << 5 << ObjectGeometry{0, 600, 22100, 600};
    QTest::newRow("same size") << 6 << ObjectGeometry{0, 600, 9000, 600};
}

void TstDesigner::alignAndSameSize()
{
    QFETCH(int, command);
    QFETCH(ObjectGeometry, second);
    auto d = open();
    const ObjectRef memo{1, 3};
    const ObjectGeometry reference = boxOf(*d, kCustomer);
    // The memo is listed first, but the reference is the object that comes first in the template.
    // The selection is reported afterwards in template order.
    d->select({memo, kCustomer});  // the first in the template is the reference
    if (command < 4)
        d->align(ReportDesigner::Edge(command));
    else
        d->sameSize(ReportDesigner::Size(command - 4));
    // The reference object never moves or changes size.
    QCOMPARE(boxOf(*d, kCustomer), reference);
    QCOMPARE(boxOf(*d, memo), second);
    QCOMPARE(d->selection(), (QList<ObjectRef>{kCustomer, memo}));
}

void TstDesigner::droppedFieldBecomesText()
{
    auto d = open();
    // The drop needs a shown, exposed window so that the view can map scene points to viewport
    // pixels.
    d->resize(1200, 900);
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.get()));
    DesignerFieldTree* tree = d->fieldTree();
    QTreeWidgetItem* item = tree->findField(QStringLiteral("主表"), QStringLiteral("单据编号"));
    QVERIFY(item);
    // Builds the drag data the way the tree would for a drag: from the field item's model index,
    // using its row under the dataset's top-level item.
    std::unique_ptr<QMimeData> mime(tree->model()->mimeData({tree->model()->index(
        item->parent()->indexOfChild(item), 0,
        tree->model()->index(tree->indexOfTopLevelItem(item->parent()), 0))}));
    QVERIFY(mime);

    // 20.2 mm from the left and 3.2 mm down the master band: snapped to whole millimetres.
    const QRectF band = d->scene()->bandArea(1);
    d->view()->ensureVisible(band);
    // Scene units here are millimetres, since the 20.2 and 3.2 offsets end up as 2000 and 300 once
    // snapped.
    const QPoint target = d->view()->mapFromScene(band.topLeft() + QPointF(20.2, 3.2));
    QWidget* viewport = d->view()->viewport();
    // Enter, move and drop events go straight to the viewport, in the order a real drag delivers
    // them. The accepted move shows that the view takes this mime data.
    QDragEnterEvent enter(target, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(target, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
    QVERIFY(move.isAccepted());
    QDropEvent drop(target, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &drop);
    QCoreApplication::processEvents();

    const auto& objects = d->report().bands[1].objects;
    QCOMPARE(objects.size(), size_t(5));
    const auto& t = std::get<TextObject>(objects.back());
    // The dropped field becomes a text holding the quoted caption reference. It is the only object
    // selected, and a single undo removes it.
    QCOMPARE(t.text, QStringLiteral("[主表.\"单据编号\"]"));
    QCOMPARE(t.left, 2000);
    QCOMPARE(t.top, 300);
    QCOMPARE(t.name, QStringLiteral("Memo1"));
    QCOMPARE(d->selection(), QList<ObjectRef>{(ObjectRef{1, 4})});
    d->undoStack()->undo();
    QCOMPARE(d->report().bands[1].objects.size(), size_t(4));
}

void TstDesigner::fieldTreeOffersCaptionsAndListedFields()
{
    auto d = open();
    // The handed datasets come first, followed by the datasets the template itself lists.
    const std::vector<DataSetInfo> sets = d->fieldSets();
    QVERIFY(!sets.empty());
    // The window's dataset first, by caption in column order; then what the template lists.
    QCOMPARE(sets[0].name, QStringLiteral("主表"));
    QCOMPARE(sets[0].fields.mid(0, 4),
             (QStringList{QStringLiteral("单据编号"), QStringLiteral("客户名称"),
                          QStringLiteral("业务日期"), QStringLiteral("备注")}));
    // A field that is both handed over and listed in the template appears only once.
    QCOMPARE(sets[0].fields.count(QStringLiteral("单据编号")), 1);
    QCOMPARE(sets[1].name, QStringLiteral("从表"));
    // An embedded quote is doubled inside the quoted field name.
    QCOMPARE(fieldReference(QStringLiteral("主表"), QStringLiteral("a\"b")),
             QStringLiteral("[主表.\"a\"\"b\"]"));
}

void TstDesigner::saveWritesTheEditedTemplate()
{
    auto d = open();
    d->select({kTitle});
    // Three unsaved changes: the title is moved and then deleted, and a field is added to band 2.
    // After this, band 0 keeps one object and band 2 holds seven.
    QTest::keyClick(d->view(), Qt::Key_Down);
    d->deleteSelection();
    d->addField(2, QStringLiteral("主表"), QStringLiteral("客户名称"), QPoint(500, 0));
    QVERIFY(!d->undoStack()->isClean());
    QString error;
    // save() returns false and fills the error text on failure; QVERIFY2 prints that text.
    QVERIFY2(d->save(&error), qPrintable(error));
    // A successful save marks the undo stack clean and sets hasSaved.
    QVERIFY(d->undoStack()->isClean());
    QVERIFY(d->hasSaved());
    QFile file(m_file);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file holds exactly writeTemplate's bytes, and reading it back gives an equal template.
    QCOMPARE(file.readAll(), writeTemplate(d->report()));
    const auto reloaded = loadTemplateFile(m_file, &error);
    QVERIFY2(reloaded, qPrintable(error));
    QVERIFY(*reloaded == d->report());
    QCOMPARE(reloaded->bands[0].objects.size(), size_t(1));
    QCOMPARE(reloaded->bands[2].objects.size(), size_t(7));
}

void TstDesigner::undoneMoveSavesTheOriginalFile()
{
    auto d = open();
    const QByteArray original = writeTemplate(d->report());
    d->select({kDate});
    QTest::keyClick(d->view(), Qt::Key_Left);
    // After the undo the template is as loaded, so the save must write the same bytes as the
    // original serialization.
    d->undoStack()->undo();
    QVERIFY(d->save());
    QFile file(m_file);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), original);
    file.close();

    d->undoStack()->redo();
    QVERIFY(d->save());
    const auto reloaded = loadTemplateFile(m_file);
    QVERIFY(reloaded);
    // After redo and a second save, 8900 is the date's left edge following the 1 mm Left move.
    QCOMPARE(objectBase(reloaded->bands[1].objects[1]).left, 8900);
}

void TstDesigner::previewUsesTheHandedData()
{
    auto d = open();
    QString error;
    // Lays out the template with the handed dataset; the dump shows the header's values filled
    // into the texts.
    const Document doc = d->layOut(&error);
    QVERIFY(!doc.pages.empty());
    const QString dump = DumpDocument(doc);
    // On failure, the first 2000 characters of the dump are shown.
    QVERIFY2(dump.contains(QStringLiteral("单号：SHD-0042")), qPrintable(dump.left(2000)));
    QVERIFY(dump.contains(QStringLiteral("客户：东方五金")));
}

void TstDesigner::offersNoPageOrReportCreation()
{
    auto d = open();
    QStringList texts;
    // Collects every action's text. Save, preview and left-align must be present, and no action
    // may mention pages or creating something new.
    for (const QAction* a : d->findChildren<QAction*>())
        texts << a->text();
    QVERIFY(texts.contains(QStringLiteral("保存")));
    QVERIFY(texts.contains(QStringLiteral("预览")));
    QVERIFY(texts.contains(QStringLiteral("左对齐")));
    for (const QString& t : texts)
        QVERIFY2(!t.contains(u'页') && !t.contains(QStringLiteral("新建")), qPrintable(t));

    // Nor does an unreadable file become a new report.
    QFile::remove(m_file);
    ReportDesigner missing(m_file, m_data.sets, m_data.functions);
    QVERIFY(!missing.isLoaded());
    QVERIFY(!missing.save());
    QVERIFY(!QFile::exists(m_file));
}

void TstDesigner::screenshot()
{
    // Runs only when the environment variable names a directory; otherwise the test is skipped.
    const QString dir = qEnvironmentVariable("ZELMOR_SCREENSHOTS");
    if (dir.isEmpty())
        QSKIP("pictures only with ZELMOR_SCREENSHOTS");
    QFile::copy(sourcePath(QStringLiteral("../../../templates/defzt/grd/ShdMb/A4送货单.fr3")),
                m_file);
    QFile::setPermissions(m_file, QFile::ReadOwner | QFile::WriteOwner);
    ReportDesigner d(m_file, m_data.sets, m_data.functions);
    QVERIFY(d.isLoaded());
    d.resize(1400, 900);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // Selects the master band's third object so that the picture shows a selection.
    d.select({{1, 2}});
    // A short wait lets the window paint before it is grabbed.
    QTest::qWait(100);
    QDir().mkpath(dir);
    QVERIFY(d.grab().save(QDir(dir).filePath(QStringLiteral("report-designer.png"))));
}

QTEST_MAIN(TstDesigner)
#include "tst_designer.moc"
