/*
 * Turns a laid-out Document into one self-contained HTML page and writes it to disk.
 * DocumentToHtml writes a fixed stylesheet, then one div per page sized in mm. Text boxes,
 * rectangles and images become absolutely positioned elements whose layout units are converted to
 * mm by dividing by 100. Lines are gathered per page into an SVG drawn over the sheet, whose
 * viewBox uses the layout units directly, so line coordinates need no conversion. ExportHtml
 * writes those bytes through QSaveFile and reports a failed open or commit as text.
 */
#include "platform/report/htmlexport.h"

#include <QBuffer>
#include <QSaveFile>

#include "platform/report/fontalias.h"

namespace zn::report {

namespace {

// Converts layout units to a CSS length with two decimals: 1234 gives "12.34mm", so one unit is a
// hundredth of a millimetre.
QString mm(int units)
{
    return QString::number(units / 100.0, 'f', 2) % u"mm";
}

// The trailing semicolon lets callers append further declarations straight after the position and
// size.
QString placed(const QRect& r)
{
    return QStringLiteral("left:") % mm(r.x()) % QStringLiteral(";top:") % mm(r.y()) %
           QStringLiteral(";width:") % mm(r.width()) % QStringLiteral(";height:") % mm(r.height()) %
           u';';
}

// CSS borders have no dash-dot pattern, so both dash-dot styles become dashed; every other style,
// including an invisible pen, maps to solid because callers check visibility first.
QString cssStyle(Qt::PenStyle style)
{
    switch (style) {
        case Qt::DashLine:
        case Qt::DashDotLine:
        case Qt::DashDotDotLine:
            return QStringLiteral("dashed");
        case Qt::DotLine:
            return QStringLiteral("dotted");
        default:
            return QStringLiteral("solid");
    }
}

// An invisible stroke yields an empty string, so concatenating all four sides simply leaves that
// side out.
QString border(const char* side, const StrokeSpec& s)
{
    if (!s.isVisible())
        return {};
    return QStringLiteral("border-") % QLatin1String(side) % u':' % mm(s.width) % u' ' %
           cssStyle(s.style) % u' ' % s.color.name() % u';';
}

// The dash pattern is in SVG user units, which are layout units, and scales with the pen width but
// never below 10 so thin pens still show gaps: width 5 gives w=10 and a DashLine of "40 20". Solid
// and other styles add no attribute.
QString dashArray(const StrokeSpec& s)
{
    const int w = qMax(s.width, 10);
    switch (s.style) {
        case Qt::DashLine:
            return QStringLiteral(" stroke-dasharray=\"%1 %2\"").arg(4 * w).arg(2 * w);
        case Qt::DotLine:
            return QStringLiteral(" stroke-dasharray=\"%1 %1\"").arg(w);
        case Qt::DashDotLine:
        case Qt::DashDotDotLine:
            return QStringLiteral(" stroke-dasharray=\"%1 %2 %3 %2\"").arg(4 * w).arg(w).arg(w);
        default:
            return {};
    }
}

// The family is listed twice, first as written in the template and then as ResolveFamily maps it,
// with sans-serif last, so the browser tries each in turn. Names are HTML-escaped because they sit
// inside a double-quoted style attribute.
QString fontCss(const FontSpec& f)
{
    QString css = QStringLiteral("font-family:'") % f.family.toHtmlEscaped() %
                  QStringLiteral("','") % ResolveFamily(f.family).toHtmlEscaped() %
                  QStringLiteral("',sans-serif;") % QStringLiteral("font-size:") %
                  QString::number(f.pointSize) % u"pt;";
    if (f.bold)
        css += QStringLiteral("font-weight:bold;");
    if (f.italic)
        css += QStringLiteral("font-style:italic;");
    if (f.underline)
        css += QStringLiteral("text-decoration:underline;");
    return css;
}

// The stylesheet makes .t a flex column, so vertical alignment is set with justify-content while
// horizontal alignment uses text-align. Each already broken line becomes its own span, and
// white-space:pre keeps its spaces.
QString textBox(const TextBox& t)
{
    QString css = placed(t.rect) % fontCss(t.font) % QStringLiteral("color:") % t.color.name() %
                  u';' % QStringLiteral("padding:") % mm(t.padding) % u';';
    // A fill that is invalid or fully transparent is left out, so the white page shows through.
    if (t.fill.isValid() && t.fill.alpha() > 0)
        css += QStringLiteral("background:") % t.fill.name() % u';';
    // Right is checked before centre; left alignment is the CSS default and needs nothing.
    if (t.alignment & Qt::AlignRight)
        css += QStringLiteral("text-align:right;");
    else if (t.alignment & Qt::AlignHCenter)
        css += QStringLiteral("text-align:center;");
    if (t.alignment & Qt::AlignBottom)
        css += QStringLiteral("justify-content:flex-end;");
    else if (t.alignment & Qt::AlignVCenter)
        css += QStringLiteral("justify-content:center;");
    css += border("left", t.left) % border("top", t.top) % border("right", t.right) %
           border("bottom", t.bottom);
    QString html = QStringLiteral("<div class=\"t\" style=\"") % css % QStringLiteral("\">");
    for (const QString& line : t.lines)
        html += QStringLiteral("<span>") % line.toHtmlEscaped() % QStringLiteral("</span>");
    return html % QStringLiteral("</div>\n");
}

QString rectBox(const RectItem& r)
{
    QString css = placed(r.rect);
    if (r.fill.isValid() && r.fill.alpha() > 0)
        css += QStringLiteral("background:") % r.fill.name() % u';';
    if (r.pen.isVisible())
        css += QStringLiteral("border:") % mm(r.pen.width) % u' ' % cssStyle(r.pen.style) % u' ' %
               r.pen.color.name() % u';';
    return QStringLiteral("<div class=\"r\" style=\"") % css % QStringLiteral("\"></div>\n");
}

// The image is embedded as a base64 PNG data URI, so the page needs no side files. keepAspect maps
// to object-fit:contain and otherwise to fill, which stretches. A null image produces no element.
QString imageBox(const ImageItem& i)
{
    if (i.image.isNull())
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    i.image.save(&buffer, "PNG");
    return QStringLiteral("<img style=\"") % placed(i.rect) %
           (i.keepAspect ? QStringLiteral("object-fit:contain;")
                         : QStringLiteral("object-fit:fill;")) %
           QStringLiteral("\" src=\"data:image/png;base64,") % QString::fromLatin1(png.toBase64()) %
           QStringLiteral("\" alt=\"\">\n");
}

// Coordinates and width stay in layout units because the enclosing SVG's viewBox maps them to mm.
// A line with an invisible pen is dropped.
QString lineElement(const LineItem& l)
{
    if (!l.pen.isVisible())
        return {};
    return QStringLiteral(
               "<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke=\"%5\" "
               "stroke-width=\"%6\"")
               .arg(l.from.x())
               .arg(l.from.y())
               .arg(l.to.x())
               .arg(l.to.y())
               .arg(l.pen.color.name())
               .arg(l.pen.width) %
           dashArray(l.pen) % QStringLiteral("/>\n");
}

}  // namespace

// The stylesheet draws white sheets centred on a grey body; each .page is relatively positioned,
// so its absolute children are placed from the sheet's corner, and .t span keeps empty lines one
// line high.
QByteArray DocumentToHtml(const Document& document)
{
    QString html =
        QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>") %
        document.title.toHtmlEscaped() %
        QStringLiteral(
            "</title>\n<style>\n"
            "body{margin:0;background:#808080}\n"
            ".page{position:relative;overflow:hidden;background:#fff;margin:5mm auto}\n"
            ".t,.r,img,svg{position:absolute;box-sizing:border-box}\n"
            ".t{display:flex;flex-direction:column;overflow:hidden;white-space:pre;"
            "line-height:1.2}\n"
            ".t span{min-height:1.2em}\n"
            "svg{left:0;top:0;pointer-events:none}\n"
            "</style>\n</head>\n<body>\n");
    for (const Page& page : document.pages) {
        html += QStringLiteral("<div class=\"page\" style=\"width:") % mm(page.width) %
                QStringLiteral(";height:") % mm(page.height) % QStringLiteral("\">\n");
        // Lines go into a separate buffer and the LineItem visitor returns an empty string, so the
        // SVG holding them is appended after every other element of the page and draws on top.
        QString lines;
        for (const Primitive& item : page.items)
            html += std::visit(Overloaded{
                                   [](const TextBox& t) { return textBox(t); },
                                   [&lines](const LineItem& l) {
                                       lines += lineElement(l);
                                       return QString();
                                   },
                                   [](const RectItem& r) { return rectBox(r); },
                                   [](const ImageItem& i) { return imageBox(i); },
                               },
                               item);
        // The SVG is emitted only for a page that has at least one line. Its size is given in mm
        // and its viewBox in units, so a page 21000 units wide spans 210mm.
        if (!lines.isEmpty())
            html += QStringLiteral("<svg width=\"") % mm(page.width) %
                    QStringLiteral("\" height=\"") % mm(page.height) %
                    QStringLiteral("\" viewBox=\"0 0 %1 %2\">\n").arg(page.width).arg(page.height) %
                    lines % QStringLiteral("</svg>\n");
        html += QStringLiteral("</div>\n");
    }
    html += QStringLiteral("</body>\n</html>\n");
    // Encoded as UTF-8 to match the meta charset declared in the head.
    return html.toUtf8();
}

// QSaveFile writes to a temporary and replaces `path` only on a successful commit, so a failed
// open or commit returns false with the file's errorString, filled in only when `error` is
// non-null.
bool ExportHtml(const Document& document, const QString& path, QString* error)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(DocumentToHtml(document));
        if (file.commit())
            return true;
    }
    if (error)
        *error = QStringLiteral("无法写入文件“%1”：%2").arg(path, file.errorString());
    return false;
}

}  // namespace zn::report
