/*
 * Maps the template's style values onto the stroke, font and Qt alignment values that laid-out
 * primitives carry. Each function is a pure conversion with no shared state.
 */
#include "platform/report/primitivestyle.h"

namespace zn::report {

Qt::PenStyle penStyle(LineStyle s)
{
    switch (s) {
        case LineStyle::Dash:
            return Qt::DashLine;
        case LineStyle::Dot:
            return Qt::DotLine;
        case LineStyle::DashDot:
            return Qt::DashDotLine;
        case LineStyle::Solid:
            // Solid and any value outside the enum fall through to SolidLine.
            break;
    }
    return Qt::SolidLine;
}

StrokeSpec strokeOf(const Pen& p)
{
    return StrokeSpec{p.width, p.color, penStyle(p.style)};
}

StrokeSpec strokeOf(const Border& b)
{
    return b.visible ? strokeOf(b.pen) : StrokeSpec{};
}

FontSpec fontSpecOf(const Font& f)
{
    FontSpec s;
    s.family = f.family;
    // Template sizes are tenths of a point, so 105 becomes 10.5 pt.
    s.pointSize = f.size / 10.0;
    s.bold = f.bold;
    s.italic = f.italic;
    s.underline = f.underline;
    return s;
}

Qt::Alignment alignmentOf(HAlign h, VAlign v)
{
    Qt::Alignment a;
    // An HAlign outside the enum leaves no horizontal flag set.
    switch (h) {
        case HAlign::Left:
            a = Qt::AlignLeft;
            break;
        case HAlign::Center:
            a = Qt::AlignHCenter;
            break;
        case HAlign::Right:
            a = Qt::AlignRight;
            break;
        case HAlign::Justify:
            a = Qt::AlignJustify;
            break;
    }
    switch (v) {
        case VAlign::Top:
            return a | Qt::AlignTop;
        case VAlign::Center:
            return a | Qt::AlignVCenter;
        case VAlign::Bottom:
            return a | Qt::AlignBottom;
    }
    // A VAlign outside the enum falls back to top.
    return a | Qt::AlignTop;
}

}  // namespace zn::report
