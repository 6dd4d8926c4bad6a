/*
 * Draws a report template as an editable page in a graphics scene measured in millimetres, while
 * the model counts hundredths of a millimetre. setReport stacks the bands from the top margin,
 * each as a caption strip plus an area. It then adds a page item, one band item per band and one
 * object item per object. Each object item keeps its model geometry and a live geometry that
 * changes during a move or a handle resize. On release, finishInteraction emits geometryEdited for
 * every item whose live geometry differs; the scene does not change its items' model geometry
 * itself. Field drops and the view's arrow keys and Delete come out as signals.
 */
#include "platform/report/designerscene.h"

#include <algorithm>
#include <cmath>
#include <QCursor>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include "platform/report/painter.h"
#include "platform/report/primitivestyle.h"
#include "platform/report/textmeasurer.h"

namespace zn::report {

namespace {

// Side of a resize handle's hit square in millimetres. paint draws the handles at half this size.
constexpr qreal kHandleMm = 1.5;
// Data key on band items that holds the band index. Object items never set it, so bandOf gives -1
// for them.
constexpr int kBandCaptionKey = 0;

QString kindCaption(BandKind kind)
{
    switch (kind) {
        case BandKind::ReportTitle:
            return QStringLiteral("报表标题");
        case BandKind::ReportSummary:
            return QStringLiteral("报表合计");
        case BandKind::PageHeader:
            return QStringLiteral("页眉");
        case BandKind::PageFooter:
            return QStringLiteral("页脚");
        case BandKind::MasterHeader:
            return QStringLiteral("主数据头");
        case BandKind::MasterData:
            return QStringLiteral("主数据");
        case BandKind::MasterFooter:
            return QStringLiteral("主数据脚");
        case BandKind::DetailHeader:
            return QStringLiteral("明细头");
        case BandKind::DetailData:
            return QStringLiteral("明细数据");
        case BandKind::DetailFooter:
            return QStringLiteral("明细脚");
        case BandKind::GroupHeader:
            return QStringLiteral("分组头");
        case BandKind::GroupFooter:
            return QStringLiteral("分组脚");
        case BandKind::Child:
            return QStringLiteral("子区域");
    }
    // Reached only for a value outside the listed enumerators.
    return {};
}

QColor captionColour(BandKind kind)
{
    switch (kind) {
        case BandKind::MasterData:
        case BandKind::DetailData:
            return QColor(0xd6, 0xe6, 0xf5);
        case BandKind::PageHeader:
        case BandKind::PageFooter:
            return QColor(0xe8, 0xe8, 0xe8);
        default:
            return QColor(0xf2, 0xe6, 0xc9);
    }
}

// The sheet with its margins, under everything else.
class PageItem : public QGraphicsItem {
public:
    PageItem(QRectF sheet, QRectF printable) : m_sheet(sheet), m_printable(printable)
    {
        // Lowest z value, so bands and objects paint over the sheet.
        setZValue(-100);
    }
    // One millimetre of slack so the outline is not clipped.
    QRectF boundingRect() const override { return m_sheet.adjusted(-1, -1, 1, 1); }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        painter->fillRect(m_sheet, Qt::white);
        // A pen of width 0 is cosmetic: one device pixel wide at any zoom.
        painter->setPen(QPen(QColor(0x80, 0x80, 0x80), 0));
        painter->drawRect(m_sheet);
        painter->setPen(QPen(QColor(0xb0, 0xb0, 0xb0), 0, Qt::DashLine));
        painter->drawRect(m_printable);
    }

private:
    QRectF m_sheet;
    QRectF m_printable;
};

// A band: its caption strip (which alone takes clicks, so that a drag over the band's empty
// area draws a selection rectangle) and its area.
class BandItem : public QGraphicsItem {
public:
    BandItem(int band, const Band& b, QRectF caption, QRectF area)
        : m_caption(caption), m_area(area), m_text(bandCaption(b)), m_colour(captionColour(b.kind))
    {
        setData(kBandCaptionKey, band);
        setFlag(ItemIsSelectable);
        setZValue(-50);
    }
    // Covers both rectangles even though only the caption takes hits, because paint also outlines
    // the area.
    QRectF boundingRect() const override { return m_caption.united(m_area).adjusted(-1, -1, 1, 1); }
    QPainterPath shape() const override
    {
        QPainterPath p;
        p.addRect(m_caption);
        return p;
    }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        painter->fillRect(m_caption, isSelected() ? m_colour.darker(125) : m_colour);
        painter->setPen(QPen(QColor(0x90, 0x90, 0x90), 0, Qt::DotLine));
        painter->drawRect(m_area);
        painter->setPen(QColor(0x30, 0x30, 0x30));
        QFont f = painter->font();
        f.setPointSizeF(8);
        painter->save();
        // Captions are in millimetres like everything else; draw them at a readable size.
        const qreal k = 0.25;
        // After scaling by 0.25, one painter unit is 0.25 mm, so the 12-pixel font is about 3 mm
        // tall. Dividing the caption rectangle by k converts it to these units, and the 4-unit
        // inset is 1 mm on each side.
        painter->scale(k, k);
        f.setPixelSize(12);
        painter->setFont(f);
        const QRectF r(m_caption.left() / k + 4, m_caption.top() / k, m_caption.width() / k - 8,
                       m_caption.height() / k);
        painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter, m_text);
        painter->restore();
    }

