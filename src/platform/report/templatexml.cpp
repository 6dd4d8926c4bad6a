/*
 * Reads and writes report templates in a strict XML format. Reading pulls elements one at a time
 * with QXmlStreamReader. Each element's attributes are wrapped in an Attrs that marks every
 * attribute it hands out, and finish rejects any that remain, so a misspelt or misplaced attribute
 * is an error rather than being ignored. Any problem throws a ReadError with a line number, which
 * readTemplate turns into a message, and checkBands checks child-band links once the whole tree is
 * read. Writing emits only values that differ from a default object or from the applied style,
 * passed through xmlSafe, so the output reads back into the same template.
 */
#include "platform/report/templatexml.h"

#include <algorithm>
#include <exception>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace zn::report {

namespace {

// Files that declare a higher version are refused; any version from 1 up to this one is read.
constexpr int kFormatVersion = 1;
constexpr int kMaxLength = 1000000;  // 10 m: longer than any paper or band
// Font sizes are kept in tenths of a point everywhere in this file.
constexpr int kMaxFontSize = 10000;  // 1000 pt in tenths

// One row of a name table. The first row of each table is also the fallback used by enumText.
template <class E>
struct EnumName {
    E value;
    const char* name;
};

constexpr EnumName<Orientation> kOrientations[] = {{Orientation::Portrait, "portrait"},
                                                   {Orientation::Landscape, "landscape"}};
constexpr EnumName<LineStyle> kLineStyles[] = {{LineStyle::Solid, "solid"},
                                               {LineStyle::Dash, "dash"},
                                               {LineStyle::Dot, "dot"},
                                               {LineStyle::DashDot, "dashDot"}};
constexpr EnumName<HAlign> kHAligns[] = {{HAlign::Left, "left"},
                                         {HAlign::Center, "center"},
                                         {HAlign::Right, "right"},
                                         {HAlign::Justify, "justify"}};
constexpr EnumName<VAlign> kVAligns[] = {
    {VAlign::Top, "top"}, {VAlign::Center, "center"}, {VAlign::Bottom, "bottom"}};
constexpr EnumName<PrintOn> kPrintOns[] = {{PrintOn::AllPages, "allPages"},
                                           {PrintOn::FirstPage, "firstPage"},
                                           {PrintOn::LastPage, "lastPage"},
                                           {PrintOn::NotLastPage, "notLastPage"},
                                           {PrintOn::NotFirstPage, "notFirstPage"}};
constexpr EnumName<ImageFit> kImageFits[] = {{ImageFit::Stretch, "stretch"},
                                             {ImageFit::KeepAspect, "keepAspect"},
                                             {ImageFit::Center, "center"}};

template <class E, size_t N>
QString enumText(const EnumName<E> (&table)[N], E value)
{
    // Linear search. A value not listed falls back to the first entry's name, so an unlisted
    // orientation would be written as "portrait".
    for (const auto& e : table)
        if (e.value == value)
            return QLatin1String(e.name);
    return QLatin1String(table[0].name);
}

// Band attributes that only some kinds of band carry.
enum class BandAttr { PrintOn, Repeat, Data, MasterOnly, MinRowCount, Group };

bool applies(BandKind k, BandAttr a)
{
    // Used by both the reader and the writer. An attribute is read and written only for the kinds
    // listed here; on any other kind it is never taken, so Attrs::finish reports it as unknown.
    switch (a) {
        case BandAttr::PrintOn:
            return k == BandKind::PageHeader || k == BandKind::PageFooter;
        case BandAttr::Repeat:
            return k == BandKind::MasterHeader || k == BandKind::DetailHeader ||
                   k == BandKind::GroupHeader;
        case BandAttr::Data:
            return k == BandKind::MasterData || k == BandKind::DetailData;
        case BandAttr::MasterOnly:
            return k == BandKind::MasterData;
        case BandAttr::MinRowCount:
            return k == BandKind::DetailData;
        case BandAttr::Group:
            return k == BandKind::GroupHeader;
    }
    return false;
}

QString colorText(const QColor& c)
{
    // Invalid is "none", opaque is #rrggbb, and anything with alpha below 255 is #aarrggbb. These
    // are exactly the forms parseColor accepts.
    if (!c.isValid())
        return QStringLiteral("none");
    return c.alpha() == 255 ? c.name(QColor::HexRgb) : c.name(QColor::HexArgb);
}

QString fontSizeText(int tenths)
{
    // Tenths to point text: 120 gives "12" and 105 gives "10.5".
    return tenths % 10 == 0 ? QString::number(tenths / 10)
                            : QString::number(tenths / 10) + u'.' + QString::number(tenths % 10);
}

QString penText(const Pen& p)
{
    // All three pen parts are always written, in the order parsePen reads them.
    return QString::number(p.width) + u' ' + colorText(p.color) + u' ' +
           enumText(kLineStyles, p.style);
}

QString borderText(const Border& b)
{
    return b.visible ? penText(b.pen) : QStringLiteral("none");
}

QString xmlSafe(const QString& s)
{
    const auto bad = [&](qsizetype i) {
        const char16_t c = s[i].unicode();
        if (c < 0x20)
            return c != u'\t' && c != u'\n' && c != u'\r';
        if (c == 0xfffe || c == 0xffff)
            return true;
        if (QChar::isHighSurrogate(c))
            return i + 1 >= s.size() || !QChar::isLowSurrogate(s[i + 1].unicode());
        if (QChar::isLowSurrogate(c))
            return i == 0 || !QChar::isHighSurrogate(s[i - 1].unicode());
        return false;
    };
    qsizetype i = 0;
    // The scan stops at the first bad character, so a string with none is returned as it is
    // without building a new one.
    while (i < s.size() && !bad(i))
        ++i;
    if (i == s.size())
        return s;
    QString out = s.left(i);
    for (; i < s.size(); ++i)
        if (!bad(i))
            out += s[i];
    return out;
}

// ---------------------------------------------------------------- reading

struct ReadError {
    // Line of the element where the problem was found.
    qint64 line;
    QString message;
};

// The attributes of one element: each is taken at most once, and whatever is left when the
// element is done is an attribute this format does not have.
class Attrs {
public:
    // The line is captured at the start tag, so errors point at the element's line even after
    // reading has moved past it. m_used holds one flag per attribute.
    Attrs(const QXmlStreamReader& x, qint64 line)
        : m_element(x.qualifiedName().toString()),
          m_attrs(x.attributes()),
          m_used(size_t(m_attrs.size()), false),
          m_line(line)
    {
    }

