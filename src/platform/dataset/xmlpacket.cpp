// Writing the XML data packet. Reading is in xmlpacketreader.cpp.

#include <charconv>
#include <QDateTime>

#include "platform/dataset/datapacket.h"
#include "platform/dataset/numtext_p.h"
#include "platform/dataset/packettypes_p.h"
#include "platform/dataset/rowaccess_p.h"
#include "platform/dataset/xmlnames_p.h"

namespace zn::data {

namespace {

using namespace packet;

// Written in decimal: a tab becomes "&#9;", which the reader's appendReference turns back into a
// tab.
void appendCharRef(QString& out, char16_t c)
{
    out.append(u"&#");
    numtext::appendInt(out, c);
    out.append(u';');
}

// Escapes for a double-quoted attribute. Control characters go as character references, so
// CR, LF and TAB survive attribute-value normalisation.
void appendEscaped(QString& out, QStringView text)
{
    // Plain stretches are copied in one append each, from plainFrom up to the next special
    // character.
    qsizetype plainFrom = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Literal control characters would be turned into spaces by attribute-value normalisation,
        // and a raw '<' or '"' would break the attribute, so these all get escaped.
        const bool special = c < 0x20 || c == u'&' || c == u'<' || c == u'>' || c == u'"' ||
                             c == 0xFFFE || c == 0xFFFF;
        if (!special)
            continue;
        out.append(text.mid(plainFrom, i - plainFrom));
        plainFrom = i + 1;
        switch (c) {
            case u'&':
                out.append(u"&amp;");
                break;
            case u'<':
                out.append(u"&lt;");
                break;
            case u'>':
                out.append(u"&gt;");
                break;
            case u'"':
                out.append(u"&quot;");
                break;
            default:
                appendCharRef(out, c);
        }
    }
    out.append(text.mid(plainFrom));
}

void appendDate(QString& out, const QDate& d)
{
    // No separators are written. A year of 5 becomes "0005", and a year longer than four digits is
    // written in full; dateOf reads all but the last four characters as the year.
    numtext::appendPadded(out, d.year(), 4);
    numtext::appendPadded(out, d.month(), 2);
    numtext::appendPadded(out, d.day(), 2);
}

void appendTime(QString& out, const QTime& t)
{
    numtext::appendPadded(out, t.hour(), 2);
    out.append(u':');
    numtext::appendPadded(out, t.minute(), 2);
    out.append(u':');
    numtext::appendPadded(out, t.second(), 2);
    // The milliseconds follow the seconds directly, so 9:05:07.042 gives "09:05:07042", the
    // 11-character form that timeOf expects.
    numtext::appendPadded(out, t.msec(), 3);
}

void appendDouble(QString& out, double x)
{
    char buf[32];
    // The 32-byte buffer holds the longest shortest form of a double, such as
    // "-1.7976931348623157e+308" at 24 characters.
    const auto res = std::to_chars(buf, buf + sizeof buf, x);  // shortest round-trip form
    out.append(QLatin1StringView(buf, res.ptr - buf));
}

// v is expected to be in the field's value class already, as MemDataSet keeps it. NULL cells never
// reach this point because appendRow skips them.
void appendValue(QString& out, const FieldDef& f, const QVariant& v)
{
    switch (f.type) {
        case FieldType::String:
        case FieldType::Memo:
            return appendEscaped(out, v.value<QString>());
        case FieldType::Int16:
        case FieldType::Int32:
            return numtext::appendInt(out, v.value<int>());
        case FieldType::Int64:
            return numtext::appendInt(out, v.value<qlonglong>());
        case FieldType::Double:
            return appendDouble(out, v.value<double>());
        case FieldType::Decimal:
            // Rescaling to the field's scale makes the number of decimals written match the
            // DECIMALS attribute.
            return numtext::appendUnits(out, v.value<Decimal>().rescaled(f.scale).units(), f.scale);
        case FieldType::Date:
            return appendDate(out, v.value<QDate>());
        case FieldType::DateTime: {
            const QDateTime dt = v.value<QDateTime>();
            appendDate(out, dt.date());
            out.append(u'T');
            return appendTime(out, dt.time());
        }
        case FieldType::Time:
            return appendTime(out, v.value<QTime>());
        case FieldType::Bool:
            // The comma operator lets the append and the void return fit one return statement,
            // like the other cases.
            return out.append(v.value<bool>() ? u"TRUE" : u"FALSE"), void();
    }
}

void appendAttr(QString& out, QStringView name, QStringView value)
{
    out.append(u' ');
    out.append(name);
    out.append(u"=\"");
    appendEscaped(out, value);
    out.append(u'"');
}

void appendFields(QString& out, const MemDataSet& ds, const QStringList& names)
{
    out.append(u"<METADATA><FIELDS>");
    for (int i = 0; i < ds.fieldCount(); ++i) {
        const FieldDef& f = ds.field(i);
        const TypeInfo& t = typeInfo(f.type);
        out.append(u"<FIELD");
        appendAttr(out, u"attrname", names[i]);
        appendAttr(out, u"fieldtype", t.xmlName);
        // String types carry xmlWidth -1 and take the field's own size, with a negative size
        // written as 0.
        appendAttr(out, u"WIDTH", QString::number(t.xmlWidth < 0 ? qMax(f.size, 0) : t.xmlWidth));
        if (f.type == FieldType::Decimal)
            appendAttr(out, u"DECIMALS", QString::number(f.scale));
        // The SUBTYPE tells typeByXmlName on the reading side that this "bin.hex" field is text.
        if (f.type == FieldType::Memo)
            appendAttr(out, u"SUBTYPE", u"Text");
        out.append(u"/>");
    }
    out.append(u"</FIELDS><PARAMS/></METADATA>");
}

void appendRow(QString& out, const MemDataSet& ds, const QStringList& names,
               const std::vector<QVariant>& row)
{
    out.append(u"<ROW");
    for (int i = 0; i < ds.fieldCount(); ++i) {
        // A NULL cell is written as a missing attribute, and the reader leaves such a cell NULL.
        if (!row[i].isValid())
            continue;
        out.append(u' ');
        out.append(names[i]);
        out.append(u"=\"");
        appendValue(out, ds.field(i), row[i]);
        out.append(u'"');
    }
    out.append(u"/>");
}

}  // namespace

QString toXmlPacket(const MemDataSet& ds)
{
    QStringList names;
    for (int i = 0; i < ds.fieldCount(); ++i)
        names.append(ds.field(i).name);
    // The adjusted names serve as both the attrname in METADATA and the attribute names in ROW, so
    // the two always agree.
    names = xml::uniqueNames(names);

    QString out;
    // A rough size guess that avoids repeated reallocation on large datasets; it does not need to
    // be exact.
    out.reserve(256 + qsizetype(ds.rowCount()) * (16 + ds.fieldCount() * 24));
    out.append(u"<DATAPACKET Version=\"2.0\">");
    appendFields(out, ds, names);
    out.append(u"<ROWDATA>");
    // Like the binary packet: rows without fields carry nothing worth sending.
    const int rows = ds.fieldCount() == 0 ? 0 : ds.rowCount();
    for (int r = 0; r < rows; ++r)
        appendRow(out, ds, names, RowAccess::row(ds, r));
    out.append(u"</ROWDATA></DATAPACKET>");
    return out;
}

}  // namespace zn::data
