// Reading the XML data packet with a parser for exactly its shape: a general XML reader was
// several times slower on large packets. It still checks well-formedness where it reads.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <QDateTime>
#include <QVarLengthArray>

#include "platform/dataset/datapacket.h"
#include "platform/dataset/numtext_p.h"
#include "platform/dataset/packettypes_p.h"
#include "platform/dataset/rowaccess_p.h"
#include "platform/dataset/xmlnames_p.h"

namespace zn::data {

namespace {

using namespace packet;

// ---- values

QVariant intValue(QStringView s, qint64 lo, qint64 hi, bool asInt)
{
    // A value outside the range gives NULL; for example, "40000" in an Int16 field gives NULL,
    // which rowAttr reports as a bad value.
    const auto v = numtext::parseInt(s);
    if (!v || *v < lo || *v > hi)
        return {};
    return asInt ? QVariant(int(*v)) : QVariant(qlonglong(*v));
}

QVariant doubleValue(QStringView s)
{
    char buf[64];
    // from_chars needs char input, so the text is copied into a stack buffer. Text of 64
    // characters or more, or text with any non-ASCII character, is rejected.
    if (s.isEmpty() || s.size() >= qsizetype(sizeof buf))
        return {};
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i].unicode() > 0x7F)
            return {};
        buf[i] = char(s[i].unicode());
    }
    double x = 0;
    const auto res = std::from_chars(buf, buf + s.size(), x);
    // The whole text must be consumed, so "1.5x" is NULL rather than 1.5.
    return res.ec == std::errc() && res.ptr == buf + s.size() ? QVariant(x) : QVariant();
}

// The value at its field's scale. More decimals than the field has round the last one kept,
// halves away from zero, however many there are: only the first of them decides, the others
// need only be digits. Null for no plain decimal or a value beyond 64 bits at that scale.
QVariant decimalValue(QStringView s, int scale)
{
    // The sign is stripped first so that the digit parts can be checked as plain digit runs.
    const bool neg = s.startsWith(u'-');
    if (neg || s.startsWith(u'+'))
        s = s.mid(1);
    const qsizetype dot = s.indexOf(u'.');
    const QStringView intPart = dot < 0 ? s : s.left(dot);
    const QStringView fracPart = dot < 0 ? QStringView() : s.mid(dot + 1);
    const auto digits = [](QStringView p) {
        return std::all_of(p.begin(), p.end(), numtext::isDigit);
    };
    // "." on its own is rejected, while ".5" and "7." are accepted.
    if ((intPart.isEmpty() && fracPart.isEmpty()) || !digits(intPart) || !digits(fracPart))
        return {};
    const std::uint64_t limit =
        std::uint64_t(std::numeric_limits<std::int64_t>::max()) + (neg ? 1 : 0);
    std::uint64_t mag = 0;
    const auto push = [&](unsigned d) {
        if (mag > (limit - d) / 10)
            return false;
        mag = mag * 10 + d;
        return true;
    };
    for (const QChar c : intPart) {
        if (!push(unsigned(c.unicode() - u'0')))
            return {};
    }
    // Missing decimals are padded with zeros: "7" at scale 2 gives 700 units. Extra decimals are
    // dropped here and only the first of them rounds below.
    for (int i = 0; i < scale; ++i) {
        if (!push(i < fracPart.size() ? unsigned(fracPart[i].unicode() - u'0') : 0u))
            return {};
    }
    // For example, "12.345" at scale 2 collects 1234 and rounds up on '5' to 1235, that is 12.35.
    // "-0.005" at scale 2 collects 0 and becomes -1 unit, that is -0.01.
    if (fracPart.size() > scale && fracPart[scale] >= u'5') {
        // When mag already equals limit, rounding up would leave the int64 range.
        if (mag == limit)
            return {};
        ++mag;
    }
    const auto units = neg ? std::int64_t(std::uint64_t(0) - mag) : std::int64_t(mag);
    return QVariant::fromValue(Decimal(units, scale));
}

