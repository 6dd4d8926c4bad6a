#pragma once

#include <QString>

#include "platform/report/document.h"

namespace zn::report {

// Each page at its own exact size, fonts embedded so the text extracts intact. A document
// without pages gives one blank A4 page.
bool ExportPdf(const Document& document, const QString& path, QString* error = nullptr);

}  // namespace zn::report
