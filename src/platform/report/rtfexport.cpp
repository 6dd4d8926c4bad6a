/*
 * Writes a laid-out document as RTF in two passes. A Tables pass first numbers every font family
 * and colour that the text boxes use. Each page then becomes a section with its own size and zero
 * margins, and each text box or image becomes a frame placed absolutely on the page; other
 * primitives are not written. ExportRtf writes the bytes through QSaveFile.
 */
#include "platform/report/rtfexport.h"

#include <QBuffer>
#include <QHash>
#include <QSaveFile>

namespace zn::report {

namespace {

int twips(int units)
{
    // There are 1440 twips and 2540 units per inch, so 21000 units (210 mm) gives 11905.5, which
    // rounds to 11906 twips.
    return qRound(units * 1440.0 / 2540.0);
}

// Control characters below 0x20 other than newline and tab are dropped.
QByteArray escaped(const QString& text)
{
    QByteArray out;
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += '\\';
            out += char(u);
        } else if (u == u'\n') {
            out += "\\line ";
        } else if (u == u'\t') {
            out += "\\tab ";
        } else if (u >= 0x20 && u < 0x80) {
            out += char(u);
        } else if (u >= 0x80) {
            // \uN takes a signed 16-bit number; surrogate halves go one by one.
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
    return out;
}

QByteArray border(const char* side, const StrokeSpec& s, const QHash<QRgb, int>& colors)
{
    // Invisible strokes write no border control words.
    if (!s.isVisible())
        return {};
    // DashDot and any other style are written as solid.
    const char* style = s.style == Qt::DashLine  ? "\\brdrdash"
                        : s.style == Qt::DotLine ? "\\brdrdot"
                                                 : "\\brdrs";
    return QByteArray("\\brdr") + side + style + "\\brdrw" +
           QByteArray::number(qBound(1, twips(s.width), 75)) + "\\brdrcf" +
           QByteArray::number(colors.value(s.color.rgb()));
}

QByteArray frame(const QRect& r)
{
    // \pvpg and \phpg place the frame relative to the page; the minus sign on \absh makes the
    // height exact, and both sizes are at least one twip.
    return "\\pard\\plain\\pvpg\\phpg\\posx" + QByteArray::number(twips(r.x())) + "\\posy" +
           QByteArray::number(twips(r.y())) + "\\absw" +
           QByteArray::number(qMax(1, twips(r.width()))) + "\\absh-" +
           QByteArray::number(qMax(1, twips(r.height()))) + "\\nowrap";
}

// Built once before any frame is written, so the header and every frame use the same font and
// colour numbers.
class Tables {
public:
    explicit Tables(const Document& d)
    {
        // Registered first, so black always gets colour index 1.
        colorOf(QColor(Qt::black));
        for (const Page& page : d.pages)
            for (const Primitive& item : page.items)
                if (const auto* t = std::get_if<TextBox>(&item)) {
                    fontOf(t->font.family);
                    colorOf(t->color);
                    // Border colours are registered even for hidden borders.
                    for (const StrokeSpec* s : {&t->left, &t->top, &t->right, &t->bottom})
                        colorOf(s->color);
                }
    }
    // An unknown family gives 0, the first font and also the \deff0 default.
    int font(const QString& family) const { return m_fonts.value(family); }
    const QHash<QRgb, int>& colors() const { return m_colorIds; }

    QByteArray header() const
    {
        QByteArray out = "{\\fonttbl";
        for (int i = 0; i < m_fontNames.size(); ++i)
            out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset134 " +
                   escaped(m_fontNames[i]) + ";}";
        // The empty first entry is colour 0, so m_colors[i] is written as index i + 1.
        out += "}\n{\\colortbl;";
        for (const QColor& c : m_colors)
            out += "\\red" + QByteArray::number(c.red()) + "\\green" +
                   QByteArray::number(c.green()) + "\\blue" + QByteArray::number(c.blue()) + ';';
        return out + "}\n";
    }

private:
    void fontOf(const QString& family)
    {
        if (!m_fonts.contains(family)) {
            m_fonts.insert(family, int(m_fontNames.size()));
            m_fontNames.append(family);
        }
    }
    void colorOf(const QColor& c)
    {
        // Invalid colours are skipped, and keying by rgb() ignores alpha, so colours that differ
        // only in alpha share one entry.
        if (c.isValid() && !m_colorIds.contains(c.rgb())) {
            m_colors.append(c);
            m_colorIds.insert(c.rgb(), int(m_colors.size()));  // 0 is the automatic colour
        }
    }

