/*
 * Implements the template designer dialog. Each edit copies the current template, changes the copy
 * and hands it to commit, which pushes an Edit holding the template and selection from before and
 * after onto the undo stack. Pushing runs redo, so after construction applyState is where m_report
 * changes; it then rebuilds the scene from the template and restores the selection. Drags, drops,
 * keys, toolbar actions and property-panel callbacks all enter through the edit methods. Saving
 * marks the stack clean, and that clean state drives the title's marker and the question asked on
 * close.
 */
#include "platform/report/designer.h"

#include <algorithm>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

#include "platform/dataset/memdataset.h"
#include "platform/report/datacontext.h"
#include "platform/report/designerexpression.h"
#include "platform/report/designerpickers.h"
#include "platform/report/designerproperties.h"
#include "platform/report/layout.h"
#include "platform/report/reportpreview.h"
#include "platform/report/templatexml.h"

namespace zn::report {

namespace {

// clampUnits keeps positions inside ±kLimit, so drops and repeated nudges cannot push a coordinate
// past it.
constexpr int kLimit = 1000000;  // 10 m, as far as the file goes
// Merge ids for QUndoStack, which offers a push to the previous command's mergeWith only when both
// ids match. A run of nudges therefore becomes one step, and so does a run of keyboard resizes.
// The two ids differ so that a move never merges into a resize; the default of -1 turns merging
// off.
constexpr int kNudgeMerge = 1;
constexpr int kResizeMerge = 2;
constexpr int kFreeStep = 10;  // 0.1 mm when nothing snaps

// For example, a left of 999995 nudged by 10 becomes 1000000, not 1000005.
int clampUnits(int v)
{
    return std::clamp(v, -kLimit, kLimit);
}

// addOfKind takes these values as an int; any other value does nothing there.
enum AddKind { AddText, AddLine, AddRect, AddImage };

}  // namespace

// One step: the template and the selection before and after it.
class ReportDesigner::Edit : public QUndoCommand {
public:
    // Holds whole-template snapshots, so undo and redo restore a copy rather than replaying a
    // change.
    Edit(ReportDesigner* designer, const QString& text, ReportTemplate before,
         QList<ObjectRef> selectionBefore, ReportTemplate after, QList<ObjectRef> selectionAfter,
         int mergeId)
        : QUndoCommand(text),
          m_designer(designer),
          m_before(std::move(before)),
          m_after(std::move(after)),
          m_selBefore(std::move(selectionBefore)),
          m_selAfter(std::move(selectionAfter)),
          m_id(mergeId)
    {
    }
    void undo() override { m_designer->applyState(m_before, m_selBefore); }
    // QUndoStack::push calls redo at once, so pushing an Edit is what actually applies the new
    // template.
    void redo() override { m_designer->applyState(m_after, m_selAfter); }
    int id() const override { return m_id; }
    // Reached only for a following command with the same id, which is why the cast treats it as an
    // Edit. The merge happens only if the next step starts from the selection this one ended with:
    // nudging A, then selecting B and nudging it, stays two steps. The merged command keeps its
    // own before state and takes the newer after state, so one undo returns past the whole run.
    bool mergeWith(const QUndoCommand* other) override
    {
        const auto* next = static_cast<const Edit*>(other);
        if (next->m_selBefore != m_selAfter)
            return false;
        m_after = next->m_after;
        m_selAfter = next->m_selAfter;
        return true;
    }

private:
    ReportDesigner* m_designer;
    ReportTemplate m_before;
    ReportTemplate m_after;
    QList<ObjectRef> m_selBefore;
    QList<ObjectRef> m_selAfter;
    int m_id;
};

ReportDesigner::ReportDesigner(const QString& file, std::vector<DesignerDataSet> dataSets,
                               const FunctionRegistry& functions, QWidget* parent)
    : QDialog(parent),
      m_file(file),
      m_dataSets(std::move(dataSets)),
      m_functions(functions),
      m_undo(new QUndoStack(this)),
      m_scene(new DesignerScene(this)),
      m_view(new DesignerView(m_scene, this)),
      m_properties(new DesignerProperties(this)),
      m_fieldTree(new DesignerFieldTree(this)),
      m_functionList(new DesignerFunctionList(this))
{
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    // On failure m_report stays default-constructed and m_loadError holds the reason. The dialog
    // still opens, but save refuses to write and askToSave never asks.
    if (auto report = loadTemplateFile(file, &m_loadError)) {
        m_report = std::move(*report);
        m_loaded = true;
    }
    buildUi();
    // Filled after loading, because fieldSets also merges in the datasets the loaded template
    // lists.
    m_fieldTree->setDataSets(fieldSets());
    m_functionList->setFunctions(m_functions);
    // Shows the template with nothing selected. This does not go through the undo stack, so the
    // stack starts empty and clean.
    applyState(m_report, {});
    connect(m_undo, &QUndoStack::cleanChanged, this, &ReportDesigner::updateTitle);
    // Called here as well, because cleanChanged fires only on a change and the first title needs
    // the loaded name.
    updateTitle();
}

ReportDesigner::~ReportDesigner()
{
    // The commands call back into the designer; none may outlive it.
    m_undo->clear();
}

void ReportDesigner::buildUi()
{
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // this-> selects the member function, since the local QAction being declared is also named
    // save.
    QAction* save = bar->addAction(QStringLiteral("保存"), this, [this] {
        QString error;
        if (!this->save(&error))
            QMessageBox::warning(this, QStringLiteral("保存"),
                                 QStringLiteral("保存模板失败：") + error);
    });
    save->setShortcut(QKeySequence::Save);
    // The stack's actions enable themselves and take the text of the step they would undo or redo.
    QAction* undo = m_undo->createUndoAction(this, QStringLiteral("撤销"));
    undo->setShortcut(QKeySequence::Undo);
    QAction* redo = m_undo->createRedoAction(this, QStringLiteral("重做"));
    redo->setShortcut(QKeySequence::Redo);
    bar->addAction(undo);
    bar->addAction(redo);
    bar->addSeparator();

    auto* addMenu = new QMenu(this);
    addMenu->addAction(QStringLiteral("文本"), this, [this] { addOfKind(AddText); });
    addMenu->addAction(QStringLiteral("线条"), this, [this] { addOfKind(AddLine); });
    addMenu->addAction(QStringLiteral("矩形"), this, [this] { addOfKind(AddRect); });
    addMenu->addAction(QStringLiteral("图像"), this, [this] { addOfKind(AddImage); });
    auto* addButton = new QToolButton(this);
    addButton->setText(QStringLiteral("添加"));
    addButton->setMenu(addMenu);
    addButton->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(addButton);
    QAction* remove = bar->addAction(QStringLiteral("删除"), this, [this] { deleteSelection(); });
    remove->setShortcut(QKeySequence::Delete);
    bar->addAction(QStringLiteral("编辑文本"), this, [this] { editText(); });
    bar->addSeparator();

    auto* alignMenu = new QMenu(this);
    // selectionChanged enables these only when at least two objects are selected, matching the
    // early returns in align and sameSize.
    m_multiActions
        << alignMenu->addAction(QStringLiteral("左对齐"), this, [this] { align(Edge::Left); })
        << alignMenu->addAction(QStringLiteral("右对齐"), this, [this] { align(Edge::Right); })
        << alignMenu->addAction(QStringLiteral("顶端对齐"), this, [this] { align(Edge::Top); })
        << alignMenu->addAction(QStringLiteral("底端对齐"), this, [this] { align(Edge::Bottom); });
    alignMenu->addSeparator();
    m_multiActions << alignMenu->addAction(QStringLiteral("同宽"), this, [this] {
        sameSize(Size::Width);
    }) << alignMenu->addAction(QStringLiteral("同高"), this, [this] {
        sameSize(Size::Height);
    }) << alignMenu->addAction(QStringLiteral("同样大小"), this, [this] { sameSize(Size::Both); });
    auto* alignButton = new QToolButton(this);
    alignButton->setText(QStringLiteral("对齐"));
    alignButton->setMenu(alignMenu);
    alignButton->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(alignButton);
    bar->addSeparator();

    bar->addWidget(new QLabel(QStringLiteral(" 吸附 "), this));
    m_snapBox = new QComboBox(this);
    // The item data is the snap step in 0.01 mm. A value of 0 means no snapping, and nudge then
    // falls back to kFreeStep.
    m_snapBox->addItem(QStringLiteral("不吸附"), 0);
    m_snapBox->addItem(QStringLiteral("0.5 mm"), 50);
    m_snapBox->addItem(QStringLiteral("1 mm"), 100);
    // The index is set before the connection, so this starting choice does not reach the scene
    // through the lambda.
    m_snapBox->setCurrentIndex(2);
    connect(m_snapBox, &QComboBox::currentIndexChanged, this,
            [this] { m_scene->setSnapStep(m_snapBox->currentData().toInt()); });
    bar->addWidget(m_snapBox);
    bar->addWidget(new QLabel(QStringLiteral(" 显示比例 "), this));
    m_zoomBox = new QComboBox(this);
    // The item data is the zoom percent given to the view; 100% (index 2) is likewise chosen
    // before connecting.
    for (int z : {50, 75, 100, 150, 200, 300})
        m_zoomBox->addItem(QString::number(z) + u'%', z);
    m_zoomBox->setCurrentIndex(2);
    connect(m_zoomBox, &QComboBox::currentIndexChanged, this,
            [this] { m_view->setZoom(m_zoomBox->currentData().toInt()); });
    bar->addWidget(m_zoomBox);
    bar->addSeparator();
    bar->addAction(QStringLiteral("预览"), this, [this] { preview(); });
    // Close goes through reject, so the unsaved-changes question is asked.
    bar->addAction(QStringLiteral("关闭"), this, [this] { reject(); });

    auto* pickers = new QTabWidget(this);
    pickers->addTab(m_fieldTree, QStringLiteral("字段"));
    pickers->addTab(m_functionList, QStringLiteral("函数"));
    auto* propertyBox = new QGroupBox(QStringLiteral("属性"), this);
    auto* propertyLayout = new QVBoxLayout(propertyBox);
    propertyLayout->setContentsMargins(4, 4, 4, 4);
    propertyLayout->addWidget(m_properties);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(pickers);
    split->addWidget(m_view);
    split->addWidget(propertyBox);
    // Only the page view grows when the dialog is resized; the side panels keep their widths.
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setStretchFactor(2, 0);
    split->setSizes({220, 700, 300});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(bar);
    layout->addWidget(split, 1);
    resize(1280, 860);

    connect(m_scene, &QGraphicsScene::selectionChanged, this, &ReportDesigner::selectionChanged);
    connect(m_scene, &DesignerScene::geometryEdited, this,
            [this](const QList<ObjectRef>& refs, const QList<ObjectGeometry>& boxes) {
                // The mouse event that ended the drag is still running on the scene's items,
                // which the edit builds again.
                QTimer::singleShot(0, this, [this, refs, boxes] {
                    ReportTemplate after = m_report;
                    for (int i = 0; i < refs.size(); ++i) {
                        const ObjectRef r = refs[i];
                        // If any ref no longer points at an object, the whole drag is dropped
                        // rather than committed in part.
                        if (r.band < 0 || size_t(r.band) >= after.bands.size() || r.object < 0 ||
                            size_t(r.object) >= after.bands[size_t(r.band)].objects.size())
                            return;
                        setObjectGeometry(after.bands[size_t(r.band)].objects[size_t(r.object)],
                                          boxes[i]);
                    }
                    // Committed with the default merge id, so each drag is its own undo step.
                    commit(QStringLiteral("移动"), after, selection());
                });
            });
    connect(m_scene, &DesignerScene::fieldDropped, this,
            [this](int band, const QString& dataSet, const QString& field, QPoint at) {
                // Deferred like the drag, because adding rebuilds the scene's items through
                // applyState while the drop event is still being delivered.
                QTimer::singleShot(0, this, [=, this] { addField(band, dataSet, field, at); });
            });
    connect(m_view, &DesignerView::nudge, this, &ReportDesigner::nudge);
    connect(m_view, &DesignerView::deletePressed, this, &ReportDesigner::deleteSelection);
    connect(m_fieldTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        const int band = currentBand();
        // Only field items, which have a dataset item as parent, are added; they go to the band's
        // origin. Dataset items, or having no current band, do nothing.
        if (item->parent() && band >= 0)
            addField(band, item->parent()->text(0), item->text(0), QPoint(0, 0));
    });
    m_properties->onObjectEdited = [this](const ReportObject& o) {
        const QList<ObjectRef> sel = selection();
        // Applies only with exactly one object selected, and the panel's object replaces it whole.
        if (sel.size() == 1)
            setObject(sel.first(), o);
    };
    // currentBand may return -1, which setBand ignores.
    m_properties->onBandEdited = [this](const Band& b) { setBand(currentBand(), b); };
    m_properties->onEditText = [this] { editText(); };
}