    qint64 line() const { return m_line; }
    const QString& element() const { return m_element; }

    // Throws, so callers need no return value after calling it.
    [[noreturn]] void fail(const QString& message) const { throw ReadError{m_line, message}; }

    std::optional<QString> text(const char* name)
    {
        // Returns the first attribute of this name that has not been taken yet and marks it taken.
        // An absent attribute gives nullopt, which leaves the caller's default in place.
        for (qsizetype i = 0; i < m_attrs.size(); ++i) {
            if (!m_used[size_t(i)] && m_attrs[i].qualifiedName() == QLatin1String(name)) {
                m_used[size_t(i)] = true;
                return m_attrs[i].value().toString();
            }
        }
        return std::nullopt;
    }

    QString required(const char* name)
    {
        auto v = text(name);
        if (!v)
            fail(QStringLiteral("<%1> 缺少属性 %2").arg(m_element, QLatin1String(name)));
        return *v;
    }

    void integer(const char* name, int& out, int min, int max)
    {
        // An absent attribute leaves out as it was, so it keeps its default.
        if (auto v = text(name))
            out = parseInteger(name, *v, min, max);
    }

    int parseInteger(const char* name, const QString& v, int min, int max) const
    {
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        // Only an optional leading minus followed by digits counts as plain, so "+5", " 5" and
        // "1e3" fail. A lone "-" is plain but fails in toLongLong.
        const bool plain = !v.isEmpty() && (v[0] == u'-' || v[0].isDigit()) &&
                           std::all_of(v.begin() + 1, v.end(), [](QChar c) { return c.isDigit(); });
        // The range is checked on the 64-bit value before the cast, so "99999999999" fails the
        // range check instead of wrapping.
        if (!ok || !plain || n < min || n > max)
            fail(QStringLiteral("属性 %1 的值“%2”不是 %3 到 %4 之间的整数")
                     .arg(QLatin1String(name), v)
                     .arg(min)
                     .arg(max));
        return int(n);
    }

    void boolean(const char* name, bool& out)
    {
        if (auto v = text(name)) {
            // Only the exact lowercase words are accepted; "1" or "True" fails.
            if (*v == u"true")
                out = true;
            else if (*v == u"false")
                out = false;
            else
                fail(QStringLiteral("属性 %1 的值“%2”应为 true 或 false")
                         .arg(QLatin1String(name), *v));
        }
    }

    template <class E, size_t N>
    void enumeration(const char* name, E& out, const EnumName<E> (&table)[N])
    {
        if (auto v = text(name))
            out = parseEnum(name, *v, table);
    }

    template <class E, size_t N>
    E parseEnum(const char* name, const QString& v, const EnumName<E> (&table)[N]) const
    {
        // The error lists every allowed name. fail never returns, so no fallback return is needed
        // after the loop.
        QStringList names;
        for (const auto& e : table) {
            if (v == QLatin1String(e.name))
                return e.value;
            names << QLatin1String(e.name);
        }
        fail(QStringLiteral("属性 %1 的值“%2”无效，可用的值：%3")
                 .arg(QLatin1String(name), v, names.join(QStringLiteral("、"))));
    }

    void color(const char* name, QColor& out)
    {
        if (auto v = text(name))
            out = parseColor(name, *v);
    }

    QColor parseColor(const char* name, const QString& v) const
    {
        if (v == u"none")
            return QColor();
        // Hex digits may be in either case.
        const bool hex = (v.size() == 7 || v.size() == 9) && v[0] == u'#' &&
                         std::all_of(v.begin() + 1, v.end(), [](QChar c) {
                             return c.isDigit() || (c.toLower() >= u'a' && c.toLower() <= u'f');
                         });
        if (!hex)
            fail(QStringLiteral("属性 %1 的值“%2”不是颜色（#rrggbb、#aarrggbb 或 none）")
                     .arg(QLatin1String(name), v));
        const uint n = v.mid(1).toUInt(nullptr, 16);
        // A seven-character colour gets full alpha, so "#ff0000" becomes 0xffff0000. Nine
        // characters are read as ARGB, so "#80ff0000" is half-transparent red.
        QColor c = QColor::fromRgba(v.size() == 7 ? (0xff000000u | n) : n);
        return c;
    }

