/*
 * Reads an .xlsx workbook back in tests without a spreadsheet library. ZipReader finds entries
 * through the archive's central directory and returns their bytes, either stored or raw-deflated
 * through zlib. XlsxSheet uses it to pull the first worksheet, the shared strings and the styles.
 * XlsxSheet's constructor parses everything up front into lookup tables that the const accessors
 * then read by cell reference. Text and formats each resolve in two hops: a cell's shared-string
 * index selects from m_strings, and its style index selects a format id from m_xfFormats. A
 * missing file or entry leaves the matching tables empty instead of failing, and isValid() reports
 * whether a worksheet was found.
 */
#pragma once

#include <zlib.h>

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QtEndian>
#include <QXmlStreamReader>

namespace zn::grid::test {

// The entries of a zip archive, found through its central directory. Stored and deflated
// entries only, which is what spreadsheet writers produce.
class ZipReader {
public:
    // The whole directory is parsed here, so later lookups only touch m_entries; bytes with no end
    // record give a reader with no entries.
    explicit ZipReader(QByteArray bytes) : m_bytes(std::move(bytes)) { readDirectory(); }

    // A reader is also invalid when an end record was found but its directory yielded no readable
    // entries.
    bool isValid() const { return !m_entries.isEmpty(); }
    bool contains(const QString& name) const { return m_entries.contains(name); }

    // Locates the entry through its local header and reads the name and extra-field lengths from
    // that header itself. A bad signature, an offset too close to the end, or a compression method
    // other than stored (0) or deflated (8) all give an empty array.
    QByteArray entry(const QString& name) const
    {
        const auto it = m_entries.constFind(name);
        if (it == m_entries.cend() || !fits(it->offset, 30) || u32(it->offset) != 0x04034b50)
            return {};
        // Data starts 30 bytes past the header, after the name and the extra field; for a header
        // at 100 with a 20-byte name and no extra field, data begins at 100 + 30 + 20 + 0 = 150.
        const qsizetype data = it->offset + 30 + u16(it->offset + 26) + u16(it->offset + 28);
        if (it->method == 0)
            return fits(data, it->size) ? m_bytes.mid(data, it->size) : QByteArray();
        // The compressed size is not passed on; inflateRaw stops at the end marker of the deflate
        // stream.
        return it->method == 8 ? inflateRaw(data) : QByteArray();
    }

private:
    // What readDirectory keeps of each central directory record; size is read only for stored
    // entries, where it is the length copied.
    struct Entry {
        int method = 0;
        qsizetype size = 0;  // compressed
        qsizetype offset = 0;
    };

    // Bounds check used before every multi-byte read; fits(at, 0) only asks that at lies inside
    // the bytes or exactly at their end.
    bool fits(qsizetype at, qsizetype n) const { return at >= 0 && at + n <= m_bytes.size(); }
    // No check of its own: callers confirm the bytes first with fits, or, for the end record,
    // through the position the scan starts from.
    quint16 u16(qsizetype at) const { return qFromLittleEndian<quint16>(m_bytes.constData() + at); }
    quint32 u32(qsizetype at) const { return qFromLittleEndian<quint32>(m_bytes.constData() + at); }

    // Scans backwards for the end-of-central-directory record, whose fixed part is 22 bytes and
    // may be followed by a comment. It then walks as many records as the end record counts,
    // starting at the directory offset the end record gives. A 100-byte file starts the scan at
    // 78; a file under 22 bytes never scans and stays empty.
    void readDirectory()
    {
        qsizetype end = m_bytes.size() - 22;
        while (end >= 0 && u32(end) != 0x06054b50)
            --end;
        if (end < 0)
            return;
        qsizetype at = u32(end + 16);
        // Stops early on a short record or a wrong signature and keeps the entries read so far.
        // Each central record has 46 fixed bytes followed by its name, extra field and comment,
        // whose lengths at 28, 30 and 32 give the step to the next record.
        for (int n = u16(end + 10); n > 0 && fits(at, 46) && u32(at) == 0x02014b50; --n) {
            const int nameLength = u16(at + 28);
            if (!fits(at + 46, nameLength))
                return;
            // Compression method at 10, compressed size at 20 and local header offset at 42, all
            // little-endian as the zip format stores them.
            Entry e{u16(at + 10), qsizetype(u32(at + 20)), qsizetype(u32(at + 42))};
            // Names are decoded as UTF-8; a repeated name replaces the earlier entry in the hash.
            m_entries.insert(QString::fromUtf8(m_bytes.mid(at + 46, nameLength)), e);
            at += 46 + nameLength + u16(at + 30) + u16(at + 32);
        }
    }

    // Negative window bits make zlib expect raw deflate data with no header, which is how zip
    // stores it. Every byte from at to the end of the archive is offered as input. Anything short
    // of Z_STREAM_END, such as truncated input or a data error, returns an empty array rather than
    // partial output.
    QByteArray inflateRaw(qsizetype at) const
    {
        z_stream zs{};
        if (!fits(at, 0) || inflateInit2(&zs, -MAX_WBITS) != Z_OK)
            return {};
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(m_bytes.constData() + at));
        zs.avail_in = uInt(m_bytes.size() - at);
        QByteArray out;
        char buffer[16384];
        int result = Z_OK;
        // Each pass drains up to 16 KiB into out; inflate keeps returning Z_OK while it makes
        // progress, so the loop ends on the stream end, an error or a stall.
        while (result == Z_OK) {
            zs.next_out = reinterpret_cast<Bytef*>(buffer);
            zs.avail_out = sizeof buffer;
            result = inflate(&zs, Z_NO_FLUSH);
            out.append(buffer, qsizetype(sizeof buffer - zs.avail_out));
        }
        // Runs on every path after a successful init, so zlib's state is released whatever the
        // result.
        inflateEnd(&zs);
        return result == Z_STREAM_END ? out : QByteArray();
    }