// Lists each field of the window's datasets under every caption whose alias maps to it, ignoring
// case, with the captions sorted. A field with no caption keeps its own name. For example, aliases
// 单据编号→DJBH and 编号→djbh list DJBH twice, once under each caption. Names already present, in any
// case, are skipped.
std::vector<DataSetInfo> ReportDesigner::fieldSets() const
{
    std::vector<DataSetInfo> sets;
    const auto has = [](const QStringList& list, const QString& name) {
        return list.contains(name, Qt::CaseInsensitive);
    };
    for (const DesignerDataSet& ds : m_dataSets) {
        DataSetInfo info{ds.name, {}};
        // A dataset with no data still appears, with no fields.
        if (ds.data) {
            for (int i = 0; i < ds.data->fieldCount(); ++i) {
                const QString name = ds.data->field(i).name;
                QStringList captions;
                for (auto it = ds.aliases.begin(); it != ds.aliases.end(); ++it)
                    if (it.value().compare(name, Qt::CaseInsensitive) == 0)
                        captions.append(it.key());
                captions.sort();
                if (captions.isEmpty())
                    captions.append(name);
                for (const QString& c : captions)
                    if (!has(info.fields, c))
                        info.fields.append(c);
            }
        }
        sets.push_back(info);
    }
    // Datasets the template lists are matched by name, ignoring case. Unknown ones are appended as
    // listed; known ones gain only the fields they lack.
    for (const DataSetInfo& listed : m_report.dataSets) {
        auto it = std::find_if(sets.begin(), sets.end(), [&](const DataSetInfo& s) {
            return s.name.compare(listed.name, Qt::CaseInsensitive) == 0;
        });
        if (it == sets.end()) {
            sets.push_back(listed);
            continue;
        }
        for (const QString& f : listed.fields)
            if (!has(it->fields, f))
                it->fields.append(f);
    }
    return sets;
}