private:
    QRectF m_caption;
    QRectF m_area;
    QString m_text;
    QColor m_colour;
};

// Gives -1 for items without a band index, such as the page and the objects.
int bandOf(const QGraphicsItem* item)
{
    const QVariant v = item->data(kBandCaptionKey);
    return v.isValid() ? v.toInt() : -1;
}

}  // namespace

ObjectGeometry geometryOf(const ReportObject& o)
{
    const ObjectBase& b = objectBase(o);
    return {b.left, b.top, b.width, b.height};
}

void setObjectGeometry(ReportObject& o, const ObjectGeometry& g)
{
    ObjectBase& b = objectBase(o);
    b.left = g.left;
    b.top = g.top;
    b.width = g.width;
    b.height = g.height;
}

// Joins the kind caption, a full-width colon and the band name, then the dataset in full-width
// brackets when one is set. showBand splits this text on the colon.
QString bandCaption(const Band& band)
{
    QString text = kindCaption(band.kind) + QStringLiteral("：") + band.name;
    if (!band.dataSet.isEmpty())
        text += QStringLiteral("（") + band.dataSet + QStringLiteral("）");
    return text;
}

// ---------------------------------------------------------------- DesignerScene

DesignerScene::DesignerScene(QObject* parent)
    : QGraphicsScene(parent), m_measurer(std::make_unique<TextMeasurer>())
{
    setBackgroundBrush(QColor(0xa0, 0xa0, 0xa0));
}

DesignerScene::~DesignerScene()
{
    // Deleting selected items announces a selection change; nobody may hear it from here on.
    blockSignals(true);
    // The list of raw item pointers is emptied before clear deletes the items, so it never holds
    // deleted items.
    m_objects.clear();
    clear();
}

// Rounds to the nearest multiple of the snap step; a step of zero or less turns snapping off.
// Example: with a step of 250, 1130 / 250 = 4.52 rounds to 5, giving 1250; -130 gives -0.52, which
// rounds to -1 and gives -250.
int DesignerScene::snapped(int units) const
{
    if (m_snap <= 0)
        return units;
    return int(std::lround(double(units) / m_snap)) * m_snap;
}

