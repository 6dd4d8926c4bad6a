#pragma once

#include <memory>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QList>
#include <vector>

#include "platform/report/reporttemplate.h"

// The designer's drawing surface: the page of a template in millimetres (one scene unit is
// 1 mm), its bands as strips under a caption, and their objects, which the user selects, moves
// and resizes. The scene never changes the template itself: it reports what the mouse did and
// the designer turns that into an undoable edit, after which the scene is built again.
namespace zn::report {

class TextMeasurer;

// An object by its band and its place in that band.
struct ObjectRef {
    int band = -1;
    int object = -1;
    friend bool operator==(const ObjectRef&, const ObjectRef&) = default;
    friend bool operator<(const ObjectRef& a, const ObjectRef& b)
    {
        return a.band != b.band ? a.band < b.band : a.object < b.object;
    }
};

// An object's box in hundredths of a millimetre from its band's top left; a line's width and
// height may be negative.
struct ObjectGeometry {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const ObjectGeometry&, const ObjectGeometry&) = default;
};

ObjectGeometry geometryOf(const ReportObject& o);
void setObjectGeometry(ReportObject& o, const ObjectGeometry& g);

// The height of the caption strip above each band, in millimetres.
inline constexpr qreal kBandCaptionMm = 5.0;

// "主数据：MasterData1（主表）"
QString bandCaption(const Band& band);

class DesignerObjectItem;

class DesignerScene : public QGraphicsScene {
    Q_OBJECT
public:
    static constexpr const char* kFieldMimeType = "application/x-zelmor-report-field";

    explicit DesignerScene(QObject* parent = nullptr);
    ~DesignerScene() override;

    // Builds every item again from the template; the selection is cleared.
    void setReport(const ReportTemplate& report);

    // The grid moves and sizes snap to, in 0.01 mm (0: none).
    int snapStep() const { return m_snap; }
    void setSnapStep(int units) { m_snap = qMax(0, units); }
    int snapped(int units) const;

    // A band's printable strip in scene millimetres; empty for a band that is not there.
    QRectF bandArea(int band) const;
    // The band whose strip or caption holds the point; -1 for none.
    int bandAt(QPointF mm) const;

    QList<ObjectRef> selectedObjects() const;  // in template order
    void selectObjects(const QList<ObjectRef>& refs);
    int selectedBand() const;  // -1 unless a band caption is selected
    void selectBand(int band);
    DesignerObjectItem* itemOf(ObjectRef ref) const;

    TextMeasurer& measurer() { return *m_measurer; }

    // Called by an item when a drag or resize ends; announces the boxes that changed.
    void finishInteraction();

signals:
    // The boxes the mouse gave objects, announced once the mouse is released.
    void geometryEdited(const QList<ObjectRef>& refs, const QList<ObjectGeometry>& boxes);
    // A field of the dataset tree dropped on a band, at the point in band 0.01 mm.
    void fieldDropped(int band, const QString& dataSet, const QString& field, QPoint at);

protected:
    void dragEnterEvent(QGraphicsSceneDragDropEvent* event) override;
    void dragMoveEvent(QGraphicsSceneDragDropEvent* event) override;
    void dropEvent(QGraphicsSceneDragDropEvent* event) override;

private:
    struct BandPlace {
        QRectF caption;
        QRectF area;
    };
    std::vector<BandPlace> m_bands;
    std::vector<DesignerObjectItem*> m_objects;
    int m_snap = 100;
    std::unique_ptr<TextMeasurer> m_measurer;
};

// An object of the template as the output would draw it, with eight handles while selected.
class DesignerObjectItem : public QGraphicsItem {
public:
    DesignerObjectItem(DesignerScene* scene, ObjectRef ref, const ReportObject& object,
                       QPointF bandOrigin);

    ObjectRef ref() const { return m_ref; }
    const ObjectGeometry& modelGeometry() const { return m_model; }
    const ObjectGeometry& liveGeometry() const { return m_live; }

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // The handle under a point in item coordinates: 0..7 clockwise from the top left, -1 none.
    int handleAt(QPointF p) const;

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;

private:
    QRectF localBox() const;
    void placeAt(const ObjectGeometry& g);
    void paintObject(QPainter* painter) const;

    DesignerScene* m_scene;
    ObjectRef m_ref;
    ReportObject m_object;
    QPointF m_origin;  // the band's top left, mm
    ObjectGeometry m_model;
    ObjectGeometry m_live;
    int m_handle = -1;  // being dragged
    QPointF m_pressScene;
    ObjectGeometry m_pressGeometry;
    bool m_placing = false;
};

// The view: zoom in percent of the real size, rubber-band selection, arrow keys.
class DesignerView : public QGraphicsView {
    Q_OBJECT
public:
    explicit DesignerView(DesignerScene* scene, QWidget* parent = nullptr);
    int zoom() const { return m_zoom; }
    void setZoom(int percent);

signals:
    // An arrow key: move the selection by (dx, dy) steps, or with Shift resize it.
    void nudge(int dx, int dy, bool resize);
    void deletePressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_zoom = 100;
};

}  // namespace zn::report
