/*
 * Turns a report document into one SpreadsheetML 2003 XML workbook with a single worksheet.
 * BuildSheetGrid, shared with the XLSX export, places each text box in a grid cell with its merge
 * span. Each cell's look is reduced to a text key, so boxes that look alike share one Style
 * element. All style ids are collected before any XML is written, because the Styles block has to
 * come before the Worksheet. Rows are then written in order, taking the row-sorted cells with one
 * running index, and ExportSpreadsheetXml saves the bytes to a path through QSaveFile.
 */
#include "platform/report/spreadsheetml.h"

#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QXmlStreamWriter>

#include "platform/report/xlsxexport.h"

namespace zn::report {

namespace {

// Used as the default namespace for elements and, under the ss prefix, for every attribute, so
// elements are unprefixed while attributes come out as ss:Name.
const QString kSs = QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet");

QString points(int units)
{
    // Layout units are hundredths of a millimetre (2540 to the inch), turned into points with two
    // decimals: 2540 gives "72.00" and 1000 gives "28.35".
    return QString::number(units * 72.0 / 2540.0, 'f', 2);
}

QString lineStyle(Qt::PenStyle s)
{
    // Any pen style not listed, a solid pen included, becomes Continuous; hidden strokes are
    // filtered out by isVisible before this is reached.
    switch (s) {
        case Qt::DashLine:
            return QStringLiteral("Dash");
        case Qt::DotLine:
            return QStringLiteral("Dot");
        case Qt::DashDotLine:
            return QStringLiteral("DashDot");
        case Qt::DashDotDotLine:
            return QStringLiteral("DashDotDot");
        default:
            return QStringLiteral("Continuous");
    }
}

// "1234.5000" as "1234.5": the value, not the scale it was computed at.
QString exactNumber(const zn::data::Decimal& d)
{
    QString s = d.toString();
    // Trailing zeros are stripped only after a decimal point, so "100" stays "100" while "2.000"
    // becomes "2".
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    return s;
}

QString horizontal(Qt::Alignment a)
{
    // Right is tested before centre, and a box with neither bit, justified text included, is Left.
    return a & Qt::AlignRight     ? QStringLiteral("Right")
           : a & Qt::AlignHCenter ? QStringLiteral("Center")
                                  : QStringLiteral("Left");
}

QString vertical(Qt::Alignment a)
{
    return a & Qt::AlignBottom    ? QStringLiteral("Bottom")
           : a & Qt::AlignVCenter ? QStringLiteral("Center")
                                  : QStringLiteral("Top");
}

int weight(const StrokeSpec& s)
{
    // Three weights from the stroke width: 40 gives 3, 20 gives 2, and 15 or less gives 1.
    return s.width > 35 ? 3 : s.width > 15 ? 2 : 1;
}

bool filled(const TextBox& t)
{
    // An invalid colour and a fully transparent one both mean that no Interior element is written.
    return t.fill.isValid() && t.fill.alpha() > 0;
}

// What a box's style consists of, as text: boxes that look the same share a style.
QString lookOf(const TextBox& t)
{
    // The key must cover everything write turns into XML, or two boxes that differ in it would
    // share one style. Font flags are packed as bits (bold 1, italic 2, underline 4), so bold and
    // underlined gives 5. Fill and number format count only where they are written.
    QString key =
        horizontal(t.alignment) % u'|' % vertical(t.alignment) % u'|' %
        QString::number(t.lines.size() > 1) % u'|' % t.font.family % u'|' %
        QString::number(t.font.pointSize) % u'|' %
        QString::number(int(t.font.bold) | int(t.font.italic) << 1 | int(t.font.underline) << 2) %
        u'|' % t.color.name() % u'|' % (filled(t) ? t.fill.name() : QString()) % u'|' %
        (t.number ? t.numberFormat : QString());
    // Each side adds its own field, left empty when the stroke is hidden, so a hidden side never
    // matches a visible one.
    for (const StrokeSpec* s : {&t.left, &t.top, &t.right, &t.bottom})
        key += u'|' % (s->isVisible()
                           ? lineStyle(s->style) % QString::number(weight(*s)) % s->color.name()
                           : QString());
    return key;
}

// Assigns each distinct look a numbered style id and later writes one Style element per id. It
// keeps pointers to the first box of each look, so those boxes must stay alive until write runs.
class Styles {
public:
    QString idOf(const TextBox& t)
    {
        const QString look = lookOf(t);
        auto it = m_ids.constFind(look);
        if (it == m_ids.cend()) {
            m_boxes.push_back(&t);
            // Ids are 1-based and follow first appearance, so the third distinct look gets "s3".
            // This matches the i + 1 used in write.
            it = m_ids.insert(look, QStringLiteral("s%1").arg(m_boxes.size()));
        }
        return *it;
    }