    QHash<QString, int> m_fonts;
    QStringList m_fontNames;
    QHash<QRgb, int> m_colorIds;
    QList<QColor> m_colors;
};

QByteArray textFrame(const TextBox& t, const Tables& tables)
{
    QByteArray out = frame(t.rect);
    // Right takes precedence over centre; justify and left are both written as \ql.
    out += t.alignment & Qt::AlignRight ? "\\qr" : t.alignment & Qt::AlignHCenter ? "\\qc" : "\\ql";
    const QHash<QRgb, int>& colors = tables.colors();
    out += border("t", t.top, colors) + border("l", t.left, colors) +
           border("b", t.bottom, colors) + border("r", t.right, colors);
    out += "\\f" + QByteArray::number(tables.font(t.font.family)) + "\\fs" +
           QByteArray::number(qRound(t.font.pointSize * 2)) + "\\cf" +
           QByteArray::number(colors.value(t.color.rgb()));
    if (t.font.bold)
        out += "\\b";
    if (t.font.italic)
        out += "\\i";
    if (t.font.underline)
        out += "\\ul";
    // \par ends the frame's paragraph, and the \plain in the next frame resets the character
    // formatting.
    return out + ' ' + escaped(t.text()) + "\\par\n";
}

QByteArray imageFrame(const ImageItem& i)
{
    // A null image writes no frame at all.
    if (i.image.isNull())
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The PNG bytes are hex-encoded below inside \pict.
    i.image.save(&buffer, "PNG");
    QSize goal(twips(i.rect.width()), twips(i.rect.height()));
    // The display size in twips; keepAspect shrinks it to the image's proportions, so a 200×100
    // image in a 1000×1000 twip box shows as 1000×500.
    if (i.keepAspect)
        goal = i.image.size().scaled(goal, Qt::KeepAspectRatio);
    return frame(i.rect) + "{\\pict\\pngblip\\picw" + QByteArray::number(i.image.width()) +
           "\\pich" + QByteArray::number(i.image.height()) + "\\picwgoal" +
           QByteArray::number(goal.width()) + "\\pichgoal" + QByteArray::number(goal.height()) +
           '\n' + png.toHex() + "}\\par\n";
}

QByteArray pageSize(const Page& page)
{
    const QByteArray w = QByteArray::number(twips(page.width));
    const QByteArray h = QByteArray::number(twips(page.height));
    // Each section carries its own page size, and \lndscpsxn is added when the page is wider than
    // it is tall.
    return "\\pgwsxn" + w + "\\pghsxn" + h + "\\marglsxn0\\margrsxn0\\margtsxn0\\margbsxn0" +
           (page.width > page.height ? "\\lndscpsxn" : "") + '\n';
}

}  // namespace

QByteArray DocumentToRtf(const Document& document)
{
    const Tables tables(document);
    QByteArray out = "{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1\n" + tables.header();
    if (!document.title.isEmpty())
        out += "{\\info{\\title " + escaped(document.title) + "}}\n";
    // The document-wide paper comes from the first page; each section below sets its own size
    // anyway.
    if (!document.pages.empty())
        out += "\\paperw" + QByteArray::number(twips(document.pages.front().width)) + "\\paperh" +
               QByteArray::number(twips(document.pages.front().height)) +
               "\\margl0\\margr0\\margt0\\margb0\n";
    for (std::size_t n = 0; n < document.pages.size(); ++n) {
        const Page& page = document.pages[n];
        // \sect closes the previous section, and \sbkpage starts each new one on a fresh page.
        if (n > 0)
            out += "\\sect";
        out += "\\sectd\\sbkpage" + pageSize(page);
        for (const Primitive& item : page.items) {
            if (const auto* t = std::get_if<TextBox>(&item))
                out += textFrame(*t, tables);
            else if (const auto* i = std::get_if<ImageItem>(&item))
                out += imageFrame(*i);
        }
    }
    return out + "}\n";
}

bool ExportRtf(const Document& document, const QString& path, QString* error)
{
    // QSaveFile replaces the target only when commit succeeds.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(DocumentToRtf(document));
        if (file.commit())
            return true;
    }
    // Reached on a failed open or a failed commit, with the file's error string in the message.
    if (error)
        *error = QStringLiteral("无法写入文件“%1”：%2").arg(path, file.errorString());
    return false;
}

}  // namespace zn::report