    void fontSize(const char* name, int& out)
    {
        const auto v = text(name);
        if (!v)
            return;
        // Points with at most one decimal: 10.5 is 五号.
        const qsizetype dot = v->indexOf(u'.');
        const QString whole = dot < 0 ? *v : v->left(dot);
        const QString frac = dot < 0 ? QString() : v->mid(dot + 1);
        // The whole part has 1 to 4 digits, and a dot must be followed by exactly one digit.
        // "10.5" gives 105 and "1000" gives 10000; "10.", ".5" and "0.05" are rejected. The
        // four-digit limit keeps whole.toInt() * 10 within int.
        const bool digits =
            !whole.isEmpty() && whole.size() <= 4 && frac.size() <= 1 &&
            (dot < 0 || frac.size() == 1) &&
            std::all_of(whole.begin(), whole.end(), [](QChar c) { return c.isDigit(); }) &&
            std::all_of(frac.begin(), frac.end(), [](QChar c) { return c.isDigit(); });
        const int tenths = digits ? whole.toInt() * 10 + (frac.isEmpty() ? 0 : frac.toInt()) : 0;
        // "0" passes the digit test but gives 0 tenths, and "1000.1" gives 10001; both fail the
        // range.
        if (!digits || tenths < 1 || tenths > kMaxFontSize)
            fail(QStringLiteral("属性 %1 的值“%2”不是字号（磅，最多一位小数，0.1 到 1000）")
                     .arg(QLatin1String(name), *v));
        out = tenths;
    }

    // "width color style", "width color", "width" (the rest as the pen had it).
    void pen(const char* name, Pen& out)
    {
        if (auto v = text(name))
            out = parsePen(name, *v, out);
    }

    Pen parsePen(const char* name, const QString& v, Pen base) const
    {
        // An empty value or more than three parts fails. Parts left out keep the base pen's
        // values: "2 #ff0000" on a dashed pen gives a width-2, red, dashed pen. The width must be
        // 0 to 10000.
        const QStringList parts = v.split(u' ', Qt::SkipEmptyParts);
        if (parts.isEmpty() || parts.size() > 3)
            fail(
                QStringLiteral("属性 %1 的值“%2”应为“粗细 颜色 线型”").arg(QLatin1String(name), v));
        base.width = parseInteger(name, parts[0], 0, 10000);
        if (parts.size() > 1)
            base.color = parseColor(name, parts[1]);
        if (parts.size() > 2)
            base.style = parseEnum(name, parts[2], kLineStyles);
        return base;
    }

    void border(const char* name, Border& out)
    {
        if (auto v = text(name)) {
            // "none" resets the whole border to its default and drops the pen, which is the case
            // writeBorder relies on. Any other value is parsed onto the existing pen and makes the
            // border visible.
            if (*v == u"none") {
                out = Border();  // an invisible border keeps no pen
            } else {
                out.pen = parsePen(name, *v, out.pen);
                out.visible = true;
            }
        }
    }

    void finish() const
    {
        // Only the first unused attribute is reported. Call this after every attribute the element
        // may carry has been taken.
        for (qsizetype i = 0; i < m_attrs.size(); ++i)
            if (!m_used[size_t(i)])
                fail(QStringLiteral("<%1> 没有属性 %2")
                         .arg(m_element, m_attrs[i].qualifiedName().toString()));
    }

private:
    QString m_element;
    QXmlStreamAttributes m_attrs;
    std::vector<bool> m_used;
    qint64 m_line;
};

// Holds the stream reader and the start line of each band read so far. m_bandLines only grows, so
// one Reader reads one document.
class Reader {
public:
    explicit Reader(const QByteArray& xml) : m_x(xml) {}

    ReportTemplate read()
    {
        ReportTemplate t;
        // The first element of the document must be report.
        if (!nextElement())
            fail(QStringLiteral("文件是空的，没有 <report>"));
        if (m_x.qualifiedName() != u"report")
            fail(QStringLiteral("根元素是 <%1>，报表模板的根元素应为 <report>")
                     .arg(m_x.qualifiedName().toString()));
        {
            Attrs a = attrs();
            int version = kFormatVersion;
            // A missing version counts as the current one.
            a.integer("version", version, 1, 1000000);
            if (version > kFormatVersion)
                a.fail(QStringLiteral("模板格式版本 %1 比本程序认识的（%2）新")
                           .arg(version)
                           .arg(kFormatVersion));
            t.name = a.text("name").value_or(QString());
            a.finish();
        }
        // Sections in their order; each at most once, the page required.
        static const char* const kSections[] = {"page", "datasets", "styles", "variables", "bands"};
        // stage is the index of the last section read. Requiring each new section to be above it
        // rejects both repeats and wrong order, such as styles after bands, and only page may come
        // first.
        int stage = -1;
        while (nextElement()) {
            int section = -1;
            for (int i = 0; i < 5; ++i)
                if (m_x.qualifiedName() == QLatin1String(kSections[i]))
                    section = i;
            if (section < 0)
                failUnknownElement();
            if (section <= stage)
                fail(QStringLiteral("<%1> 重复或次序不对（次序：page、datasets、styles、"
                                    "variables、bands）")
                         .arg(m_x.qualifiedName().toString()));
            if (stage < 0 && section != 0)
                fail(QStringLiteral("<report> 的第一个元素应为 <page>"));
            stage = section;
            switch (section) {
                case 0:
                    readPage(t.page);
                    break;
                case 1:
                    readDataSets(t);
                    break;
                case 2:
                    readStyles(t);
                    break;
                case 3:
                    readVariables(t);
                    break;
                case 4:
                    readBands(t);
                    break;
            }
        }
        if (stage < 0)
            fail(QStringLiteral("<report> 缺少 <page>"));
        // Reads on past the end of report, so broken or truncated trailing content is still
        // reported as an XML error.
        while (!m_x.atEnd()) {
            m_x.readNext();
            checkXml();
        }
        // Links are checked only after every band is read, because a child may name a band that
        // comes later.
        checkBands(t);
        return t;
    }

private:
    [[noreturn]] void fail(const QString& message) const
    {
        throw ReadError{m_x.lineNumber(), message};
    }

    void checkXml() const
    {
        if (m_x.hasError())
            fail(QStringLiteral("XML 格式错误或文件不完整（%1）").arg(m_x.errorString()));
    }

