#pragma once

#include <QString>
#include <QStringList>

#include "platform/report/document.h"

namespace zn::report {

struct ExportOptions {
    int imageDpi = 150;  // .png, .jpg
};

// Writes a document in the format its file extension names, ignoring case: .pdf, .xlsx, .xml
// (SpreadsheetML 2003), .html/.htm, .rtf, .png, .jpg/.jpeg (one file per page).
bool ExportDocument(const Document& document, const QString& path, QString* error = nullptr,
                    const ExportOptions& options = {});

// The extensions ExportDocument knows, without dots.
QStringList ExportExtensions();

}  // namespace zn::report