// ---------------------------------------------------------------- state and selection

void ReportDesigner::applyState(const ReportTemplate& report, const QList<ObjectRef>& selection)
{
    m_report = report;
    {
        // The rebuild runs with the scene's signals blocked, so replacing the items emits nothing
        // into the designer.
        const QSignalBlocker quiet(m_scene);
        m_scene->setReport(m_report);
    }
    // Runs after the blocker ends, so its selection changes can reach selectionChanged and refresh
    // the property panel.
    m_scene->selectObjects(selection);
}

void ReportDesigner::commit(const QString& text, const ReportTemplate& after,
                            const QList<ObjectRef>& selection, int mergeId)
{
    // An edit that changes nothing adds no step, so a no-op such as aligning already aligned
    // objects leaves the stack clean.
    if (after == m_report)
        return;
    // The before selection is read from the scene now, before push runs redo and replaces it.
    m_undo->push(new Edit(this, text, m_report, this->selection(), after, selection, mergeId));
}

QList<ObjectRef> ReportDesigner::selection() const
{
    return m_scene->selectedObjects();
}

void ReportDesigner::select(const QList<ObjectRef>& refs)
{
    m_scene->selectObjects(refs);
}

void ReportDesigner::selectBand(int band)
{
    m_scene->selectBand(band);
}