    [[noreturn]] void failUnknownElement() const
    {
        fail(QStringLiteral("未知的元素 <%1>").arg(m_x.qualifiedName().toString()));
    }

    // Takes the line of the start tag the reader is on now.
    Attrs attrs() const { return Attrs(m_x, m_x.lineNumber()); }

    // The next child element of the current one; false at its end. Text between elements
    // must be blank.
    bool nextElement()
    {
        while (true) {
            // Callers loop with while (nextElement()) over the children. After a true return the
            // reader is on a child's start tag, and that child must be consumed to its end (by
            // expectEmpty, elementText or its own loop) before the next call, or its children
            // would be taken for siblings. Comments and processing instructions fall to default
            // and are skipped.
            const auto token = m_x.readNext();
            checkXml();
            switch (token) {
                case QXmlStreamReader::StartElement:
                    return true;
                case QXmlStreamReader::EndElement:
                case QXmlStreamReader::EndDocument:
                    return false;
                case QXmlStreamReader::Characters:
                    if (!m_x.isWhitespace())
                        fail(QStringLiteral("元素之间不应有文字“%1”")
                                 .arg(m_x.text().left(20).toString()));
                    break;
                default:
                    break;
            }
        }
    }

    void expectEmpty()
    {
        // Consumes up to the current element's end tag; any child element is reported as unknown.
        if (nextElement())
            failUnknownElement();
    }

    // Character data up to the end of the current element.
    QString elementText()
    {
        QString out;
        while (true) {
            // Character references such as &#13; come back as part of the text, so the carriage
            // returns Writer escapes survive. Comments inside the text are skipped.
            const auto token = m_x.readNext();
            checkXml();
            switch (token) {
                case QXmlStreamReader::Characters:
                    out += m_x.text();
                    break;
                case QXmlStreamReader::StartElement:
                    // fail throws, so this case never falls through into returning.
                    fail(QStringLiteral("文字里不能有元素 <%1>")
                             .arg(m_x.qualifiedName().toString()));
                case QXmlStreamReader::EndElement:
                case QXmlStreamReader::EndDocument:
                    return out;
                default:
                    break;
            }
        }
    }

    void readPage(PageSetup& p)
    {
        Attrs a = attrs();
        // The page is reset first, so attributes left out take their default values rather than
        // earlier ones.
        p = PageSetup();
        const auto paper = a.text("paper");
        p.paperName = paper.value_or(QString());
        // A known paper supplies the size, and its name is stored as the table spells it. Explicit
        // width and height are read afterwards and override that size.
        const auto named = findPaper(p.paperName);
        if (named) {
            p.paperName = QLatin1String(named->name);
            p.width = named->width;
            p.height = named->height;
        }
        const auto width = a.text("width");
        const auto height = a.text("height");
        // A missing or unknown paper name needs both width and height.
        if (!named && (!width || !height))
            a.fail(p.paperName.isEmpty()
                       ? QStringLiteral("<page> 要有纸张名 paper 或宽 width 和高 height")
                       : QStringLiteral("未知的纸张“%1”，请给出宽 width 和高 height")
                             .arg(p.paperName));
        if (width)
            p.width = a.parseInteger("width", *width, 1, kMaxLength);
        if (height)
            p.height = a.parseInteger("height", *height, 1, kMaxLength);
        a.enumeration("orientation", p.orientation, kOrientations);
        a.integer("left", p.margins.left, 0, kMaxLength);
        a.integer("top", p.margins.top, 0, kMaxLength);
        a.integer("right", p.margins.right, 0, kMaxLength);
        a.integer("bottom", p.margins.bottom, 0, kMaxLength);
        a.integer("columns", p.columns, 1, 100);
        a.integer("columnGap", p.columnGap, 0, kMaxLength);
        // finish runs before the margin check, so stray attributes are reported first.
        a.finish();
        // Margins that add up to the whole sheet width or height leave no printable area.
        if (p.margins.left + p.margins.right >= p.sheetWidth() ||
            p.margins.top + p.margins.bottom >= p.sheetHeight())
            a.fail(QStringLiteral("页边距占满了整张纸"));
        expectEmpty();
    }

    void readDataSets(ReportTemplate& t)
    {
        expectNoAttributes();
        QSet<QString> names;
        while (nextElement()) {
            if (m_x.qualifiedName() != u"dataset")
                failUnknownElement();
            Attrs a = attrs();
            DataSetInfo ds;
            ds.name = a.required("name");
            a.finish();
            // Dataset names are compared case-folded, so "Orders" and "orders" clash.
            if (ds.name.isEmpty() || names.contains(ds.name.toCaseFolded()))
                a.fail(QStringLiteral("数据集名“%1”为空或重复").arg(ds.name));
            names.insert(ds.name.toCaseFolded());
            // Field names are taken in order, with no check for duplicates.
            while (nextElement()) {
                if (m_x.qualifiedName() != u"field")
                    failUnknownElement();
                Attrs f = attrs();
                ds.fields << f.required("name");
                f.finish();
                expectEmpty();
            }
            t.dataSets.push_back(std::move(ds));
        }
    }

    void readStyles(ReportTemplate& t)
    {
        expectNoAttributes();
        while (nextElement()) {
            if (m_x.qualifiedName() != u"style")
                failUnknownElement();
            Attrs a = attrs();
            Style s;
            s.name = a.required("name");
            // A style name is checked through findStyle against the styles read before it.
            if (s.name.isEmpty() || t.findStyle(s.name))
                a.fail(QStringLiteral("样式名“%1”为空或重复").arg(s.name));
            readFont(a, s.font);
            a.color("color", s.color);
            a.color("fill", s.fill);
            readBorders(a, s.borders);
            a.enumeration("align", s.hAlign, kHAligns);
            a.enumeration("valign", s.vAlign, kVAligns);
            a.finish();
            expectEmpty();
            t.styles.push_back(std::move(s));
        }
    }

