#pragma once

#include <optional>
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <variant>
#include <vector>

#include "platform/dataset/decimal.h"

// A laid-out report: pages of primitives that every output draws or writes as they stand.
// Lengths are hundredths of a millimetre (int); a QRect here is (left, top, width, height) in
// those units, and only x(), y(), width() and height() are meaningful.
namespace zn::report {

// A visitor made of lambdas, for std::visit over a Primitive.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// One stroke: a border side, a line or a rectangle's outline. Width 0 draws nothing.
struct StrokeSpec {
    int width = 0;
    QColor color = QColor(0, 0, 0);
    Qt::PenStyle style = Qt::SolidLine;

    bool isVisible() const { return width > 0 && style != Qt::NoPen && color.alpha() > 0; }
    friend bool operator==(const StrokeSpec&, const StrokeSpec&) = default;
};

struct FontSpec {
    QString family = QStringLiteral("宋体");  // as the template names it; ResolveFont maps it
    qreal pointSize = 9;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

struct TextBox {
    QRect rect;
    QStringList lines;  // already broken by the layout; drawn one under the other
    FontSpec font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap = true;
    int padding = 0;  // between the box's edges and its text
    QColor color = QColor(0, 0, 0);
    QColor fill;  // invalid: transparent
    StrokeSpec left, top, right, bottom;
    // The exact value behind a number the lines display, so spreadsheets get a number, and the
    // spreadsheet pattern of its display ("#,##0.00"); empty: General.
    std::optional<zn::data::Decimal> number;
    QString numberFormat;

    QString text() const { return lines.join(u'\n'); }
};

struct LineItem {
    QPoint from;
    QPoint to;
    StrokeSpec pen;
};

struct RectItem {
    QRect rect;
    StrokeSpec pen;
    QColor fill;  // invalid: transparent
};

struct ImageItem {
    QRect rect;
    QImage image;
    bool keepAspect = true;  // scaled to fit and centred; otherwise stretched over the rect
};

using Primitive = std::variant<TextBox, LineItem, RectItem, ImageItem>;

struct Page {
    int width = 21000;
    int height = 29700;
    std::vector<Primitive> items;  // painted in this order
};

struct Document {
    QString title;  // PDF metadata, HTML title, sheet name
    std::vector<Page> pages;
};

// The bounding rectangle of a primitive (a line's, normalized).
QRect primitiveBounds(const Primitive& p);

// One line per primitive, "page kind left top width height text", so that a layout change shows
// as a readable diff. The page counts from 1; a line gives its start and signed run; the text
// (omitted when empty) has its breaks as "\n" and backslashes doubled; an image gives its
// pixel size as text.
QString DumpDocument(const Document& document);

}  // namespace zn::report