int ReportDesigner::currentBand() const
{
    const int band = m_scene->selectedBand();
    if (band >= 0)
        return band;
    const QList<ObjectRef> sel = selection();
    return sel.isEmpty() ? -1 : sel.first().band;
}

void ReportDesigner::selectionChanged()
{
    const QList<ObjectRef> sel = selection();
    for (QAction* a : m_multiActions)
        a->setEnabled(sel.size() >= 2);
    // The refs come from a scene rebuilt from m_report, so they index the current template.
    if (sel.size() == 1) {
        m_properties->showObject(
            m_report.bands[size_t(sel.first().band)].objects[size_t(sel.first().object)]);
        return;
    }
    const int band = m_scene->selectedBand();
    // A band with no object selected shows the band, with the dataset names offered by fieldSets.
    // Anything else, several objects included, clears the panel.
    if (sel.isEmpty() && band >= 0) {
        QStringList names;
        for (const DataSetInfo& ds : fieldSets())
            names.append(ds.name);
        m_properties->showBand(m_report.bands[size_t(band)], names);
        return;
    }
    m_properties->showNothing();
}

void ReportDesigner::updateTitle()
{
    // The template's own name takes precedence over the file's base name. The " *" marker follows
    // the stack's clean state, so undoing back to the saved step removes it.
    const QString name =
        m_report.name.isEmpty() ? QFileInfo(m_file).completeBaseName() : m_report.name;
    setWindowTitle(QStringLiteral("设计模板 - ") + name +
                   (m_undo->isClean() ? QString() : QStringLiteral(" *")));
}

