#pragma once

#include <QFont>
#include <QString>

#include "platform/report/document.h"

namespace zn::report {

// The installed family a template's font name is drawn with. Templates carry Windows names
// (宋体, SimHei, Arial); each maps to the first installed of a fixed list, so that text measures
// the same on every machine. A family that is installed stays itself; anything else falls back to
// the CJK default, WenQuanYi Micro Hei.
QString ResolveFamily(const QString& family);

// The font to measure and draw a box's text with, at its size in points.
QFont ResolveFont(const FontSpec& spec);

}  // namespace zn::report
