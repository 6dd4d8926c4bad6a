/*
 * Builds a property panel as a stack of three pages: a placeholder, a scrollable object form and a
 * scrollable band form. showObject and showBand store a copy of the selection and fill the widgets
 * with m_filling set, so the change signals fired while filling are ignored. They then hide the
 * rows that don't apply and switch pages. Every edit signal runs objectChanged or bandChanged,
 * which rebuild a copy from the stored selection plus the widget values and hand it to the
 * callback only when it differs. The model counts hundredths of a millimetre; the spin boxes show
 * millimetres.
 */
#include "platform/report/designerproperties.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/report/designerscene.h"

namespace zn::report {

namespace {

// A length box in millimetres with two decimals, matching the model's hundredths of a millimetre.
// Keyboard tracking is off, so valueChanged fires once when typing is finished rather than per
// keystroke, which would otherwise send one edit per digit.
QDoubleSpinBox* mmBox(QWidget* parent, double min = -10000, double max = 10000)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setDecimals(2);
    box->setRange(min, max);
    box->setSingleStep(0.5);
    box->setSuffix(QStringLiteral(" mm"));
    box->setKeyboardTracking(false);
    return box;
}

// Converts shown millimetres to model units, rounding to the nearest: 12.5 mm becomes 1250.
int units(const QDoubleSpinBox* box)
{
    return qRound(box->value() * 100);
}

// The inverse of units: 1250 shows as 12.50 mm.
void setMm(QDoubleSpinBox* box, int units)
{
    box->setValue(units / 100.0);
}

// Puts widgets side by side with a trailing stretch so they keep their natural widths. The
// returned row widget becomes the form row's field, and showObject later finds that row through a
// member's parentWidget.
QWidget* rowOf(QWidget* parent, const QList<QWidget*>& widgets)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : widgets)
        layout->addWidget(w);
    layout->addStretch();
    return row;
}

// Works on a copy and returns it; all other pen settings of the border are kept.
Border withWidth(Border b, bool visible, int width)
{
    b.visible = visible;
    b.pen.width = width;
    return b;
}

}  // namespace

