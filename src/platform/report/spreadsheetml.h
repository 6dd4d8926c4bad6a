#pragma once

#include <QByteArray>
#include <QString>

#include "platform/report/document.h"

namespace zn::report {

// The sheet of ExportXlsx as SpreadsheetML 2003 (one XML file): numbers written exactly as
// their decimals.
QByteArray DocumentToSpreadsheetXml(const Document& document);
bool ExportSpreadsheetXml(const Document& document, const QString& path, QString* error = nullptr);

}  // namespace zn::report