// Rebuilds every item, so earlier item pointers, ObjectRefs and the selection no longer apply.
// ObjectRefs index report.bands and each band's objects directly.
void DesignerScene::setReport(const ReportTemplate& report)
{
    m_objects.clear();
    m_bands.clear();
    clear();
    const PageSetup& page = report.page;
    // Model values in hundredths of a millimetre are divided by 100 to get scene millimetres.
    const qreal left = page.margins.left / 100.0;
    // Bands span the printable width but are at least 10 mm wide, so oversized margins still leave
    // a usable strip.
    const qreal width =
        qMax(10.0, (page.sheetWidth() - page.margins.left - page.margins.right) / 100.0);
    // Example: with a 1000-unit top margin, the first caption starts at 10 mm. Its area starts
    // kBandCaptionMm lower and is b.height / 100 mm tall, with negative heights counted as zero.
    qreal y = page.margins.top / 100.0;
    for (const Band& b : report.bands) {
        BandPlace place;
        place.caption = QRectF(left, y, width, kBandCaptionMm);
        y += kBandCaptionMm;
        place.area = QRectF(left, y, width, qMax(0, b.height) / 100.0);
        y += place.area.height();
        m_bands.push_back(place);
    }
    // The sheet grows past the paper height when the bands don't fit, so every band stays on the
    // page item; the printable frame grows with it.
    const qreal sheetHeight = qMax(page.sheetHeight() / 100.0, y + page.margins.bottom / 100.0);
    const QRectF sheet(0, 0, page.sheetWidth() / 100.0, sheetHeight);
    addItem(new PageItem(sheet,
                         QRectF(left, page.margins.top / 100.0, width,
                                sheetHeight - (page.margins.top + page.margins.bottom) / 100.0)));
    for (size_t i = 0; i < report.bands.size(); ++i) {
        const Band& b = report.bands[i];
        // Band and object items are created in template order with the same indexes as m_bands, so
        // an ObjectRef maps straight back into the template.
        addItem(new BandItem(int(i), b, m_bands[i].caption, m_bands[i].area));
        for (size_t j = 0; j < b.objects.size(); ++j) {
            // Items are positioned from the band area's top-left corner, so an object's model left
            // and top are relative to its band.
            auto* item = new DesignerObjectItem(this, ObjectRef{int(i), int(j)}, b.objects[j],
                                                m_bands[i].area.topLeft());
            addItem(item);
            m_objects.push_back(item);
        }
    }
    // Leaves 10 mm of grey surround around the sheet.
    setSceneRect(sheet.adjusted(-10, -10, 10, 10));
}

QRectF DesignerScene::bandArea(int band) const
{
    // Returns an empty rectangle for an index out of range.
    return band >= 0 && size_t(band) < m_bands.size() ? m_bands[size_t(band)].area : QRectF();
}

// Tests the caption and the area together, and the first match wins. Stacked bands share edges, so
// a point on a boundary goes to the earlier band.
int DesignerScene::bandAt(QPointF mm) const
{
    for (size_t i = 0; i < m_bands.size(); ++i) {
        const QRectF whole = m_bands[i].caption.united(m_bands[i].area);
        if (whole.contains(mm))
            return int(i);
    }
    return -1;
}

QList<ObjectRef> DesignerScene::selectedObjects() const
{
    QList<ObjectRef> refs;
    for (const DesignerObjectItem* item : m_objects)
        if (item->isSelected())
            refs.append(item->ref());
    return refs;
}

void DesignerScene::selectObjects(const QList<ObjectRef>& refs)
{
    // Signals stay blocked while items are selected and deselected, so exactly one
    // selectionChanged goes out afterwards.
    const QSignalBlocker quiet(this);
    clearSelection();
    for (DesignerObjectItem* item : m_objects)
        item->setSelected(refs.contains(item->ref()));
    blockSignals(false);
    emit selectionChanged();
}

int DesignerScene::selectedBand() const
{
    // Returns the first selected band item found. Object items are skipped because bandOf gives
    // them -1, so a band can be found even when objects are selected too.
    for (QGraphicsItem* item : selectedItems()) {
        const int band = bandOf(item);
        if (band >= 0)
            return band;
    }
    return -1;
}