// yyyymmdd, the year possibly longer or negative.
QDate dateOf(QStringView s)
{
    if (s.size() < 8)
        return {};
    // The last four characters are mmdd, and everything before them is a signed year. QDate comes
    // out invalid for a bad month or day, and callers turn that into NULL.
    const auto y = numtext::parseInt(s.chopped(4));
    const auto m = numtext::parseDigits(s.right(4).left(2));
    const auto d = numtext::parseDigits(s.right(2));
    if (!y || !m || !d || *y < std::numeric_limits<int>::min() ||
        *y > std::numeric_limits<int>::max())
        return {};
    return QDate(int(*y), *m, *d);
}

// hh:nn:sszzz (or hh:nn:ss).
QTime timeOf(QStringView s)
{
    // Only 8 ("hh:nn:ss") or 11 ("hh:nn:sszzz") characters are accepted. The colon checks come
    // after the size check, so indexes 2 and 5 exist. An out-of-range part such as hour 24 gives
    // an invalid QTime.
    if ((s.size() != 11 && s.size() != 8) || s[2] != u':' || s[5] != u':')
        return {};
    const auto h = numtext::parseDigits(s.mid(0, 2));
    const auto n = numtext::parseDigits(s.mid(3, 2));
    const auto sec = numtext::parseDigits(s.mid(6, 2));
    const auto ms = s.size() == 11 ? numtext::parseDigits(s.mid(8, 3)) : std::optional(0);
    if (!h || !n || !sec || !ms)
        return {};
    return QTime(*h, *n, *sec, *ms);
}

QVariant dateTimeValue(QStringView s)
{
    // The split is at the first 'T'. The date part may contain only digits and a sign, so it
    // cannot contain a 'T' itself.
    const qsizetype t = s.indexOf(u'T');
    if (t < 0)
        return {};
    const QDate d = dateOf(s.left(t));
    const QTime tm = timeOf(s.mid(t + 1));
    if (!d.isValid() || !tm.isValid())
        return {};
    // localDateTime moves a wall-clock time that falls in a daylight-saving gap instead of
    // failing. An invalid result still gives NULL.
    const QDateTime dt = localDateTime(d, tm);
    return dt.isValid() ? QVariant(dt) : QVariant();
}

QVariant boolValue(QStringView s)
{
    // Any case is accepted, although the writer produces only "TRUE" and "FALSE".
    if (s.compare(u"TRUE", Qt::CaseInsensitive) == 0)
        return true;
    if (s.compare(u"FALSE", Qt::CaseInsensitive) == 0)
        return false;
    return {};
}

template <class T>
QVariant validOrNull(const T& v)
{
    // QDate and QTime carry their own invalid state, and it becomes NULL here so that rowAttr
    // reports the text.
    return v.isValid() ? QVariant(v) : QVariant();
}

QVariant parseValue(QStringView s, const FieldDef& f)
{
    switch (f.type) {
        case FieldType::String:
        case FieldType::Memo:
            return s.toString();
        case FieldType::Int16:
            return intValue(s, std::numeric_limits<qint16>::min(),
                            std::numeric_limits<qint16>::max(), true);
        case FieldType::Int32:
            return intValue(s, std::numeric_limits<qint32>::min(),
                            std::numeric_limits<qint32>::max(), true);
        case FieldType::Int64:
            return intValue(s, std::numeric_limits<qint64>::min(),
                            std::numeric_limits<qint64>::max(), false);
        case FieldType::Double:
            return doubleValue(s);
        case FieldType::Decimal:
            return decimalValue(s, f.scale);
        case FieldType::Date:
            return validOrNull(dateOf(s));
        case FieldType::DateTime:
            return dateTimeValue(s);
        case FieldType::Time:
            return validOrNull(timeOf(s));
        case FieldType::Bool:
            return boolValue(s);
    }
    // A type the switch does not handle yields NULL, which rowAttr reports as a bad value.
    return {};
}

// ---- parser

