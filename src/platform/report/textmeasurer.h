#pragma once

#include <deque>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>

#include "platform/report/document.h"

namespace zn::report {

// Breaks texts into lines and measures them in hundredths of a millimetre, with the fonts
// ResolveFont gives, on a device of 2540 dpi (one pixel is 0.01 mm), so that the result does
// not depend on the screen. Each text is measured once per font, width and wrap mode.
class TextMeasurer {
public:
    TextMeasurer();

    // Lines as drawn one under the other: broken at '\n' and, with wrap, at `width`; trailing
    // blanks dropped. No lines for an empty text.
    QStringList breakLines(const QString& text, const FontSpec& font, int width, bool wrap);
    int lineHeight(const FontSpec& font);

private:
    struct FontEntry {
        FontSpec spec;
        QFont font;
        QFontMetricsF metrics;
        int lineHeight = 0;
    };
    FontEntry& fontEntry(const FontSpec& spec, int* index);

    QImage m_device;
    std::deque<FontEntry> m_fonts;  // references stay valid as it grows
    QHash<QString, QStringList> m_cache;
};

}  // namespace zn::report