// ---------------------------------------------------------------- edits

void ReportDesigner::nudge(int dx, int dy, bool resize)
{
    const QList<ObjectRef> sel = selection();
    if (sel.isEmpty())
        return;
    // dx and dy count steps. With a 1 mm snap (100), one step right adds 100 to left; without
    // snapping it adds kFreeStep, which is 10.
    const int step = m_scene->snapStep() > 0 ? m_scene->snapStep() : kFreeStep;
    ReportTemplate after = m_report;
    for (const ObjectRef& r : sel) {
        ReportObject& o = after.bands[size_t(r.band)].objects[size_t(r.object)];
        ObjectGeometry g = geometryOf(o);
        if (resize) {
            // Lines may take negative sizes, but other objects stop at 0. A box 50 wide shrunk by
            // one 100-unit step therefore ends at width 0.
            const int min = std::holds_alternative<LineObject>(o) ? -kLimit : 0;
            g.width = std::clamp(g.width + dx * step, min, kLimit);
            g.height = std::clamp(g.height + dy * step, min, kLimit);
        } else {
            g.left = clampUnits(g.left + dx * step);
            g.top = clampUnits(g.top + dy * step);
        }
        setObjectGeometry(o, g);
    }
    // Nudges of one kind merge while the selection stays the same, as Edit::mergeWith requires.
    commit(resize ? QStringLiteral("改变大小") : QStringLiteral("移动"), after, sel,
           resize ? kResizeMerge : kNudgeMerge);
}

void ReportDesigner::align(Edge edge)
{
    const QList<ObjectRef> sel = selection();
    if (sel.size() < 2)
        return;
    ReportTemplate after = m_report;
    // The reference is read from m_report, not from the copy, so it stays fixed while the loop
    // changes the copy.
    const ObjectGeometry ref =
        geometryOf(m_report.bands[size_t(sel.first().band)].objects[size_t(sel.first().object)]);
    for (const ObjectRef& r : sel) {
        ReportObject& o = after.bands[size_t(r.band)].objects[size_t(r.object)];
        ObjectGeometry g = geometryOf(o);
        switch (edge) {
            case Edge::Left:
                g.left = ref.left;
                break;
            case Edge::Right:
                // Keeps each object's size and moves its far edge onto the reference's. With ref
                // left 1000 and width 3000, an object 500 wide gets left 3500.
                g.left = ref.left + ref.width - g.width;
                break;
            case Edge::Top:
                g.top = ref.top;
                break;
            case Edge::Bottom:
                g.top = ref.top + ref.height - g.height;
                break;
        }
        setObjectGeometry(o, g);
    }
    commit(QStringLiteral("对齐"), after, sel);
}

void ReportDesigner::sameSize(Size what)
{
    const QList<ObjectRef> sel = selection();
    if (sel.size() < 2)
        return;
    ReportTemplate after = m_report;
    const ObjectGeometry ref =
        geometryOf(m_report.bands[size_t(sel.first().band)].objects[size_t(sel.first().object)]);
    for (const ObjectRef& r : sel) {
        ReportObject& o = after.bands[size_t(r.band)].objects[size_t(r.object)];
        ObjectGeometry g = geometryOf(o);
        // Width copies only the width, Height only the height, and Both copies both. Positions are
        // untouched.
        if (what != Size::Height)
            g.width = ref.width;
        if (what != Size::Width)
            g.height = ref.height;
        setObjectGeometry(o, g);
    }
    commit(QStringLiteral("同样大小"), after, sel);
}