void DesignerScene::selectBand(int band)
{
    const QSignalBlocker quiet(this);
    clearSelection();
    // Walks every scene item and matches by the stored index; a negative band leaves nothing
    // selected.
    for (QGraphicsItem* item : items())
        if (bandOf(item) == band && band >= 0)
            item->setSelected(true);
    blockSignals(false);
    emit selectionChanged();
}

DesignerObjectItem* DesignerScene::itemOf(ObjectRef ref) const
{
    for (DesignerObjectItem* item : m_objects)
        if (item->ref() == ref)
            return item;
    return nullptr;
}

void DesignerScene::finishInteraction()
{
    // refs and boxes are parallel lists in the same order.
    QList<ObjectRef> refs;
    QList<ObjectGeometry> boxes;
    // Every object is compared, not just the one under the mouse, because a drag moves all
    // selected items. One signal carries them all, and nothing is emitted when nothing changed,
    // for example after a plain click.
    for (const DesignerObjectItem* item : m_objects) {
        if (item->liveGeometry() != item->modelGeometry()) {
            refs.append(item->ref());
            boxes.append(item->liveGeometry());
        }
    }
    if (!refs.isEmpty())
        emit geometryEdited(refs, boxes);
}

void DesignerScene::dragEnterEvent(QGraphicsSceneDragDropEvent* event)
{
    // Entry is accepted for the field type alone; whether the point lies over a band is checked on
    // every move.
    event->setAccepted(event->mimeData()->hasFormat(QString::fromLatin1(kFieldMimeType)));
}

void DesignerScene::dragMoveEvent(QGraphicsSceneDragDropEvent* event)
{
    // Refusing the move outside the bands shows a no-drop cursor over the margins and the grey
    // surround.
    const bool ok = event->mimeData()->hasFormat(QString::fromLatin1(kFieldMimeType)) &&
                    bandAt(event->scenePos()) >= 0;
    event->setAccepted(ok);
    if (ok)
        event->acceptProposedAction();
}