    void write(QXmlStreamWriter& w) const
    {
        const auto attribute = [&w](const QString& name, const QString& value) {
            w.writeAttribute(kSs, name, value);
        };
        w.writeStartElement(QStringLiteral("Styles"));
        // Styles are written in id order from the stored first boxes. Any later box with the same
        // key has the same written properties, so the first box describes every box that uses the
        // id.
        for (std::size_t i = 0; i < m_boxes.size(); ++i) {
            const TextBox& t = *m_boxes[i];
            w.writeStartElement(QStringLiteral("Style"));
            attribute(QStringLiteral("ID"), QStringLiteral("s%1").arg(i + 1));
            w.writeEmptyElement(QStringLiteral("Alignment"));
            attribute(QStringLiteral("Horizontal"), horizontal(t.alignment));
            attribute(QStringLiteral("Vertical"), vertical(t.alignment));
            // Multi-line boxes wrap, as the key records.
            if (t.lines.size() > 1)
                attribute(QStringLiteral("WrapText"), QStringLiteral("1"));
            // The Borders element is always written, and it is empty when no side is visible.
            w.writeStartElement(QStringLiteral("Borders"));
            const auto side = [&](const QString& position, const StrokeSpec& s) {
                if (!s.isVisible())
                    return;
                w.writeEmptyElement(QStringLiteral("Border"));
                attribute(QStringLiteral("Position"), position);
                attribute(QStringLiteral("LineStyle"), lineStyle(s.style));
                attribute(QStringLiteral("Weight"), QString::number(weight(s)));
                attribute(QStringLiteral("Color"), s.color.name());
            };
            side(QStringLiteral("Left"), t.left);
            side(QStringLiteral("Top"), t.top);
            side(QStringLiteral("Right"), t.right);
            side(QStringLiteral("Bottom"), t.bottom);
            w.writeEndElement();
            w.writeEmptyElement(QStringLiteral("Font"));
            attribute(QStringLiteral("FontName"), t.font.family);
            attribute(QStringLiteral("Size"), QString::number(t.font.pointSize));
            attribute(QStringLiteral("Color"), t.color.name());
            if (t.font.bold)
                attribute(QStringLiteral("Bold"), QStringLiteral("1"));
            if (t.font.italic)
                attribute(QStringLiteral("Italic"), QStringLiteral("1"));
            if (t.font.underline)
                attribute(QStringLiteral("Underline"), QStringLiteral("Single"));
            if (filled(t)) {
                w.writeEmptyElement(QStringLiteral("Interior"));
                attribute(QStringLiteral("Color"), t.fill.name());
                attribute(QStringLiteral("Pattern"), QStringLiteral("Solid"));
            }
            // A NumberFormat element goes only to numeric boxes whose format is not empty.
            if (t.number && !t.numberFormat.isEmpty()) {
                w.writeEmptyElement(QStringLiteral("NumberFormat"));
                attribute(QStringLiteral("Format"), t.numberFormat);
            }
            w.writeEndElement();
        }
        w.writeEndElement();
    }

private:
    QHash<QString, QString> m_ids;
    std::vector<const TextBox*> m_boxes;  // the first box of each style, in id order
};

}  // namespace

QByteArray DocumentToSpreadsheetXml(const Document& document)
{
    // Style ids are gathered for every cell first. cellStyles[i] belongs to grid.cells[i], and the
    // Styles element has to be complete before the first Row is written.
    const SheetGrid grid = BuildSheetGrid(document);
    Styles styles;
    std::vector<QString> cellStyles;
    for (const SheetCell& c : grid.cells)
        cellStyles.push_back(styles.idOf(*c.box));

    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeProcessingInstruction(QStringLiteral("mso-application"),
                                 QStringLiteral("progid=\"Excel.Sheet\""));
    w.writeDefaultNamespace(kSs);
    w.writeNamespace(kSs, QStringLiteral("ss"));
    w.writeStartElement(QStringLiteral("Workbook"));
    styles.write(w);
    w.writeStartElement(QStringLiteral("Worksheet"));
    QString name = document.title.left(31);
    name.remove(QRegularExpression(QStringLiteral("[\\[\\]:*?/\\\\]")));
    w.writeAttribute(kSs, QStringLiteral("Name"),
                     name.trimmed().isEmpty() ? QStringLiteral("Sheet1") : name);
    w.writeStartElement(QStringLiteral("Table"));
    // One Column element per grid column, in order, carrying only its width.
    for (int width : grid.columnWidths) {
        w.writeStartElement(QStringLiteral("Column"));
        w.writeAttribute(kSs, QStringLiteral("Width"), points(width));
        w.writeEndElement();
    }
    std::size_t next = 0;
    for (std::size_t row = 0; row < grid.rowHeights.size(); ++row) {
        w.writeStartElement(QStringLiteral("Row"));
        // With AutoFitHeight 0 each row keeps the height the grid computed instead of being fitted
        // to its content.
        w.writeAttribute(kSs, QStringLiteral("AutoFitHeight"), QStringLiteral("0"));
        w.writeAttribute(kSs, QStringLiteral("Height"), points(grid.rowHeights[row]));
        // Cells must be sorted by row. The running index next takes this row's cells and stops at
        // the first cell of a later row, which the next iteration continues from.
        for (; next < grid.cells.size() && grid.cells[next].row == int(row); ++next) {
            const SheetCell& c = grid.cells[next];
            const TextBox& t = *c.box;
            w.writeStartElement(QStringLiteral("Cell"));
            // Every cell says where it is: merges above leave gaps in a row.
            w.writeAttribute(kSs, QStringLiteral("Index"), QString::number(c.column + 1));
            // Merge counts are extra columns or rows beyond the first: a cell spanning columns 2
            // to 4 gets MergeAcross 2.
            if (c.lastColumn > c.column)
                w.writeAttribute(kSs, QStringLiteral("MergeAcross"),
                                 QString::number(c.lastColumn - c.column));
            if (c.lastRow > c.row)
                w.writeAttribute(kSs, QStringLiteral("MergeDown"),
                                 QString::number(c.lastRow - c.row));
            w.writeAttribute(kSs, QStringLiteral("StyleID"), cellStyles[next]);
            // A box with neither a number nor text still gets a Cell for its style and borders,
            // but no Data.
            if (t.number || !t.text().isEmpty()) {
                w.writeStartElement(QStringLiteral("Data"));
                w.writeAttribute(kSs, QStringLiteral("Type"),
                                 t.number ? QStringLiteral("Number") : QStringLiteral("String"));
                // Numbers go through exactNumber, so the decimal value appears as is rather than
                // through a floating-point rendering.
                w.writeCharacters(t.number ? exactNumber(*t.number) : t.text());
                w.writeEndElement();
            }
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();  // Table
    w.writeEndElement();  // Worksheet
    w.writeEndElement();  // Workbook
    w.writeEndDocument();
    return out;
}

bool ExportSpreadsheetXml(const Document& document, const QString& path, QString* error)
{
    // QSaveFile writes to a temporary file and replaces path only on commit, so a failed export
    // leaves any existing file as it was.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(DocumentToSpreadsheetXml(document));
        if (file.commit())
            return true;
    }
    // Reached when open or commit fails; the message carries the path and the file's error string.
    if (error)
        *error = QStringLiteral("无法写入文件“%1”：%2").arg(path, file.errorString());
    return false;
}

}  // namespace zn::report
