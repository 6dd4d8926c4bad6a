#pragma once

#include <Qt>

#include "platform/report/document.h"
#include "platform/report/reporttemplate.h"

// A template's pens, borders, fonts and alignment as the laid-out primitives carry them, for
// the layout and the designer alike.
namespace zn::report {

Qt::PenStyle penStyle(LineStyle s);
StrokeSpec strokeOf(const Pen& p);
// Nothing for a border that is not shown.
StrokeSpec strokeOf(const Border& b);
FontSpec fontSpecOf(const Font& f);
Qt::Alignment alignmentOf(HAlign h, VAlign v);

}  // namespace zn::report