void DesignerScene::dropEvent(QGraphicsSceneDragDropEvent* event)
{
    const int band = bandAt(event->scenePos());
    const QByteArray data = event->mimeData()->data(QString::fromLatin1(kFieldMimeType));
    const QStringList parts = QString::fromUtf8(data).split(u'\n');
    // Anything but a non-empty field name after exactly one newline is ignored.
    if (band < 0 || parts.size() != 2 || parts[1].isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Position within the band's area. Points over the caption strip give negative values, which
    // are clamped to zero before being converted and snapped. Example: 3.456 mm with a step of 100
    // becomes 346 units, then 300.
    const QPointF inBand = event->scenePos() - bandArea(band).topLeft();
    const QPoint at(snapped(qRound(qMax(0.0, inBand.x()) * 100)),
                    snapped(qRound(qMax(0.0, inBand.y()) * 100)));
    emit fieldDropped(band, parts[0], parts[1], at);
}

// ---------------------------------------------------------------- DesignerObjectItem

DesignerObjectItem::DesignerObjectItem(DesignerScene* scene, ObjectRef ref,
                                       const ReportObject& object, QPointF bandOrigin)
    : m_scene(scene),
      m_ref(ref),
      m_object(object),
      m_origin(bandOrigin),
      m_model(geometryOf(object)),
      m_live(m_model)
{
    // ItemSendsGeometryChanges is what delivers ItemPositionChange to itemChange, where moves are
    // snapped.
    setFlags(ItemIsSelectable | ItemIsMovable | ItemSendsGeometryChanges);
    setAcceptHoverEvents(true);
    placeAt(m_model);
}

// prepareGeometryChange comes before m_live changes, because the bounding rectangle is derived
// from it. m_placing tells itemChange that this position comes from the model or a resize and must
// not be snapped again.
void DesignerObjectItem::placeAt(const ObjectGeometry& g)
{
    prepareGeometryChange();
    m_live = g;
    m_placing = true;
    setPos(m_origin + QPointF(g.left / 100.0, g.top / 100.0));
    m_placing = false;
}

QRectF DesignerObjectItem::localBox() const
{
    // Normalized so that a line with a negative size still gets a positive box: width -500 and
    // height 200 give x from -5 to 0 mm.
    return QRectF(0, 0, m_live.width / 100.0, m_live.height / 100.0).normalized();
}

QRectF DesignerObjectItem::boundingRect() const
{
    return localBox().adjusted(-kHandleMm, -kHandleMm, kHandleMm, kHandleMm);
}

QPainterPath DesignerObjectItem::shape() const
{
    QPainterPath p;
    // Thin lines are hard to hit; give them a millimetre either side.
    p.addRect(localBox().adjusted(-1, -1, 1, 1));
    // A selected item also includes its handles in its shape, so a press on a handle reaches this
    // item.
    if (isSelected())
        p.addRect(boundingRect());
    return p;
}

// Returns the handle index, 0 to 7 clockwise from the top left, or -1 when the item is not
// selected or no handle is hit. Handle centres use the raw width and height, so a line's handles
// sit on its real ends even when its size is negative.
int DesignerObjectItem::handleAt(QPointF p) const
{
    if (!isSelected())
        return -1;
    const qreal w = m_live.width / 100.0, h = m_live.height / 100.0;
    const QPointF centres[8] = {{0, 0}, {w / 2, 0}, {w, 0}, {w, h / 2},
                                {w, h}, {w / 2, h}, {0, h}, {0, h / 2}};
    for (int i = 0; i < 8; ++i) {
        const QRectF r(centres[i] - QPointF(kHandleMm / 2, kHandleMm / 2),
                       QSizeF(kHandleMm, kHandleMm));
        if (r.contains(p))
            return i;
    }
    return -1;
}

void DesignerObjectItem::paintObject(QPainter* painter) const
{
    // Builds a page with this one item and paints it with PaintPage, so text breaking, borders and
    // fills follow the same drawing code.
    Page page;
    const QRect box(0, 0, m_live.width, m_live.height);
    std::visit(Overloaded{
                   [&](const TextObject& t) {
                       TextBox b;
                       b.rect = box.normalized();
                       b.font = fontSpecOf(t.font);
                       b.alignment = alignmentOf(t.hAlign, t.vAlign);
                       b.wordWrap = t.wordWrap;
                       b.padding = t.padding;
                       b.color = t.color;
                       b.fill = t.fill;
                       b.left = strokeOf(t.borders.left);
                       b.top = strokeOf(t.borders.top);
                       b.right = strokeOf(t.borders.right);
                       b.bottom = strokeOf(t.borders.bottom);
                       // Lines are broken to the box width minus the padding on both sides, never
                       // below zero.
                       b.lines = m_scene->measurer().breakLines(
                           t.text, b.font, qMax(0, b.rect.width() - 2 * t.padding), t.wordWrap);
                       page.items.push_back(b);
                   },
                   [&](const LineObject& l) {
                       // The line runs from the origin to the far corner, keeping the signs of
                       // width and height, so its direction is preserved.
                       page.items.push_back(LineItem{
                           QPoint(0, 0), QPoint(box.width(), box.height()), strokeOf(l.pen)});
                   },
                   [&](const RectObject& r) {
                       page.items.push_back(RectItem{box.normalized(), strokeOf(r.pen), r.fill});
                   },
                   [&](const ImageObject&) {},
               },
               m_object);
    const QPaintDevice* device = painter->device();
    // Falls back to 96 dpi when the painter has no device.
    const qreal dpiX = device ? device->logicalDpiX() : 96;
    const qreal dpiY = device ? device->logicalDpiY() : 96;
    painter->save();
    // The output's painter works in device pixels of the device's resolution; bring that back
    // to the scene's millimetres.
    painter->scale(25.4 / dpiX, 25.4 / dpiY);
    PaintPage(*painter, page);
    painter->restore();
}

void DesignerObjectItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QRectF box = localBox();
    const bool image = std::holds_alternative<ImageObject>(m_object);
    const auto* text = std::get_if<TextObject>(&m_object);
    // An image shows as a dashed box with a cross and its file name, or its field when no file is
    // set, at the same 0.25 scale as band captions.
    if (image) {
        const auto& i = std::get<ImageObject>(m_object);
        painter->setPen(QPen(QColor(0x60, 0x60, 0x60), 0, Qt::DashLine));
        painter->drawRect(box);
        painter->drawLine(box.topLeft(), box.bottomRight());
        painter->drawLine(box.topRight(), box.bottomLeft());
        painter->save();
        const qreal k = 0.25;
        painter->scale(k, k);
        QFont f = painter->font();
        f.setPixelSize(12);
        painter->setFont(f);
        painter->drawText(QRectF(box.topLeft() / k, box.size() / k), Qt::AlignCenter,
                          i.file.isEmpty() ? i.field : i.file);
        painter->restore();
    } else {
        paintObject(painter);
    }
    // A text without borders would be invisible while empty or on white; show its box.
    if (text && !text->borders.left.visible && !text->borders.top.visible &&
        !text->borders.right.visible && !text->borders.bottom.visible) {
        painter->setPen(QPen(QColor(0xc0, 0xc0, 0xc0), 0, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(box);
    }
    // The selection outline and handles are drawn last, over the content.
    if (!isSelected())
        return;
    painter->setPen(QPen(QColor(0x20, 0x60, 0xd0), 0, Qt::DashLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(box);
    const qreal w = m_live.width / 100.0, h = m_live.height / 100.0;
    const QPointF centres[8] = {{0, 0}, {w / 2, 0}, {w, 0}, {w, h / 2},
                                {w, h}, {w / 2, h}, {0, h}, {0, h / 2}};
    painter->setPen(QPen(Qt::black, 0));
    painter->setBrush(QColor(0x20, 0x60, 0xd0));
    for (const QPointF& c : centres)
        painter->drawRect(QRectF(c - QPointF(kHandleMm / 4, kHandleMm / 4),
                                 QSizeF(kHandleMm / 2, kHandleMm / 2)));
}

QVariant DesignerObjectItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (change == ItemSelectedHasChanged) {
        prepareGeometryChange();  // the shape takes in the handles
    } else if (change == ItemPositionChange && !m_placing && m_handle < 0) {
        // Snap the distance moved, so that several objects keep their places to each other.
        const QPointF p = value.toPointF() - m_origin;
        // Example: with a step of 100 and a model left of 1000, a drag to 12.34 mm gives 1234.
        // snapped(234) is 200, so the live left is 1200. Each selected item gets the same raw
        // offset, so all of them snap by the same amount.
        const int dx = m_scene->snapped(qRound(p.x() * 100) - m_model.left);
        const int dy = m_scene->snapped(qRound(p.y() * 100) - m_model.top);
        m_live.left = m_model.left + dx;
        m_live.top = m_model.top + dy;
        // Returning the adjusted point makes Qt place the item on the snapped spot instead of
        // under the cursor.
        return m_origin + QPointF(m_live.left / 100.0, m_live.top / 100.0);
    }
    return QGraphicsItem::itemChange(change, value);
}

void DesignerObjectItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Only a left press on a handle of a selected item starts a resize. Any other press goes to
    // the default handling, which selects the item and starts a move.
    m_handle = event->button() == Qt::LeftButton ? handleAt(event->pos()) : -1;
    if (m_handle >= 0) {
        // The press point and geometry are saved so that each move applies the whole offset since
        // the press, instead of adding up snapped steps.
        m_pressScene = event->scenePos();
        m_pressGeometry = m_live;
        event->accept();
        return;
    }
    QGraphicsItem::mousePressEvent(event);
}

void DesignerObjectItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (m_handle < 0) {
        QGraphicsItem::mouseMoveEvent(event);
        return;
    }
    const QPointF d = event->scenePos() - m_pressScene;
    const int dx = m_scene->snapped(qRound(d.x() * 100));
    const int dy = m_scene->snapped(qRound(d.y() * 100));
    // Example: dragging handle 0 (top left) by (+200, +100) adds 200 to left and takes 200 off
    // width, and adds 100 to top and takes 100 off height. The opposite corner stays where it is.
    ObjectGeometry g = m_pressGeometry;
    // Handles 0..7 clockwise from the top left: which edges each one moves.
    static constexpr int kX[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
    static constexpr int kY[8] = {-1, -1, -1, 0, 1, 1, 1, 0};
    if (kX[m_handle] < 0) {
        g.left += dx;
        g.width -= dx;
    } else if (kX[m_handle] > 0) {
        g.width += dx;
    }
    if (kY[m_handle] < 0) {
        g.top += dy;
        g.height -= dy;
    } else if (kY[m_handle] > 0) {
        g.height += dy;
    }
    // A box dragged past its opposite edge is flipped so that its size stays non-negative: a width
    // of 300 dragged by -500 on the right gives -200, so left moves back 200 and width becomes
    // 200. Lines keep negative sizes because their direction matters.
    if (!std::holds_alternative<LineObject>(m_object)) {
        if (g.width < 0) {
            g.left += g.width;
            g.width = -g.width;
        }
        if (g.height < 0) {
            g.top += g.height;
            g.height = -g.height;
        }
    }
    // placeAt sets m_placing, so itemChange neither snaps nor overrides the left and top just
    // computed.
    placeAt(g);
    update();
}

void DesignerObjectItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (m_handle >= 0)
        event->accept();
    else
        QGraphicsItem::mouseReleaseEvent(event);
    // The handle is cleared before the scene is told, and finishInteraction reports every live
    // geometry that differs, whether it came from a move or a resize.
    m_handle = -1;
    m_scene->finishInteraction();
}

void DesignerObjectItem::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    // One cursor per handle index, with opposite handles sharing a shape; away from the handles
    // the cursor shows a move.
    static const Qt::CursorShape kShapes[8] = {
        Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor,
        Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor};
    const int h = handleAt(event->pos());
    setCursor(h >= 0 ? kShapes[h] : Qt::SizeAllCursor);
}

