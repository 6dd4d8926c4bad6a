#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include "platform/report/document.h"

namespace zn::report {

// The pixel size of a page at a resolution.
QSize PagePixelSize(const Page& page, int dpi);

// A page drawn on white at a resolution (10 to 1200 dpi); a null image when it does not fit in
// memory.
QImage RenderPage(const Page& page, int dpi);

// One file per page, the format by the extension (.png, .jpg, .jpeg, .bmp). A single page is
// written to `path`; several to "name_1.png", "name_2.png", ... beside it. `written` gets the
// files in page order.
bool ExportImages(const Document& document, const QString& path, int dpi = 150,
                  QStringList* written = nullptr, QString* error = nullptr);

}  // namespace zn::report