void ReportDesigner::deleteSelection()
{
    QList<ObjectRef> sel = selection();
    if (sel.isEmpty())
        return;
    // Erasing in reverse sorted order keeps the pending indexes valid. Deleting objects 1 and 3 of
    // a band erases 3 first, because erasing 1 first would shift 3 to 2.
    std::sort(sel.begin(), sel.end());
    ReportTemplate after = m_report;
    for (auto it = sel.rbegin(); it != sel.rend(); ++it) {
        auto& objects = after.bands[size_t(it->band)].objects;
        objects.erase(objects.begin() + it->object);
    }
    // The selection afterwards is empty, since the refs no longer point at those objects.
    commit(QStringLiteral("删除"), after, {});
}

// Counts up from 1 and returns the first prefix plus number that no object in any band uses,
// ignoring case. With Memo1 and memo2 taken, the prefix Memo gives Memo3.
QString ReportDesigner::uniqueName(const QString& prefix) const
{
    QStringList taken;
    for (const Band& b : m_report.bands)
        for (const ReportObject& o : b.objects)
            taken.append(objectBase(o).name);
    for (int n = 1;; ++n) {
        const QString name = prefix + QString::number(n);
        if (!taken.contains(name, Qt::CaseInsensitive))
            return name;
    }
}

// A band out of range adds nothing and returns a default ObjectRef. A blank name becomes the
// kind's prefix plus the first free number; a given name is kept as it is.
ObjectRef ReportDesigner::addObject(int band, ReportObject object)
{
    if (band < 0 || size_t(band) >= m_report.bands.size())
        return {};
    ObjectBase& base = objectBase(object);
    if (base.name.isEmpty()) {
        const QString prefix =
            std::visit(Overloaded{
                           [](const TextObject&) { return QStringLiteral("Memo"); },
                           [](const LineObject&) { return QStringLiteral("Line"); },
                           [](const RectObject&) { return QStringLiteral("Rect"); },
                           [](const ImageObject&) { return QStringLiteral("Picture"); },
                       },
                       object);
        base.name = uniqueName(prefix);
    }
    ReportTemplate after = m_report;
    auto& objects = after.bands[size_t(band)].objects;
    objects.push_back(std::move(object));
    // The object goes last in its band, so its index is the new size minus one. It becomes the
    // only selection.
    const ObjectRef ref{band, int(objects.size()) - 1};
    commit(QStringLiteral("添加"), after, {ref});
    return ref;
}

ObjectRef ReportDesigner::addField(int band, const QString& dataSet, const QString& field,
                                   QPoint at)
{
    TextObject t;
    // The drop point is clamped to the template range. The text is 3000 by 500 units, 30 mm by 5
    // mm, and holds the reference built by fieldReference.
    t.left = clampUnits(at.x());
    t.top = clampUnits(at.y());
    t.width = 3000;
    t.height = 500;
    t.text = fieldReference(dataSet, field);
    return addObject(band, t);
}

void ReportDesigner::addOfKind(int kind)
{
    int band = currentBand();
    // Without a current band the first band is used; a template with no bands gets nothing.
    if (band < 0 && !m_report.bands.empty())
        band = 0;
    if (band < 0)
        return;
    switch (kind) {
        case AddText: {
            TextObject t;
            t.width = 3000;
            t.height = 500;
            addObject(band, t);
            break;
        }
        case AddLine: {
            LineObject l;
            // A line is given only a width; its height stays at LineObject's default.
            l.width = 3000;
            addObject(band, l);
            break;
        }
        case AddRect: {
            RectObject r;
            r.width = 3000;
            r.height = 1000;
            addObject(band, r);
            break;
        }
        case AddImage: {
            // An image needs its source before the file can hold it.
            const QString file = QFileDialog::getOpenFileName(
                this, QStringLiteral("图像"), QFileInfo(m_file).absolutePath(),
                QStringLiteral("图像 (*.png *.jpg *.jpeg *.bmp *.gif)"));
            if (file.isEmpty())
                return;
            ImageObject i;
            i.width = 2000;
            i.height = 2000;
            // Stored relative to the template file's directory, which layOut passes as the base
            // directory for resolving it.
            i.file = QFileInfo(m_file).absoluteDir().relativeFilePath(file);
            addObject(band, i);
            break;
        }
        default:
            break;
    }
}