// Stack order is fixed: index 0 is the placeholder, 1 the object page and 2 the band page.
// showNothing, showObject and showBand switch by these indexes.
DesignerProperties::DesignerProperties(QWidget* parent)
    : QWidget(parent), m_stack(new QStackedWidget(this))
{
    auto* empty = new QLabel(QStringLiteral("未选择对象"), this);
    empty->setAlignment(Qt::AlignCenter);
    auto* objectPage = new QWidget(this);
    auto* bandPage = new QWidget(this);
    buildObjectPage(objectPage);
    buildBandPage(bandPage);
    m_stack->addWidget(empty);
    // Each form is wrapped in a scroll area so a long form stays reachable in a short panel. The
    // scroll area, not the page, goes into the stack.
    for (QWidget* page : {objectPage, bandPage}) {
        auto* scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        scroll->setWidget(page);
        scroll->setFrameShape(QFrame::NoFrame);
        m_stack->addWidget(scroll);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
}

// Picks, for each widget kind, the signal that marks a finished edit. Line edits use
// editingFinished, so the slot runs on Enter or focus loss instead of per keystroke. Editable
// combos are tied to their line edit instead of the index change. Widgets of any other kind are
// skipped without a connection.
void DesignerProperties::connectEdits(const QList<QWidget*>& widgets,
                                      void (DesignerProperties::*slot)())
{
    for (QWidget* w : widgets) {
        if (auto* e = qobject_cast<QLineEdit*>(w))
            connect(e, &QLineEdit::editingFinished, this, slot);
        else if (auto* s = qobject_cast<QDoubleSpinBox*>(w))
            connect(s, &QDoubleSpinBox::valueChanged, this, slot);
        else if (auto* c = qobject_cast<QCheckBox*>(w))
            connect(c, &QCheckBox::toggled, this, slot);
        else if (auto* b = qobject_cast<QComboBox*>(w); b && b->isEditable())
            connect(b->lineEdit(), &QLineEdit::editingFinished, this, slot);
        else if (b)
            connect(b, &QComboBox::currentIndexChanged, this, slot);
    }
}

// Creates the object widgets, groups related ones onto shared rows and routes every edit to
// objectChanged.
void DesignerProperties::buildObjectPage(QWidget* page)
{
    m_objectForm = new QFormLayout(page);
    name = new QLineEdit(page);
    left = mmBox(page);
    top = mmBox(page);
    width = mmBox(page);
    height = mmBox(page);
    visibleIf = new QLineEdit(page);
    text = new QLineEdit(page);
    textButton = new QToolButton(page);
    textButton->setText(QStringLiteral("…"));
    textButton->setToolTip(QStringLiteral("编辑表达式"));
    fontFamily = new QComboBox(page);
    fontFamily->setEditable(true);
    fontFamily->addItems({QStringLiteral("宋体"), QStringLiteral("黑体"), QStringLiteral("楷体"),
                          QStringLiteral("仿宋"), QStringLiteral("微软雅黑"),
                          QStringLiteral("Arial"), QStringLiteral("Times New Roman")});
    fontSize = new QDoubleSpinBox(page);
    fontSize->setDecimals(1);
    fontSize->setRange(1, 300);
    fontSize->setSingleStep(0.5);
    fontSize->setKeyboardTracking(false);
    bold = new QCheckBox(QStringLiteral("粗体"), page);
    italic = new QCheckBox(QStringLiteral("斜体"), page);
    underline = new QCheckBox(QStringLiteral("下划线"), page);
    hAlign = new QComboBox(page);
    hAlign->addItems({QStringLiteral("左对齐"), QStringLiteral("居中"), QStringLiteral("右对齐"),
                      QStringLiteral("两端对齐")});
    vAlign = new QComboBox(page);
    vAlign->addItems({QStringLiteral("顶端"), QStringLiteral("居中"), QStringLiteral("底端")});
    borderLeft = new QCheckBox(QStringLiteral("左"), page);
    borderTop = new QCheckBox(QStringLiteral("上"), page);
    borderRight = new QCheckBox(QStringLiteral("右"), page);
    borderBottom = new QCheckBox(QStringLiteral("下"), page);
    // Border width runs from 0.01 to 5 mm, that is from 1 to 500 model units.
    borderWidth = mmBox(page, 0.01, 5);
    borderWidth->setSingleStep(0.05);
    formatKind = new QComboBox(page);
    formatKind->addItems({QStringLiteral("无"), QStringLiteral("数字"), QStringLiteral("日期")});
    formatPattern = new QLineEdit(page);
    formatPattern->setPlaceholderText(QStringLiteral("#,##0.00 或 yyyy-MM-dd"));
    hideZero = new QCheckBox(QStringLiteral("隐藏零值"), page);
    wordWrap = new QCheckBox(QStringLiteral("自动换行"), page);
    canGrow = new QCheckBox(QStringLiteral("可伸展"), page);
    canShrink = new QCheckBox(QStringLiteral("可收缩"), page);
    penWidth = mmBox(page, 0.01, 5);
    penWidth->setSingleStep(0.05);
    imageFile = new QLineEdit(page);
    imageField = new QLineEdit(page);

    m_objectForm->addRow(QStringLiteral("名称"), name);
    m_objectForm->addRow(QStringLiteral("左"), left);
    m_objectForm->addRow(QStringLiteral("上"), top);
    m_objectForm->addRow(QStringLiteral("宽"), width);
    m_objectForm->addRow(QStringLiteral("高"), height);
    m_objectForm->addRow(QStringLiteral("文本"), rowOf(page, {text, textButton}));
    m_objectForm->addRow(QStringLiteral("字体"), rowOf(page, {fontFamily, fontSize}));
    m_objectForm->addRow(QStringLiteral("字形"), rowOf(page, {bold, italic, underline}));
    m_objectForm->addRow(QStringLiteral("水平对齐"), hAlign);
    m_objectForm->addRow(QStringLiteral("垂直对齐"), vAlign);
    m_objectForm->addRow(QStringLiteral("边框"),
                         rowOf(page, {borderLeft, borderTop, borderRight, borderBottom}));
    m_objectForm->addRow(QStringLiteral("边框宽度"), borderWidth);
    m_objectForm->addRow(QStringLiteral("格式"), rowOf(page, {formatKind, formatPattern}));
    // Rows with an empty label hold pairs of check boxes.
    m_objectForm->addRow(QString(), rowOf(page, {hideZero, wordWrap}));
    m_objectForm->addRow(QString(), rowOf(page, {canGrow, canShrink}));
    m_objectForm->addRow(QStringLiteral("线宽"), penWidth);
    m_objectForm->addRow(QStringLiteral("图像文件"), imageFile);
    m_objectForm->addRow(QStringLiteral("图像字段"), imageField);
    m_objectForm->addRow(QStringLiteral("显示条件"), visibleIf);

    // Widgets on hidden rows feed the same slot; objectChanged reads only the widgets that apply
    // to the stored object's kind.
    connectEdits(
        {name,       left,      top,         width,        height,      visibleIf,  text,
         fontFamily, fontSize,  bold,        italic,       underline,   hAlign,     vAlign,
         borderLeft, borderTop, borderRight, borderBottom, borderWidth, formatKind, formatPattern,
         hideZero,   wordWrap,  canGrow,     canShrink,    penWidth,    imageFile,  imageField},
        &DesignerProperties::objectChanged);
    // The button edits nothing itself. It calls onEditText when one is set, leaving the expression
    // editor to the owner.
    connect(textButton, &QToolButton::clicked, this, [this] {
        if (onEditText)
            onEditText();
    });
}

// Builds the band form the same way as the object form, with every editable band widget routed to
// bandChanged. The kind label is display only and is not connected.
void DesignerProperties::buildBandPage(QWidget* page)
{
    m_bandForm = new QFormLayout(page);
    bandKind = new QLabel(page);
    bandName = new QLineEdit(page);
    // Band heights cannot go below zero here, and bandChanged clamps as well.
    bandHeight = mmBox(page, 0, 10000);
    bandCanGrow = new QCheckBox(QStringLiteral("可伸展"), page);
    bandCanShrink = new QCheckBox(QStringLiteral("可收缩"), page);
    keepWithPrevious = new QCheckBox(QStringLiteral("与上一区域同页"), page);
    startNewPage = new QCheckBox(QStringLiteral("从新页开始"), page);
    bandVisibleIf = new QLineEdit(page);
    printOn = new QComboBox(page);
    printOn->addItems({QStringLiteral("所有页"), QStringLiteral("首页"), QStringLiteral("末页"),
                       QStringLiteral("末页以外"), QStringLiteral("首页以外")});
    repeatOnEveryPage = new QCheckBox(QStringLiteral("每页重复"), page);
    dataSet = new QComboBox(page);
    // Editable so that a dataset name missing from the list can be typed. The list is refilled on
    // every showBand.
    dataSet->setEditable(true);
    filter = new QLineEdit(page);
    newPagePerRow = new QCheckBox(QStringLiteral("每行新页"), page);
    restartPageNumbers = new QCheckBox(QStringLiteral("每行重新编页码"), page);
    minRowCount = new QLineEdit(page);
    groupBy = new QLineEdit(page);
    child = new QLineEdit(page);

    m_bandForm->addRow(QStringLiteral("类型"), bandKind);
    m_bandForm->addRow(QStringLiteral("名称"), bandName);
    m_bandForm->addRow(QStringLiteral("高度"), bandHeight);
    m_bandForm->addRow(QString(), rowOf(page, {bandCanGrow, bandCanShrink}));
    m_bandForm->addRow(QString(), rowOf(page, {keepWithPrevious, startNewPage}));
    m_bandForm->addRow(QStringLiteral("打印于"), printOn);
    m_bandForm->addRow(QString(), repeatOnEveryPage);
    m_bandForm->addRow(QStringLiteral("数据集"), dataSet);
    m_bandForm->addRow(QStringLiteral("过滤条件"), filter);
    m_bandForm->addRow(QString(), rowOf(page, {newPagePerRow, restartPageNumbers}));
    m_bandForm->addRow(QStringLiteral("最少行数"), minRowCount);
    m_bandForm->addRow(QStringLiteral("分组条件"), groupBy);
    m_bandForm->addRow(QStringLiteral("子区域"), child);
    m_bandForm->addRow(QStringLiteral("显示条件"), bandVisibleIf);

    connectEdits({bandName, bandHeight, bandCanGrow, bandCanShrink, keepWithPrevious, startNewPage,
                  bandVisibleIf, printOn, repeatOnEveryPage, dataSet, filter, newPagePerRow,
                  restartPageNumbers, minRowCount, groupBy, child},
                 &DesignerProperties::bandChanged);
}

// With both copies cleared, any late change signal returns early in objectChanged and bandChanged.
void DesignerProperties::showNothing()
{
    m_object.reset();
    m_band.reset();
    m_stack->setCurrentIndex(0);
}

// The copy is stored before filling so that later edits start from it. Widgets for other object
// kinds keep their earlier values, but their rows are hidden.
void DesignerProperties::showObject(const ReportObject& object)
{
    m_band.reset();
    m_object = object;
    // While this is set the slots return early. setText, setValue and setChecked emit signals that
    // would otherwise send edits back while the form is being filled.
    m_filling = true;
    const ObjectBase& b = objectBase(object);
    name->setText(b.name);
    setMm(left, b.left);
    setMm(top, b.top);
    setMm(width, b.width);
    setMm(height, b.height);
    visibleIf->setText(b.visibleIf);
    const auto* t = std::get_if<TextObject>(&object);
    const auto* line = std::get_if<LineObject>(&object);
    const auto* rect = std::get_if<RectObject>(&object);
    const auto* image = std::get_if<ImageObject>(&object);
    // Lines run either way; boxes are never negative.
    const double minSize = line ? -10000 : 0;
    width->setMinimum(minSize);
    height->setMinimum(minSize);
    if (t) {
        text->setText(t->text);
        fontFamily->setCurrentText(t->font.family);
        // Font size is stored in tenths of a point: 105 shows as 10.5.
        fontSize->setValue(t->font.size / 10.0);
        bold->setChecked(t->font.bold);
        italic->setChecked(t->font.italic);
        underline->setChecked(t->font.underline);
        // Combo indexes mirror the enum order, so the combo items must stay in the enum's order.
        hAlign->setCurrentIndex(int(t->hAlign));
        vAlign->setCurrentIndex(int(t->vAlign));
        borderLeft->setChecked(t->borders.left.visible);
        borderTop->setChecked(t->borders.top.visible);
        borderRight->setChecked(t->borders.right.visible);
        borderBottom->setChecked(t->borders.bottom.visible);
        // Only the left border's width is shown. The other sides may differ, and objectChanged
        // keeps their widths unless this box changes.
        setMm(borderWidth, t->borders.left.pen.width);
        formatKind->setCurrentIndex(int(t->format.kind));
        formatPattern->setText(t->format.pattern);
        hideZero->setChecked(t->hideZero);
        wordWrap->setChecked(t->wordWrap);
        canGrow->setChecked(t->canGrow);
        canShrink->setChecked(t->canShrink);
    }
    // When line is null here, rect is the non-null one.
    if (line || rect)
        setMm(penWidth, line ? line->pen.width : rect->pen.width);
    if (image) {
        imageFile->setText(image->file);
        imageField->setText(image->field);
    }
    // Each row is found through the widget that fills it: the rowOf container, as a member's
    // parent, or the member itself when it stands alone. Every row in this list applies only to
    // text objects.
    for (QWidget* w :
         {text->parentWidget(), fontFamily->parentWidget(), bold->parentWidget(),
          static_cast<QWidget*>(hAlign), static_cast<QWidget*>(vAlign), borderLeft->parentWidget(),
          static_cast<QWidget*>(borderWidth), formatKind->parentWidget(), hideZero->parentWidget(),
          canGrow->parentWidget()})
        m_objectForm->setRowVisible(w, t != nullptr);
    m_objectForm->setRowVisible(penWidth, line || rect);
    m_objectForm->setRowVisible(imageFile, image != nullptr);
    m_objectForm->setRowVisible(imageField, image != nullptr);
    m_filling = false;
    m_stack->setCurrentIndex(1);
}

void DesignerProperties::showBand(const Band& band, const QStringList& dataSets)
{
    m_object.reset();
    m_band = band;
    m_filling = true;
    // Shows bandCaption's part before the full-width colon, which is the kind caption, followed by
    // bandKindName in full-width brackets.
    bandKind->setText(bandCaption(band).section(QStringLiteral("："), 0, 0) + QStringLiteral("（") +
                      bandKindName(band.kind) + QStringLiteral("）"));
    bandName->setText(band.name);
    setMm(bandHeight, band.height);
    bandCanGrow->setChecked(band.canGrow);
    bandCanShrink->setChecked(band.canShrink);
    keepWithPrevious->setChecked(band.keepWithPrevious);
    startNewPage->setChecked(band.startNewPage);
    bandVisibleIf->setText(band.visibleIf);
    printOn->setCurrentIndex(int(band.printOn));
    repeatOnEveryPage->setChecked(band.repeatOnEveryPage);
    dataSet->clear();
    dataSet->addItems(dataSets);
    // On an editable combo this also keeps a dataset name that is not in the list.
    dataSet->setCurrentText(band.dataSet);
    filter->setText(band.filter);
    newPagePerRow->setChecked(band.newPagePerRow);
    restartPageNumbers->setChecked(band.restartPageNumbers);
    minRowCount->setText(band.minRowCount);
    groupBy->setText(band.groupExpression);
    child->setText(band.child);

    // Only what the file allows on the band's kind.
    const BandKind k = band.kind;
    // These visibility rules mirror the switch in bandChanged. A visible field that the switch
    // doesn't write would drop its edits, and a hidden field that it writes would still be
    // overwritten.
    const bool pageBand = k == BandKind::PageHeader || k == BandKind::PageFooter;
    const bool header =
        k == BandKind::MasterHeader || k == BandKind::DetailHeader || k == BandKind::GroupHeader;
    const bool data = k == BandKind::MasterData || k == BandKind::DetailData;
    m_bandForm->setRowVisible(printOn, pageBand);
    m_bandForm->setRowVisible(repeatOnEveryPage, header);
    m_bandForm->setRowVisible(dataSet, data);
    m_bandForm->setRowVisible(filter, data);
    // newPagePerRow and restartPageNumbers share a row, so that row is found through their common
    // parent.
    m_bandForm->setRowVisible(newPagePerRow->parentWidget(), k == BandKind::MasterData);
    m_bandForm->setRowVisible(minRowCount, k == BandKind::DetailData);
    m_bandForm->setRowVisible(groupBy, k == BandKind::GroupHeader);
    m_filling = false;
    m_stack->setCurrentIndex(2);
}

// Starts from the stored copy, so fields the panel does not show carry over unchanged. Returns at
// once while filling, without a selection, or without a callback.
void DesignerProperties::objectChanged()
{
    if (m_filling || !m_object || !onObjectEdited)
        return;
    ReportObject o = *m_object;
    ObjectBase& b = objectBase(o);
    b.name = name->text().trimmed();
    b.left = units(left);
    b.top = units(top);
    b.width = units(width);
    b.height = units(height);
    b.visibleIf = visibleIf->text().trimmed();
    // Only the widgets of the object's own kind are read; the others may hold values from an
    // earlier selection.
    if (auto* t = std::get_if<TextObject>(&o)) {
        t->text = text->text();
        t->font.family = fontFamily->currentText().trimmed();
        // Back to tenths of a point: 10.5 becomes 105.
        t->font.size = qRound(fontSize->value() * 10);
        t->font.bold = bold->isChecked();
        t->font.italic = italic->isChecked();
        t->font.underline = underline->isChecked();
        t->hAlign = HAlign(hAlign->currentIndex());
        t->vAlign = VAlign(vAlign->currentIndex());
        const int w = units(borderWidth);
        // The width box shows the left border's; only a changed width touches the others.
        const bool widthChanged = w != std::get<TextObject>(*m_object).borders.left.pen.width;
        // Example: the left border is 10 wide and the others are 30. Unticking the top box keeps
        // the widths 10 and 30. Typing 0.20 mm sets all four sides to 20, each with the visibility
        // of its own box.
        const auto side = [&](Border border, bool on) {
            return widthChanged ? withWidth(border, on, w)
                                : withWidth(border, on, border.pen.width);
        };
        t->borders.left = side(t->borders.left, borderLeft->isChecked());
        t->borders.top = side(t->borders.top, borderTop->isChecked());
        t->borders.right = side(t->borders.right, borderRight->isChecked());
        t->borders.bottom = side(t->borders.bottom, borderBottom->isChecked());
        t->format.kind = DisplayFormat::Kind(formatKind->currentIndex());
        // The pattern is cleared when no format kind is chosen, so an old pattern does not stay in
        // the template.
        t->format.pattern =
            t->format.kind == DisplayFormat::Kind::None ? QString() : formatPattern->text();
        t->hideZero = hideZero->isChecked();
        t->wordWrap = wordWrap->isChecked();
        t->canGrow = canGrow->isChecked();
        t->canShrink = canShrink->isChecked();
    } else if (auto* l = std::get_if<LineObject>(&o)) {
        l->pen.width = units(penWidth);
    } else if (auto* r = std::get_if<RectObject>(&o)) {
        r->pen.width = units(penWidth);
    } else if (auto* i = std::get_if<ImageObject>(&o)) {
        i->file = imageFile->text().trimmed();
        i->field = imageField->text().trimmed();
    }
    // This comparison keeps an unchanged object from being sent again, for example when
    // editingFinished fires on focus loss without any edit.
    if (o != *m_object)
        onObjectEdited(o);
}

// Works like objectChanged: the stored band is copied, updated from the widgets and sent only when
// it differs.
void DesignerProperties::bandChanged()
{
    if (m_filling || !m_band || !onBandEdited)
        return;
    Band b = *m_band;
    b.name = bandName->text().trimmed();
    // Band height never goes below zero.
    b.height = qMax(0, units(bandHeight));
    b.canGrow = bandCanGrow->isChecked();
    b.canShrink = bandCanShrink->isChecked();
    b.keepWithPrevious = keepWithPrevious->isChecked();
    b.startNewPage = startNewPage->isChecked();
    b.visibleIf = bandVisibleIf->text().trimmed();
    b.child = child->text().trimmed();
    // Kind-specific fields are written only for the kinds whose rows showBand displays; every
    // other kind keeps the stored values. MasterData falls through to also take the dataset and
    // filter, and the minimum row count is taken only for DetailData.
    switch (b.kind) {
        case BandKind::PageHeader:
        case BandKind::PageFooter:
            b.printOn = PrintOn(printOn->currentIndex());
            break;
        case BandKind::MasterHeader:
        case BandKind::DetailHeader:
            b.repeatOnEveryPage = repeatOnEveryPage->isChecked();
            break;
        case BandKind::GroupHeader:
            b.repeatOnEveryPage = repeatOnEveryPage->isChecked();
            b.groupExpression = groupBy->text().trimmed();
            break;
        case BandKind::MasterData:
            b.newPagePerRow = newPagePerRow->isChecked();
            b.restartPageNumbers = restartPageNumbers->isChecked();
            [[fallthrough]];
        case BandKind::DetailData:
            b.dataSet = dataSet->currentText().trimmed();
            b.filter = filter->text().trimmed();
            if (b.kind == BandKind::DetailData)
                b.minRowCount = minRowCount->text().trimmed();
            break;
        default:
            break;
    }
    if (b != *m_band)
        onBandEdited(b);
}

}  // namespace zn::report