// ---------------------------------------------------------------- DesignerView

DesignerView::DesignerView(DesignerScene* scene, QWidget* parent) : QGraphicsView(scene, parent)
{
    // A drag over empty scene space, band areas included, draws a rubber band, because only band
    // captions take clicks.
    setDragMode(RubberBandDrag);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    setAcceptDrops(true);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setZoom(100);
}

void DesignerView::setZoom(int percent)
{
    m_zoom = std::clamp(percent, 10, 500);
    // Maps scene millimetres to screen pixels: at 96 dpi and 100 %, k is 96 / 25.4, about 3.78
    // pixels per millimetre. Zoom is clamped to between 10 and 500 percent.
    const qreal k = logicalDpiX() / 25.4 * m_zoom / 100.0;
    setTransform(QTransform::fromScale(k, k));
}

void DesignerView::keyPressEvent(QKeyEvent* event)
{
    // Shift turns a nudge into a resize. The signal carries only a direction, and the receiver
    // decides the step.
    const bool resize = event->modifiers() & Qt::ShiftModifier;
    switch (event->key()) {
        case Qt::Key_Left:
            emit nudge(-1, 0, resize);
            return;
        case Qt::Key_Right:
            emit nudge(1, 0, resize);
            return;
        case Qt::Key_Up:
            emit nudge(0, -1, resize);
            return;
        case Qt::Key_Down:
            emit nudge(0, 1, resize);
            return;
        case Qt::Key_Delete:
            emit deletePressed();
            return;
        default:
            break;
    }
    // Any other key gets the view's default handling.
    QGraphicsView::keyPressEvent(event);
}

}  // namespace zn::report
