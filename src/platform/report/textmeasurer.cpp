/*
 * Splits text into the lines it is drawn as and gives line heights, measured on a private 1×1
 * image whose resolution makes one pixel 0.01 mm. Each FontSpec is resolved once and kept in a
 * deque, and its position there also names the font in the line cache key. breakLines answers a
 * single line that fits without any layout, then looks in the cache, and only otherwise runs a
 * QTextLayout. The cache is emptied whole once it reaches its limit.
 */
#include "platform/report/textmeasurer.h"

#include <cmath>
#include <QTextLayout>

#include "platform/report/fontalias.h"

namespace zn::report {

namespace {

// 100000 dots per metre is 100 per millimetre, so every width and height comes out in hundredths
// of a millimetre.
constexpr int kDotsPerMeter = 100000;  // 2540 dpi: a pixel is 0.01 mm
// Entry count at which the whole line cache is cleared before the next insert.
constexpr int kMaxCached = 20000;

QString withoutTrailingBlanks(QString s)
{
    qsizetype n = s.size();
    // LineSeparator is stripped too: breakLines puts one in place of each '\n', so a laid-out line
    // can end with it.
    while (n > 0 && (s[n - 1].isSpace() || s[n - 1] == QChar::LineSeparator))
        --n;
    s.truncate(n);
    return s;
}

}  // namespace

TextMeasurer::TextMeasurer() : m_device(1, 1, QImage::Format_ARGB32_Premultiplied)
{
    m_device.setDotsPerMeterX(kDotsPerMeter);
    m_device.setDotsPerMeterY(kDotsPerMeter);
}

TextMeasurer::FontEntry& TextMeasurer::fontEntry(const FontSpec& spec, int* index)
{
    // Linear search by FontSpec; the position found is the font's index, which the line cache key
    // uses.
    for (std::size_t i = 0; i < m_fonts.size(); ++i) {
        if (m_fonts[i].spec == spec) {
            *index = int(i);
            return m_fonts[i];
        }
    }
    const QFont font = ResolveFont(spec);
    QFontMetricsF metrics(font, &m_device);
    // Line height is rounded up to whole hundredths of a millimetre.
    m_fonts.push_back(FontEntry{spec, font, metrics, int(std::ceil(metrics.height()))});
    *index = int(m_fonts.size()) - 1;
    return m_fonts.back();
}

int TextMeasurer::lineHeight(const FontSpec& font)
{
    int index = 0;
    return fontEntry(font, &index).lineHeight;
}

QStringList TextMeasurer::breakLines(const QString& text, const FontSpec& font, int width,
                                     bool wrap)
{
    if (text.isEmpty())
        return {};
    int index = 0;
    const FontEntry& f = fontEntry(font, &index);
    // A width of zero or less turns wrapping off.
    wrap = wrap && width > 0;
    const bool multiline = text.contains(u'\n');
    // Most boxes hold one short line: no layout needed.
    if (!multiline && (!wrap || f.metrics.horizontalAdvance(text) <= width))
        return {withoutTrailingBlanks(text)};

    // The font index stands in for the font, and -1 marks unwrapped text, e.g. "0|1200|abc"
    // against "0|-1|abc". Fast-path results never reach the cache.
    const QString key =
        QString::number(index) % u'|' % QString::number(wrap ? width : -1) % u'|' % text;
    const auto hit = m_cache.constFind(key);
    if (hit != m_cache.cend())
        return *hit;

    QString laid = text;
    laid.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(laid, f.font, &m_device);
    QTextOption option;
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::ManualWrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Without wrap the width is so large that only the separators end lines.
        line.setLineWidth(wrap ? width : 1e9);
        lines << withoutTrailingBlanks(laid.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    if (m_cache.size() >= kMaxCached)
        m_cache.clear();
    m_cache.insert(key, lines);
    return lines;
}

}  // namespace zn::report
