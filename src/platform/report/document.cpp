/*
 * Derives a primitive's bounding box and renders a whole document as text, choosing the per-kind
 * handling through std::visit over an Overloaded set of lambdas. Each lambda of the dump returns
 * an Entry, and one shared tail joins it with the page number into one line.
 */
#include "platform/report/document.h"

namespace zn::report {

namespace {

QString escaped(const QString& text)
{
    // Backslashes are doubled before the breaks are escaped; in the other order the backslash of
    // each new "\n" would itself be doubled.
    QString out = text;
    out.replace(u'\\', QStringLiteral("\\\\"));
    out.replace(u'\r', QStringLiteral("\\r"));
    out.replace(u'\n', QStringLiteral("\\n"));
    return out;
}

QString rectText(int x, int y, int w, int h)
{
    return QStringLiteral("%1 %2 %3 %4").arg(x).arg(y).arg(w).arg(h);
}

QString rectText(const QRect& r)
{
    return rectText(r.x(), r.y(), r.width(), r.height());
}

}  // namespace

QRect primitiveBounds(const Primitive& p)
{
    return std::visit(Overloaded{
                          [](const TextBox& t) { return t.rect; },
                          [](const LineItem& l) {
                              // A line may run in any direction, so the box starts at the smaller
                              // coordinates and takes absolute runs: from (300, 500) to (100, 200)
                              // gives left 100, top 200, width 200, height 300.
                              return QRect(qMin(l.from.x(), l.to.x()), qMin(l.from.y(), l.to.y()),
                                           qAbs(l.to.x() - l.from.x()),
                                           qAbs(l.to.y() - l.from.y()));
                          },
                          [](const RectItem& r) { return r.rect; },
                          [](const ImageItem& i) { return i.rect; },
                      },
                      p);
}

QString DumpDocument(const Document& document)
{
    struct Entry {
        QString head;  // kind and rectangle
        QString text;
    };
    QString out;
    for (std::size_t n = 0; n < document.pages.size(); ++n) {
        const QString page = QString::number(n + 1);
        for (const Primitive& item : document.pages[n].items) {
            const Entry e = std::visit(
                Overloaded{
                    [](const TextBox& t) {
                        return Entry{QStringLiteral("text ") % rectText(t.rect), escaped(t.text())};
                    },
                    // A line keeps its direction: its start and the signed run to its end.
                    [](const LineItem& l) {
                        return Entry{QStringLiteral("line ") % rectText(l.from.x(), l.from.y(),
                                                                        l.to.x() - l.from.x(),
                                                                        l.to.y() - l.from.y()),
                                     QString()};
                    },
                    [](const RectItem& r) {
                        return Entry{QStringLiteral("rect ") % rectText(r.rect), QString()};
                    },
                    [](const ImageItem& i) {
                        return Entry{
                            QStringLiteral("image ") % rectText(i.rect),
                            QStringLiteral("%1x%2").arg(i.image.width()).arg(i.image.height())};
                    },
                },
                item);
            out += page % u' ' % e.head;
            // Lines, rectangles and a text box with no lines have empty text, so their line ends
            // right after the rectangle with no trailing space.
            if (!e.text.isEmpty())
                out += u' ' % e.text;
            out += u'\n';
        }
    }
    return out;
}

}  // namespace zn::report