    void readVariables(ReportTemplate& t)
    {
        expectNoAttributes();
        QSet<QString> names;
        while (nextElement()) {
            if (m_x.qualifiedName() != u"variable")
                failUnknownElement();
            Attrs a = attrs();
            Variable v;
            v.name = a.required("name");
            // The value is optional; a missing one gives an empty expression.
            v.expression = a.text("value").value_or(QString());
            a.finish();
            if (v.name.isEmpty() || names.contains(v.name.toCaseFolded()))
                a.fail(QStringLiteral("变量名“%1”为空或重复").arg(v.name));
            names.insert(v.name.toCaseFolded());
            expectEmpty();
            t.variables.push_back(std::move(v));
        }
    }

    void readBands(ReportTemplate& t)
    {
        expectNoAttributes();
        while (nextElement()) {
            if (m_x.qualifiedName() != u"band")
                failUnknownElement();
            Attrs a = attrs();
            Band b;
            const QString kind = a.required("kind");
            const auto k = bandKindFromName(kind);
            if (!k)
                a.fail(QStringLiteral("未知的区域类型“%1”").arg(kind));
            b.kind = *k;
            // Any number of bands may be unnamed; a named band is checked against the bands before
            // it.
            b.name = a.text("name").value_or(QString());
            if (!b.name.isEmpty() && t.findBand(b.name))
                a.fail(QStringLiteral("区域名“%1”重复").arg(b.name));
            a.integer("height", b.height, 0, kMaxLength);
            a.boolean("canGrow", b.canGrow);
            a.boolean("canShrink", b.canShrink);
            a.boolean("keepWithPrevious", b.keepWithPrevious);
            a.boolean("startNewPage", b.startNewPage);
            b.visibleIf = a.text("visible").value_or(QString());
            b.child = a.text("child").value_or(QString());
            // Attributes that belong to other kinds are not taken here, so finish rejects them.
            if (applies(b.kind, BandAttr::PrintOn))
                a.enumeration("printOn", b.printOn, kPrintOns);
            if (applies(b.kind, BandAttr::Repeat))
                a.boolean("repeatOnEveryPage", b.repeatOnEveryPage);
            if (applies(b.kind, BandAttr::Data)) {
                // Data bands require a dataset that is not empty; the filter is optional.
                b.dataSet = a.required("dataset");
                if (b.dataSet.isEmpty())
                    a.fail(QStringLiteral("数据区域的数据集 dataset 不能为空"));
                b.filter = a.text("filter").value_or(QString());
            }
            if (applies(b.kind, BandAttr::MasterOnly)) {
                a.boolean("newPagePerRow", b.newPagePerRow);
                a.boolean("restartPageNumbers", b.restartPageNumbers);
            }
            if (applies(b.kind, BandAttr::MinRowCount))
                b.minRowCount = a.text("minRowCount").value_or(QString());
            if (applies(b.kind, BandAttr::Group))
                b.groupExpression = a.text("groupBy").value_or(QString());
            a.finish();
            // m_bandLines stays parallel to t.bands, so checkBands can point at a band's start
            // line.
            m_bandLines.push_back(a.line());
            // Every child element of a band is read as an object.
            while (nextElement())
                b.objects.push_back(readObject(t));
            t.bands.push_back(std::move(b));
        }
    }

    // For section start tags that take no attributes: any attribute at all is reported by finish.
    void expectNoAttributes() const
    {
        Attrs a = attrs();
        a.finish();
    }

    // signedSize lets a line have a negative width or height; other objects take 0 or more.
    // Positions may have either sign within kMaxLength.
    void readBase(Attrs& a, ObjectBase& o, bool signedSize)
    {
        o.name = a.text("name").value_or(QString());
        a.integer("left", o.left, -kMaxLength, kMaxLength);
        a.integer("top", o.top, -kMaxLength, kMaxLength);
        a.integer("width", o.width, signedSize ? -kMaxLength : 0, kMaxLength);
        a.integer("height", o.height, signedSize ? -kMaxLength : 0, kMaxLength);
        o.visibleIf = a.text("visible").value_or(QString());
    }

    static void readFont(Attrs& a, Font& f)
    {
        if (auto family = a.text("font"))
            f.family = *family;
        a.fontSize("fontSize", f.size);
        a.boolean("bold", f.bold);
        a.boolean("italic", f.italic);
        a.boolean("underline", f.underline);
        a.boolean("strikeOut", f.strikeOut);
    }

    static void readBorders(Attrs& a, Borders& b)
    {
        a.border("borderLeft", b.left);
        a.border("borderTop", b.top);
        a.border("borderRight", b.right);
        a.border("borderBottom", b.bottom);
    }