void ReportDesigner::setObject(ObjectRef ref, const ReportObject& object)
{
    // Refs that do not point at an object are ignored. The object is replaced whole and then
    // selected.
    if (ref.band < 0 || size_t(ref.band) >= m_report.bands.size() || ref.object < 0 ||
        size_t(ref.object) >= m_report.bands[size_t(ref.band)].objects.size())
        return;
    ReportTemplate after = m_report;
    after.bands[size_t(ref.band)].objects[size_t(ref.object)] = object;
    commit(QStringLiteral("属性"), after, {ref});
}

void ReportDesigner::setBand(int band, const Band& settings)
{
    if (band < 0 || size_t(band) >= m_report.bands.size())
        return;
    ReportTemplate after = m_report;
    Band& b = after.bands[size_t(band)];
    // The objects are moved out and back, so only the settings are taken from settings and
    // whatever objects it carries are discarded.
    auto objects = std::move(b.objects);
    b = settings;
    b.objects = std::move(objects);
    if (after == m_report)
        return;
    // Pushed directly rather than through commit, with empty selections on both sides. Because
    // applyState leaves nothing selected, selectBand then selects the band again.
    m_undo->push(new Edit(this, QStringLiteral("区域属性"), m_report, {}, after, {}, -1));
    selectBand(band);
}

void ReportDesigner::editText()
{
    const QList<ObjectRef> sel = selection();
    // Only a single selected text object opens the editor. A cancelled dialog, or text left
    // unchanged, adds no step.
    if (sel.size() != 1)
        return;
    const ReportObject& o =
        m_report.bands[size_t(sel.first().band)].objects[size_t(sel.first().object)];
    const auto* t = std::get_if<TextObject>(&o);
    if (!t)
        return;
    DesignerExpressionEditor editor(t->text, fieldSets(), m_functions, this);
    if (editor.exec() != QDialog::Accepted || editor.text() == t->text)
        return;
    // edited is a copy of the object with only its text changed, and it replaces the object
    // through setObject.
    TextObject edited = *t;
    edited.text = editor.text();
    setObject(sel.first(), edited);
}

// ---------------------------------------------------------------- file and preview

bool ReportDesigner::save(QString* error)
{
    // A template that failed to load is never written, so the default template cannot overwrite
    // the file; the load error is reported instead.
    if (!m_loaded) {
        if (error)
            *error = m_loadError;
        return false;
    }
    if (!saveTemplateFile(m_file, m_report, error))
        return false;
    m_saved = true;
    // Marks the current step as the saved one, which clears the title's marker and stops askToSave
    // from asking.
    m_undo->setClean();
    return true;
}

Document ReportDesigner::layOut(QString* error) const
{
    // The context holds the window's datasets with their aliases and every registered function.
    // The in-memory template is laid out, unsaved edits included, and relative image paths resolve
    // against the template's directory.
    DataContext ctx;
    for (const DesignerDataSet& ds : m_dataSets)
        ctx.addDataSet(ds.name, ds.data, ds.aliases);
    for (const FunctionInfo& f : m_functions.functions())
        ctx.functions().add(f);
    LayoutOptions options;
    options.baseDirectory = QFileInfo(m_file).absolutePath();
    return LayoutReport(m_report, ctx, options, error);
}

void ReportDesigner::preview()
{
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("预览"));
    auto* view = new ReportPreview(&dialog);
    // Any layout error is not passed in here; the preview shows whatever document comes back.
    view->setDocument(layOut());
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    dialog.resize(1000, 800);
    dialog.exec();
}

bool ReportDesigner::askToSave()
{
    // Returns true when the dialog may close: nothing changed, the template never loaded, the
    // answer was No, or the save succeeded. Cancel or a failed save keeps the dialog open.
    if (m_undo->isClean() || !m_loaded)
        return true;
    const auto answer = QMessageBox::question(
        this, QStringLiteral("设计模板"), QStringLiteral("模板已修改，是否保存？"),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer == QMessageBox::Cancel)
        return false;
    if (answer == QMessageBox::No)
        return true;
    QString error;
    if (save(&error))
        return true;
    QMessageBox::warning(this, QStringLiteral("保存"), QStringLiteral("保存模板失败：") + error);
    return false;
}

void ReportDesigner::reject()
{
    // QDialog routes Escape and the window's close button here too, so every way of closing asks
    // about unsaved changes.
    if (askToSave())
        QDialog::reject();
}

}  // namespace zn::report
