#pragma once

#include <QByteArray>
#include <QString>

#include "platform/report/document.h"

namespace zn::report {

// One HTML page (UTF-8) holding every page as a sheet of its size; boxes, rectangles and images
// absolutely positioned in mm, lines drawn in an SVG over each sheet, images inline.
QByteArray DocumentToHtml(const Document& document);
bool ExportHtml(const Document& document, const QString& path, QString* error = nullptr);

}  // namespace zn::report