    ReportObject readObject(const ReportTemplate& t)
    {
        const auto element = m_x.qualifiedName();
        Attrs a = attrs();
        if (element == u"text") {
            TextObject o;
            readBase(a, o, false);
            // The style is applied before the explicit attributes, so those override it: a bold
            // style with bold="false" gives text that is not bold. An unknown style name fails.
            if (auto style = a.text("style")) {
                const Style* s = t.findStyle(*style);
                if (!s)
                    a.fail(QStringLiteral("未知的样式“%1”").arg(*style));
                applyStyle(o, *s);
            }
            readFont(a, o.font);
            a.color("color", o.color);
            a.color("fill", o.fill);
            readBorders(a, o.borders);
            a.enumeration("align", o.hAlign, kHAligns);
            a.enumeration("valign", o.vAlign, kVAligns);
            a.boolean("wordWrap", o.wordWrap);
            a.boolean("canGrow", o.canGrow);
            a.boolean("canShrink", o.canShrink);
            a.integer("padding", o.padding, 0, kMaxLength);
            const auto number = a.text("numberFormat");
            const auto date = a.text("dateFormat");
            // Giving both format attributes fails; giving neither leaves the default format.
            if (number && date)
                a.fail(QStringLiteral("numberFormat 和 dateFormat 只能有一个"));
            if (number)
                o.format = {DisplayFormat::Kind::Number, *number};
            if (date)
                o.format = {DisplayFormat::Kind::Date, *date};
            a.boolean("hideZero", o.hideZero);
            a.finish();
            // The content is read last, because elementText consumes the element through its end
            // tag.
            o.text = elementText();
            return o;
        }
        if (element == u"line") {
            LineObject o;
            readBase(a, o, true);
            a.pen("pen", o.pen);
            a.finish();
            expectEmpty();
            return o;
        }
        if (element == u"rect") {
            RectObject o;
            readBase(a, o, false);
            a.pen("pen", o.pen);
            a.color("fill", o.fill);
            a.finish();
            expectEmpty();
            return o;
        }
        if (element == u"image") {
            ImageObject o;
            readBase(a, o, false);
            o.file = a.text("file").value_or(QString());
            o.field = a.text("field").value_or(QString());
            // Exactly one of file and field is required: both empty, or both given, fails.
            if (o.file.isEmpty() == o.field.isEmpty())
                a.fail(QStringLiteral("<image> 要有 file 或 field 之一"));
            a.enumeration("fit", o.fit, kImageFits);
            a.finish();
            expectEmpty();
            return o;
        }
        // Any other element inside a band is rejected; this throws, so nothing is returned here.
        failUnknownElement();
    }

    // Child bands must exist, be of the kind Child, and hang below one band each, without
    // a loop (the layout follows the chain).
    void checkBands(const ReportTemplate& t) const
    {
        // Maps a child's case-folded name to the index of the band that names it, so a second
        // parent is caught.
        QHash<QString, int> parentOf;
        for (size_t i = 0; i < t.bands.size(); ++i) {
            const Band& b = t.bands[i];
            if (b.child.isEmpty())
                continue;
            const Band* c = t.findBand(b.child);
            const auto err = [&](const QString& m) { throw ReadError{m_bandLines[i], m}; };
            // The first pass checks that each named child exists, is of the kind Child, is not the
            // band itself, and has only one parent.
            if (!c || c->kind != BandKind::Child)
                err(QStringLiteral("子区域“%1”不存在或不是 Child 区域").arg(b.child));
            if (c == &b)
                err(QStringLiteral("区域“%1”不能是自己的子区域").arg(b.name));
            const QString key = c->name.toCaseFolded();
            if (parentOf.contains(key))
                err(QStringLiteral("子区域“%1”挂在两个区域下").arg(b.child));
            parentOf.insert(key, int(i));
        }
        // The second pass follows each chain. A chain longer than the number of bands must revisit
        // some band. For example, A naming B and B naming A pass the first pass, but the walk from
        // A alternates between the two and fails when steps reaches 3.
        for (size_t i = 0; i < t.bands.size(); ++i) {
            const Band* b = &t.bands[i];
            for (size_t steps = 0; b && !b->child.isEmpty(); ++steps) {
                // The error is reported at the line of the band where the walk started.
                if (steps > t.bands.size())
                    throw ReadError{m_bandLines[i],
                                    QStringLiteral("子区域“%1”绕成了一个圈").arg(b->child)};
                b = t.findBand(b->child);
            }
        }
    }

    QXmlStreamReader m_x;
    std::vector<qint64> m_bandLines;
};

// ---------------------------------------------------------------- writing

class Writer {
public:
    // Output is indented by two spaces.
    explicit Writer(QByteArray* out) : m_w(out)
    {
        m_w.setAutoFormatting(true);
        m_w.setAutoFormattingIndent(2);
    }

    // The version is always written. The page is always written because the reader requires it;
    // the other sections are written only when not empty, since the reader accepts them missing.
    void write(const ReportTemplate& t)
    {
        m_w.writeStartDocument();
        m_w.writeStartElement(QStringLiteral("report"));
        attr(QStringLiteral("version"), QString::number(kFormatVersion));
        if (!t.name.isEmpty())
            attr(QStringLiteral("name"), t.name);
        writePage(t.page);
        if (!t.dataSets.empty()) {
            m_w.writeStartElement(QStringLiteral("datasets"));
            for (const DataSetInfo& ds : t.dataSets) {
                m_w.writeStartElement(QStringLiteral("dataset"));
                attr(QStringLiteral("name"), ds.name);
                for (const QString& f : ds.fields) {
                    m_w.writeEmptyElement(QStringLiteral("field"));
                    attr(QStringLiteral("name"), f);
                }
                m_w.writeEndElement();
            }
            m_w.writeEndElement();
        }
        if (!t.styles.empty()) {
            m_w.writeStartElement(QStringLiteral("styles"));
            for (const Style& s : t.styles) {
                // Each style is compared against a default Style, so only attributes that differ
                // from it appear.
                const Style base;
                m_w.writeEmptyElement(QStringLiteral("style"));
                attr(QStringLiteral("name"), s.name);
                writeFont(s.font, base.font);
                colorAttr("color", s.color, base.color);
                colorAttr("fill", s.fill, base.fill);
                writeBorders(s.borders, base.borders);
                enumAttr("align", kHAligns, s.hAlign, base.hAlign);
                enumAttr("valign", kVAligns, s.vAlign, base.vAlign);
            }
            m_w.writeEndElement();
        }
        if (!t.variables.empty()) {
            m_w.writeStartElement(QStringLiteral("variables"));
            for (const Variable& v : t.variables) {
                m_w.writeEmptyElement(QStringLiteral("variable"));
                attr(QStringLiteral("name"), v.name);
                // An empty expression is left out and reads back as empty.
                textAttr("value", v.expression);
            }
            m_w.writeEndElement();
        }
        if (!t.bands.empty()) {
            m_w.writeStartElement(QStringLiteral("bands"));
            for (const Band& b : t.bands)
                writeBand(t, b);
            m_w.writeEndElement();
        }
        m_w.writeEndElement();
        m_w.writeEndDocument();
    }

private:
    // Every value goes through here: XML cannot carry control characters or lone surrogates,
    // and a file holding one could not be read back.
    template <class Name>
    void attr(const Name& name, const QString& value)
    {
        m_w.writeAttribute(name, xmlSafe(value));
    }