int digitValue(char16_t c, int base)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    // OR-ing with 0x20 lowercases ASCII letters, so 'A' and 'a' both give 10. For base 10 any
    // letter gives -1.
    const char16_t lower = c | 0x20;
    return base == 16 && lower >= u'a' && lower <= u'f' ? lower - u'a' + 10 : -1;
}

// The number of "&#...;" (without '#'): decimal, or hexadecimal after 'x'; a valid character.
std::optional<char32_t> charRefValue(QStringView digits)
{
    const int base = digits.startsWith(u'x') ? 16 : 10;
    if (base == 16)
        digits = digits.mid(1);
    // At most 8 digits keep v within char32_t before the range check: 8 hex digits are at most
    // 0xFFFFFFFF, and 8 decimal digits at most 99999999.
    if (digits.isEmpty() || digits.size() > 8)
        return std::nullopt;
    char32_t v = 0;
    for (QChar ch : digits) {
        const int d = digitValue(ch.unicode(), base);
        if (d < 0)
            return std::nullopt;
        v = v * base + char32_t(d);
    }
    // Surrogate code points and values above 0x10FFFF have no single character, so they are
    // rejected.
    if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
        return std::nullopt;
    return v;
}

bool isSpace(char16_t c)
{
    // These are exactly the four XML whitespace characters.
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// A recursive-descent parser over the fixed element shape DATAPACKET > METADATA > FIELDS/PARAMS,
// ROWDATA > ROW. It walks raw pointers into the source QString, so that string must outlive the
// reader. Each read* function consumes one element and returns false on the first error, and every
// caller passes that false upward.
class XmlReader {
public:
    XmlReader(const QString& text, MemDataSet& ds)
        : m_begin(text.constData()), m_p(m_begin), m_end(m_begin + text.size()), m_ds(ds)
    {
    }

    bool run();
    // Holds the message of the first failure only; it is empty after a successful run.
    QString error;

private:
    using AttrFn = bool (XmlReader::*)(QStringView name, QStringView value);

    bool fail(const QString& why);
    bool syntax(const char* what) { return fail(tr(what)); }
    bool atEnd() const { return m_p >= m_end; }
    bool at(QStringView s) const { return QStringView(m_p, m_end).startsWith(s); }
    char16_t peek() const { return atEnd() ? 0 : m_p->unicode(); }
    void skipSpace();
    bool skipMisc();
    bool skipUntil(QStringView terminator);
    bool readName(QStringView& name);
    bool readAttrValue(QStringView& value);
    bool decodeAttrValue(const QChar* from, QChar quote, QStringView& value);
    bool appendReference(const QChar*& p, const QChar* end);
    bool readAttrs(AttrFn onAttr, bool& empty, bool checkDuplicates = true);
    bool openTag(QStringView expected, bool& empty);
    bool nextChild(QStringView parent, QStringView& name, bool& done);
    bool childless(QStringView name, bool empty);

    bool readPacket();
    bool readMetadata();
    bool readFields();
    bool readParams();
    bool readRowData();
    bool readRow();

    bool ignoreAttr(QStringView, QStringView) { return true; }
    bool fieldAttr(QStringView name, QStringView value);
    bool rowAttr(QStringView name, QStringView value);
    bool addField();

    const QChar* m_begin;
    const QChar* m_p;
    const QChar* m_end;
    MemDataSet& m_ds;
    // Values decoded on the slow path live here, so such a value is valid only until the next
    // decode. The callbacks therefore copy or parse the value before returning.
    QString m_scratch;
    // The names stored here are views into the source text, so they stay valid for the whole
    // parse.
    QVarLengthArray<QStringView, 16> m_seenAttrs;

    // The raw text of the current FIELD's attributes, collected by fieldAttr and checked in
    // addField.
    struct PendingField {
        QString name, type, subtype, width, decimals;
    } m_field;
    // These may differ from the dataset's field names, because MemDataSet::addField can add a
    // suffix while ROW attributes keep the packet's spelling.
    QStringList m_names;  // per field, the name its ROW attributes carry
    std::vector<QVariant>* m_row = nullptr;
    // The column the next ROW attribute most likely names, used by rowAttr.
    int m_hint = 0;
};

bool XmlReader::fail(const QString& why)
{
    // The position is a 1-based character offset. Keeping only the first message stops a later,
    // more general failure from replacing the precise one.
    if (error.isEmpty())
        error = tr("XML 数据包无效（第 %1 个字符处）：%2").arg(m_p - m_begin + 1).arg(why);
    return false;
}

void XmlReader::skipSpace()
{
    while (!atEnd() && isSpace(m_p->unicode()))
        ++m_p;
}

bool XmlReader::skipUntil(QStringView terminator)
{
    // There is no nesting: the first terminator closes the comment or instruction.
    const qsizetype at = QStringView(m_p, m_end).indexOf(terminator);
    if (at < 0)
        return syntax("注释或处理指令没有结束。");
    m_p += at + terminator.size();
    return true;
}

// Whitespace, comments and processing instructions between elements.
bool XmlReader::skipMisc()
{
    for (;;) {
        skipSpace();
        if (at(u"<!--")) {
            if (!skipUntil(u"-->"))
                return false;
        } else if (at(u"<?")) {
            if (!skipUntil(u"?>"))
                return false;
        } else {
            return true;
        }
    }
}

// Reads the longest run of name characters and leaves m_p on the first character that is not one.
// An empty run is an error, which covers a stray character where a name must be.
bool XmlReader::readName(QStringView& name)
{
    const QChar* start = m_p;
    while (!atEnd()) {
        char32_t c = m_p->unicode();
        qsizetype len = 1;
        if (m_p->isHighSurrogate() && m_p + 1 < m_end && m_p[1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(m_p[0], m_p[1]);
            len = 2;
        }
        if (!(m_p == start ? xml::isNameStartChar(c) : xml::isNameChar(c)))
            break;
        m_p += len;
    }
    name = QStringView(start, m_p);
    return !name.isEmpty() || syntax("此处应为元素名或属性名。");
}

bool XmlReader::readAttrValue(QStringView& value)
{
    const QChar quote = atEnd() ? QChar() : *m_p;
    if (quote != u'"' && quote != u'\'')
        return syntax("属性值应以引号括起。");
    // The fast path returns a view straight into the source when the value contains no '&', '<' or
    // control character, with no copy made.
    const QChar* start = ++m_p;
    for (; m_p < m_end; ++m_p) {
        const char16_t c = m_p->unicode();
        if (c == quote) {
            value = QStringView(start, m_p++);
            return true;
        }
        if (c < 0x20 || c == u'&' || c == u'<')
            return decodeAttrValue(start, quote, value);
    }
    return syntax("属性值没有结束。");
}

// The slow path: references and whitespace normalisation into a scratch string.
bool XmlReader::decodeAttrValue(const QChar* from, QChar quote, QStringView& value)
{
    m_scratch.clear();
    m_scratch.append(QStringView(from, m_p));
    while (m_p < m_end && *m_p != quote) {
        const char16_t c = m_p->unicode();
        if (c == u'<')
            return syntax("属性值中不能有“<”。");
        if (c == u'&') {
            if (!appendReference(m_p, m_end))
                return false;
            continue;
        }
        // Control characters other than the four whitespace characters are rejected.
        if (c < 0x20 && !isSpace(c))
            return syntax("属性值中有不允许的控制字符。");
        // A CR LF pair counts as one line break, so it becomes a single space.
        if (c == u'\r' && m_p + 1 < m_end && m_p[1] == u'\n')
            ++m_p;
        // Literal whitespace becomes a space as normalisation requires. A tab written as "&#9;"
        // goes through appendReference instead and stays a tab.
        m_scratch.append(isSpace(c) ? QChar(u' ') : *m_p);
        ++m_p;
    }
    if (m_p >= m_end)
        return syntax("属性值没有结束。");
    ++m_p;
    value = m_scratch;
    return true;
}

bool XmlReader::appendReference(const QChar*& p, const QChar* end)
{
    // Looks for ';' within the next 12 characters, which is enough for the longest valid reference
    // "&#x10FFFF;". p points at '&', so ref below excludes both '&' and ';'.
    const qsizetype semi = QStringView(p, end).left(12).indexOf(u';');
    if (semi < 0)
        return syntax("实体引用无效。");
    const QStringView ref(p + 1, p + semi);
    static constexpr std::pair<QStringView, char16_t> kNamed[] = {
        {u"amp", u'&'}, {u"lt", u'<'}, {u"gt", u'>'}, {u"quot", u'"'}, {u"apos", u'\''}};
    std::optional<char32_t> c;
    for (const auto& [name, ch] : kNamed)
        if (ref == name)
            c = ch;
    if (!c && ref.startsWith(u'#'))
        c = charRefValue(ref.mid(1));
    if (!c)
        return syntax("实体引用无效。");
    // fromUcs4 yields one or two UTF-16 units, so characters above U+FFFF come back as surrogate
    // pairs.
    m_scratch.append(QStringView(QChar::fromUcs4(*c)));
    p += semi + 1;
    return true;
}

// Attributes up to '>' (empty = false) or '/>' (empty = true).
bool XmlReader::readAttrs(AttrFn onAttr, bool& empty, bool checkDuplicates)
{
    m_seenAttrs.clear();
    for (;;) {
        // Whitespace is noted before skipping it. Every attribute, including the first after the
        // element name, must follow whitespace: <ROW a="1"b="2"/> fails.
        const bool spaced = !atEnd() && isSpace(peek());
        skipSpace();
        if (at(u"/>") || at(u">")) {
            empty = at(u"/>");
            m_p += empty ? 2 : 1;
            return true;
        }
        QStringView name, value;
        if (!spaced)
            return syntax("属性之间应有空白。");
        if (!readName(name))
            return false;
        skipSpace();
        if (peek() != u'=')
            return syntax("属性名后应为“=”。");
        ++m_p;
        skipSpace();
        if (!readAttrValue(value))
            return false;
        // ROW turns this off and detects duplicates through already-set cells instead.
        if (checkDuplicates) {
            if (m_seenAttrs.contains(name))
                return syntax("元素有重复的属性。");
            m_seenAttrs.append(name);
        }
        if (!(this->*onAttr)(name, value))
            return false;
    }
}

// The next child element's name, or done after the parent's end tag.
bool XmlReader::nextChild(QStringView parent, QStringView& name, bool& done)
{
    if (!skipMisc())
        return false;
    if (at(u"</")) {
        m_p += 2;
        // The end tag must close the given parent, and whitespace is allowed before '>': "</FIELDS
        // >" is accepted.
        if (!readName(name) || name != parent)
            return syntax("结束标记与开始标记不匹配。");
        skipSpace();
        if (peek() != u'>')
            return syntax("结束标记没有结束。");
        ++m_p;
        done = true;
        return true;
    }
    // Text, CDATA and DOCTYPE between elements are not part of the packet's shape, so they are
    // rejected.
    if (peek() != u'<' || at(u"<!"))
        return atEnd() ? syntax("数据包不完整。") : syntax("此处只能有元素。");
    ++m_p;
    done = false;
    // m_p is left on the child's attributes, so the caller must read them next.
    return readName(name);
}

// An element that may not have children: "<x .../>" or "<x ...></x>".
bool XmlReader::childless(QStringView name, bool empty)
{
    // "<x/>" is complete; otherwise the very next thing must be the matching end tag.
    if (empty)
        return true;
    QStringView child;
    bool done = false;
    if (!nextChild(name, child, done))
        return false;
    return done || syntax("此元素不能有子元素。");
}

bool XmlReader::openTag(QStringView expected, bool& empty)
{
    QStringView name;
    if (peek() != u'<')
        return atEnd() ? syntax("数据包不完整。") : syntax("此处应为元素。");
    ++m_p;
    // Reports the expected name even when the actual problem is an unreadable name.
    if (!readName(name) || name != expected)
        return fail(tr("此处应为元素 %1。").arg(expected));
    return readAttrs(&XmlReader::ignoreAttr, empty);
}

bool XmlReader::run()
{
    // A leading byte-order mark is allowed and skipped.
    if (peek() == 0xFEFF)
        ++m_p;
    bool empty = false;
    if (!skipMisc() || !openTag(u"DATAPACKET", empty))
        return false;
    // An empty DATAPACKET has no METADATA and therefore no fields.
    if (empty)
        return syntax("数据包缺少字段定义。");
    if (!readPacket() || !skipMisc())
        return false;
    // Only whitespace, comments and processing instructions may follow the closing tag.
    return atEnd() || syntax("数据包结束后还有内容。");
}

bool XmlReader::readPacket()
{
    bool empty = false;
    if (!skipMisc() || !openTag(u"METADATA", empty))
        return false;
    if (empty)
        return syntax("数据包缺少字段定义。");
    if (!readMetadata())
        return false;
    QStringView child;
    bool done = false;
    if (!nextChild(u"DATAPACKET", child, done))
        return false;
    if (done)
        return true;  // no ROWDATA: no rows
    // A failure inside readAttrs has already set its own message, and syntax here keeps that first
    // one.
    if (child != u"ROWDATA" || !readAttrs(&XmlReader::ignoreAttr, empty))
        return syntax("此处应为元素 ROWDATA。");
    // An empty "<ROWDATA/>" gives a dataset with fields and no rows.
    if (!empty && !readRowData())
        return false;
    // ROWDATA must be the last child of DATAPACKET.
    return nextChild(u"DATAPACKET", child, done) && (done || syntax("ROWDATA 之后不能有元素。"));
}

bool XmlReader::readMetadata()
{
    bool sawFields = false;
    for (;;) {
        QStringView child;
        bool done = false;
        if (!nextChild(u"METADATA", child, done))
            return false;
        if (done)
            return sawFields || syntax("数据包缺少字段定义。");
        // Only the first FIELDS is read. A second one fails as an unrecognised element, while
        // PARAMS may appear any number of times.
        if (child == u"FIELDS" && !sawFields) {
            sawFields = true;
            if (!readFields())
                return false;
        } else if (child != u"PARAMS" || !readParams()) {
            // When readParams has failed, its message is already stored and stays in place.
            return fail(tr("METADATA 中有不认识的元素 %1。").arg(child));
        }
    }
}

bool XmlReader::readParams()
{
    bool empty = false;
    // PARAMS attributes are ignored and the element may not have children.
    return readAttrs(&XmlReader::ignoreAttr, empty) && childless(u"PARAMS", empty);
}

bool XmlReader::readFields()
{
    bool empty = false;
    if (!readAttrs(&XmlReader::ignoreAttr, empty))
        return false;
    // "<FIELDS/>" starts with done set, giving zero fields.
    for (bool done = empty; !done;) {
        QStringView child;
        if (!nextChild(u"FIELDS", child, done))
            return false;
        if (done)
            break;
        if (child != u"FIELD")
            return fail(tr("FIELDS 中有不认识的元素 %1。").arg(child));
        // Resetting clears the previous field's attributes, so a FIELD without WIDTH does not
        // inherit one.
        m_field = {};
        if (!readAttrs(&XmlReader::fieldAttr, empty) || !childless(u"FIELD", empty) || !addField())
            return false;
    }
    return true;
}

bool XmlReader::fieldAttr(QStringView name, QStringView value)
{
    // Attribute names are matched with their exact case. Any other attribute is ignored.
    const std::pair<QStringView, QString*> known[] = {{u"attrname", &m_field.name},
                                                      {u"fieldtype", &m_field.type},
                                                      {u"SUBTYPE", &m_field.subtype},
                                                      {u"WIDTH", &m_field.width},
                                                      {u"DECIMALS", &m_field.decimals}};
    for (const auto& [key, target] : known)
        if (name == key)
            *target = value.toString();
    return true;
}

bool XmlReader::addField()
{
    if (m_field.name.isEmpty() || m_field.type.isEmpty())
        return syntax("字段定义缺少 attrname 或 fieldtype。");
    // This check is case-sensitive, so "Id" and "ID" are both accepted. The dataset then renames
    // the second to "ID_1", while rows keep addressing it as "ID" through m_names.
    if (m_names.contains(m_field.name))
        return fail(tr("字段名“%1”重复。").arg(m_field.name));
    const TypeInfo* type = typeByXmlName(m_field.type, m_field.subtype);
    if (!type)
        return fail(tr("字段“%1”的类型“%2”不受支持。").arg(m_field.name, m_field.type));
    // A missing WIDTH or DECIMALS counts as 0.
    const auto width =
        m_field.width.isEmpty() ? std::optional<std::int64_t>(0) : numtext::parseInt(m_field.width);
    const auto scale = m_field.decimals.isEmpty() ? std::optional<std::int64_t>(0)
                                                  : numtext::parseInt(m_field.decimals);
    // Both values are checked for every field type, even though only String keeps the width and
    // only Decimal keeps the scale.
    if (!width || *width < 0 || *width > std::numeric_limits<int>::max() || !scale || *scale < 0 ||
        *scale > Decimal::kMaxScale)
        return fail(tr("字段“%1”的宽度或小数位数无效。").arg(m_field.name));
    FieldDef def;
    def.name = m_field.name;
    def.type = type->type;
    def.size = type->type == FieldType::String ? int(*width) : 0;
    def.scale = type->type == FieldType::Decimal ? int(*scale) : 0;
    m_ds.addField(std::move(def));
    m_names.append(m_field.name);
    return true;
}

bool XmlReader::readRowData()
{
    for (;;) {
        QStringView child;
        bool done = false;
        if (!nextChild(u"ROWDATA", child, done))
            return false;
        if (done)
            return true;
        if (child != u"ROW")
            return fail(tr("ROWDATA 中有不认识的元素 %1。").arg(child));
        if (!readRow())
            return false;
    }
}

bool XmlReader::readRow()
{
    // The row is appended with one NULL cell per field before its attributes are read. On failure
    // fromXmlPacket discards the whole dataset, so a partly filled row never remains.
    m_row = &RowAccess::appendRow(m_ds);
    m_hint = 0;
    bool empty = false;
    // Duplicates show as a cell already set, cheaper than comparing names.
    return readAttrs(&XmlReader::rowAttr, empty, false) && childless(u"ROW", empty);
}

bool XmlReader::rowAttr(QStringView name, QStringView value)
{
    // The writer emits attributes in field order and skips NULLs, so the name usually sits at
    // m_hint. With fields A, B, C and a row holding A and C, A matches at 0 and sets the hint to
    // 1. C then misses B and is found by the scan at 2.
    int col = m_hint < m_names.size() && m_names[m_hint] == name ? m_hint : -1;
    for (int i = 0; col < 0 && i < m_names.size(); ++i)
        if (m_names[i] == name)
            col = i;
    if (col < 0)
        return fail(tr("行中的属性“%1”不是字段。").arg(name));
    QVariant& cell = (*m_row)[col];
    // A parsed cell is never NULL, because an invalid result fails just below. A set cell can
    // therefore only mean the attribute appeared twice.
    if (cell.isValid())
        return syntax("元素有重复的属性。");
    cell = parseValue(value, m_ds.field(col));
    if (!cell.isValid())
        return fail(badValue(m_names[col], value));
    // The next attribute is expected to name the following field.
    m_hint = col + 1;
    return true;
}

}  // namespace

bool fromXmlPacket(const QString& xml, MemDataSet& ds, QString* error)
{
    // The dataset is emptied first because the reader only appends fields and rows.
    ds.clearFields();
    XmlReader reader(xml, ds);
    if (reader.run())
        return true;
    // After a failure nothing partial is kept: fields and rows read so far are removed.
    ds.clearFields();
    if (error)
        *error = reader.error;
    return false;
}

}  // namespace zn::data