    QByteArray m_bytes;
    QHash<QString, Entry> m_entries;
};

// The first sheet of an .xlsx file: cells by reference ("B2") with shared strings resolved and
// the number format of each cell's style.
class XlsxSheet {
public:
    // style is the cell's s attribute, an index into m_xfFormats; value stays empty for a cell
    // with no v or t element.
    struct Cell {
        QString type;  // the t attribute: "s" shared string, "" number, ...
        QString value;
        int style = 0;
    };

    // The worksheet bytes must be stored before readCells, which parses m_sheetXml; strings and
    // styles do not depend on each other. Only the first worksheet's entry name is read. An
    // unreadable file returns before anything is set, leaving isValid false.
    explicit XlsxSheet(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        const ZipReader zip(file.readAll());
        m_sheetXml = zip.entry(QStringLiteral("xl/worksheets/sheet1.xml"));
        readStrings(zip.entry(QStringLiteral("xl/sharedStrings.xml")));
        readStyles(zip.entry(QStringLiteral("xl/styles.xml")));
        readCells();
    }

    bool isValid() const { return !m_sheetXml.isEmpty(); }
    const QByteArray& sheetXml() const { return m_sheetXml; }
    bool has(const QString& ref) const { return m_cells.contains(ref); }
    int lastRow() const { return m_lastRow; }

    // A shared-string cell whose index parses is rejected by its type. A missing cell has an empty
    // default type and would pass that test, so has() is what rejects it.
    bool isNumber(const QString& ref) const
    {
        const Cell c = m_cells.value(ref);
        bool ok = false;
        c.value.toDouble(&ok);
        return has(ref) && (c.type.isEmpty() || c.type == u"n") && ok;
    }
    // Gives 0 for a missing cell or a value that does not parse, so callers check isNumber first.
    double number(const QString& ref) const { return m_cells.value(ref).value.toDouble(); }
    QString text(const QString& ref) const
    {
        const Cell c = m_cells.value(ref);
        // A shared-string index out of range gives an empty string; inline strings and numbers
        // come back as their stored text.
        return c.type == u"s" ? m_strings.value(c.value.toInt()) : c.value;
    }
    QString numberFormat(const QString& ref) const
    {
        // A missing cell or a style index past the end of cellXfs falls back to format id 0,
        // "General". Custom formats win over the built-in table. An id found in neither is named
        // by its number: id 14 with no custom entry gives "builtin 14".
        const int id = m_xfFormats.value(m_cells.value(ref).style, 0);
        static const QHash<int, QString> builtIn{
            {0, "General"}, {1, "0"}, {2, "0.00"}, {3, "#,##0"}, {4, "#,##0.00"}};
        return m_formats.value(id, builtIn.value(id, QStringLiteral("builtin %1").arg(id)));
    }

private:
    // Every t inside one si is appended to the same string, so rich text split over several runs
    // comes back joined. The position in the list is the index that t="s" cells store.
    void readStrings(const QByteArray& xml)
    {
        QXmlStreamReader r(xml);
        QString current;
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement() && r.name() == u"si")
                current.clear();
            else if (r.isStartElement() && r.name() == u"t")
                current += r.readElementText();
            else if (r.isEndElement() && r.name() == u"si")
                m_strings.append(current);
        }
    }

    // numFmt elements anywhere fill the custom formats by id. The cellXfs test matches both its
    // start and end tokens, switching the flag on and off, so only xf elements inside cellXfs are
    // counted. Their order is the style index that cells refer to.
    void readStyles(const QByteArray& xml)
    {
        QXmlStreamReader r(xml);
        bool inCellXfs = false;
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement() && r.name() == u"numFmt")
                m_formats.insert(r.attributes().value(QStringLiteral("numFmtId")).toInt(),
                                 r.attributes().value(QStringLiteral("formatCode")).toString());
            else if (r.name() == u"cellXfs")
                inCellXfs = r.isStartElement();
            else if (inCellXfs && r.isStartElement() && r.name() == u"xf")
                m_xfFormats.append(r.attributes().value(QStringLiteral("numFmtId")).toInt());
        }
    }

    // Each c element creates its cell at once from its r, t and s attributes, and ref keeps that
    // reference so the v or t read next lands in it. A t inside an inline-string cell supplies the
    // text directly. The row is the reference with its capital letters removed: "AB12" gives 12,
    // and m_lastRow keeps the largest seen.
    void readCells()
    {
        QXmlStreamReader r(m_sheetXml);
        QString ref;
        while (!r.atEnd()) {
            r.readNext();
            if (!r.isStartElement())
                continue;
            if (r.name() == u"c") {
                ref = r.attributes().value(QStringLiteral("r")).toString();
                m_cells.insert(ref,
                               Cell{r.attributes().value(QStringLiteral("t")).toString(), QString(),
                                    r.attributes().value(QStringLiteral("s")).toInt()});
                QString digits = ref;
                digits.remove(QRegularExpression(QStringLiteral("[A-Z]")));
                m_lastRow = qMax(m_lastRow, digits.toInt());
            } else if (r.name() == u"v" || r.name() == u"t") {
                // operator[] would create a cell under an empty ref if a v came before any c.
                m_cells[ref].value = r.readElementText();
            }
        }
    }

    QByteArray m_sheetXml;
    QStringList m_strings;
    QHash<int, QString> m_formats;  // custom number formats by id
    QList<int> m_xfFormats;         // number format id of each cell style
    QHash<QString, Cell> m_cells;
    // Stays 0 for a sheet with no cells.
    int m_lastRow = 0;
};

}  // namespace zn::grid::test