    void textAttr(const char* name, const QString& v)
    {
        // An empty text is left out; the reader's value_or(QString()) restores it as empty.
        if (!v.isEmpty())
            attr(QLatin1String(name), v);
    }
    void intAttr(const char* name, int v, int base)
    {
        // These helpers write a value only when it differs from base. The reader leaves its
        // default in place when an attribute is absent, so base must be what the reader starts
        // from.
        if (v != base)
            attr(QLatin1String(name), QString::number(v));
    }
    void boolAttr(const char* name, bool v, bool base)
    {
        if (v != base)
            attr(QLatin1String(name), v ? QStringLiteral("true") : QStringLiteral("false"));
    }
    void colorAttr(const char* name, const QColor& v, const QColor& base)
    {
        if (v != base)
            attr(QLatin1String(name), colorText(v));
    }
    template <class E, size_t N>
    void enumAttr(const char* name, const EnumName<E> (&table)[N], E v, E base)
    {
        if (v != base)
            attr(QLatin1String(name), enumText(table, v));
    }

    void writePage(const PageSetup& p)
    {
        const PageSetup base;
        m_w.writeEmptyElement(QStringLiteral("page"));
        textAttr("paper", p.paperName);
        const auto named = findPaper(p.paperName);
        // The size is left out only for a known paper at exactly its table size, since the reader
        // then takes the size from the table. A known paper with an edited width writes both width
        // and height.
        if (!named || named->width != p.width || named->height != p.height) {
            attr(QStringLiteral("width"), QString::number(p.width));
            attr(QStringLiteral("height"), QString::number(p.height));
        }
        enumAttr("orientation", kOrientations, p.orientation, base.orientation);
        intAttr("left", p.margins.left, base.margins.left);
        intAttr("top", p.margins.top, base.margins.top);
        intAttr("right", p.margins.right, base.margins.right);
        intAttr("bottom", p.margins.bottom, base.margins.bottom);
        intAttr("columns", p.columns, base.columns);
        intAttr("columnGap", p.columnGap, base.columnGap);
    }

    void writeFont(const Font& f, const Font& base)
    {
        if (f.family != base.family)
            attr(QStringLiteral("font"), f.family);
        if (f.size != base.size)
            attr(QStringLiteral("fontSize"), fontSizeText(f.size));
        boolAttr("bold", f.bold, base.bold);
        boolAttr("italic", f.italic, base.italic);
        boolAttr("underline", f.underline, base.underline);
        boolAttr("strikeOut", f.strikeOut, base.strikeOut);
    }

    void writeBorder(const char* name, const Border& b, const Border& base)
    {
        // An invisible border's pen is not kept.
        if (b.visible != base.visible || (b.visible && b.pen != base.pen))
            attr(QLatin1String(name), borderText(b));
    }

    void writeBorders(const Borders& b, const Borders& base)
    {
        writeBorder("borderLeft", b.left, base.left);
        writeBorder("borderTop", b.top, base.top);
        writeBorder("borderRight", b.right, base.right);
        writeBorder("borderBottom", b.bottom, base.bottom);
    }

    void penAttr(const Pen& p)
    {
        // A default pen is left out, and the reader then keeps the default.
        if (p != Pen())
            attr(QStringLiteral("pen"), penText(p));
    }

    void writeBand(const ReportTemplate& t, const Band& b)
    {
        // Kind and height are always written; the flags only when they differ from a default Band.
        const Band base;
        m_w.writeStartElement(QStringLiteral("band"));
        attr(QStringLiteral("kind"), bandKindName(b.kind));
        textAttr("name", b.name);
        attr(QStringLiteral("height"), QString::number(b.height));
        boolAttr("canGrow", b.canGrow, base.canGrow);
        boolAttr("canShrink", b.canShrink, base.canShrink);
        boolAttr("keepWithPrevious", b.keepWithPrevious, base.keepWithPrevious);
        boolAttr("startNewPage", b.startNewPage, base.startNewPage);
        textAttr("visible", b.visibleIf);
        textAttr("child", b.child);
        // The same applies() gating as the reader, so only attributes the reader accepts for this
        // kind are written.
        if (applies(b.kind, BandAttr::PrintOn))
            enumAttr("printOn", kPrintOns, b.printOn, base.printOn);
        if (applies(b.kind, BandAttr::Repeat))
            boolAttr("repeatOnEveryPage", b.repeatOnEveryPage, base.repeatOnEveryPage);
        if (applies(b.kind, BandAttr::Data)) {
            // The dataset is always written for data bands, because the reader requires it.
            attr(QStringLiteral("dataset"), b.dataSet);
            textAttr("filter", b.filter);
        }
        if (applies(b.kind, BandAttr::MasterOnly)) {
            boolAttr("newPagePerRow", b.newPagePerRow, base.newPagePerRow);
            boolAttr("restartPageNumbers", b.restartPageNumbers, base.restartPageNumbers);
        }
        if (applies(b.kind, BandAttr::MinRowCount))
            textAttr("minRowCount", b.minRowCount);
        if (applies(b.kind, BandAttr::Group))
            textAttr("groupBy", b.groupExpression);
        for (const ReportObject& o : b.objects)
            std::visit([&](const auto& x) { writeObject(t, x); }, o);
        m_w.writeEndElement();
    }

    void writeBase(const ObjectBase& o)
    {
        textAttr("name", o.name);
        // Position and size are always written, whatever their values.
        attr(QStringLiteral("left"), QString::number(o.left));
        attr(QStringLiteral("top"), QString::number(o.top));
        attr(QStringLiteral("width"), QString::number(o.width));
        attr(QStringLiteral("height"), QString::number(o.height));
        textAttr("visible", o.visibleIf);
    }

    void writeObject(const ReportTemplate& t, const TextObject& o)
    {
        // Attributes the style (or the default) already gives are left out.
        TextObject base;
        // base is a default text object with the named style applied, as the reader does before
        // reading attributes. If the style name is empty or not found, base stays the plain
        // default.
        if (const Style* s = o.style.isEmpty() ? nullptr : t.findStyle(o.style))
            applyStyle(base, *s);
        m_w.writeStartElement(QStringLiteral("text"));
        writeBase(o);
        textAttr("style", o.style);
        writeFont(o.font, base.font);
        colorAttr("color", o.color, base.color);
        colorAttr("fill", o.fill, base.fill);
        writeBorders(o.borders, base.borders);
        enumAttr("align", kHAligns, o.hAlign, base.hAlign);
        enumAttr("valign", kVAligns, o.vAlign, base.vAlign);
        boolAttr("wordWrap", o.wordWrap, base.wordWrap);
        boolAttr("canGrow", o.canGrow, base.canGrow);
        boolAttr("canShrink", o.canShrink, base.canShrink);
        intAttr("padding", o.padding, base.padding);
        // The format is written only for Number or Date, matching the reader's two attributes.
        if (o.format.kind == DisplayFormat::Kind::Number)
            attr(QStringLiteral("numberFormat"), o.format.pattern);
        else if (o.format.kind == DisplayFormat::Kind::Date)
            attr(QStringLiteral("dateFormat"), o.format.pattern);
        boolAttr("hideZero", o.hideZero, base.hideZero);
        // A carriage return in character data would read back as a line feed.
        const QStringList parts = o.text.split(u'\r');
        // "a\r\nb" is written as "a", then &#13;, then "\nb", so the carriage return comes back
        // unchanged.
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (i > 0)
                m_w.writeEntityReference(QStringLiteral("#13"));
            if (!parts[i].isEmpty())
                m_w.writeCharacters(xmlSafe(parts[i]));
        }
        m_w.writeEndElement();
    }

    void writeObject(const ReportTemplate&, const LineObject& o)
    {
        m_w.writeEmptyElement(QStringLiteral("line"));
        writeBase(o);
        penAttr(o.pen);
    }

    void writeObject(const ReportTemplate&, const RectObject& o)
    {
        m_w.writeEmptyElement(QStringLiteral("rect"));
        writeBase(o);
        penAttr(o.pen);
        // A fill is written only when it differs from an invalid colour; an invalid fill is left
        // out.
        colorAttr("fill", o.fill, QColor());
    }

    void writeObject(const ReportTemplate&, const ImageObject& o)
    {
        m_w.writeEmptyElement(QStringLiteral("image"));
        writeBase(o);
        textAttr("file", o.file);
        textAttr("field", o.field);
        // fit is left out when it is KeepAspect.
        enumAttr("fit", kImageFits, o.fit, ImageFit::KeepAspect);
    }

    QXmlStreamWriter m_w;
};

}  // namespace

std::optional<ReportTemplate> readTemplate(const QByteArray& xml, QString* error)
{
    // Every exception from reading becomes a message. A ReadError is prefixed with its line
    // number, and error is set only on failure.
    QString message;
    try {
        Reader reader(xml);
        return reader.read();
    } catch (const ReadError& e) {
        message = QStringLiteral("第 %1 行：%2").arg(e.line).arg(e.message);
    } catch (const std::exception& e) {
        message = QStringLiteral("读模板时出错：%1").arg(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        message = QStringLiteral("读模板时出错");
    }
    if (error)
        *error = message;
    return std::nullopt;
}

QByteArray writeTemplate(const ReportTemplate& t)
{
    QByteArray out;
    // A temporary Writer fills out and is gone before out is returned.
    Writer(&out).write(t);
    return out;
}

std::optional<ReportTemplate> loadTemplateFile(const QString& path, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("打不开模板文件 %1：%2").arg(path, f.errorString());
        return std::nullopt;
    }
    QString message;
    auto t = readTemplate(f.readAll(), &message);
    // Parse errors are prefixed with the path; an open failure has its own message.
    if (!t && error)
        *error = path + QStringLiteral("，") + message;
    return t;
}

bool saveTemplateFile(const QString& path, const ReportTemplate& t, QString* error)
{
    QSaveFile f(path);
    // The bytes are built before the file is opened. A short write counts as failure, and until
    // commit succeeds any existing file stays as it was.
    const QByteArray bytes = writeTemplate(t);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (error)
            *error = QStringLiteral("保存模板文件 %1 失败：%2").arg(path, f.errorString());
        return false;
    }
    return true;
}

}  // namespace zn::report
