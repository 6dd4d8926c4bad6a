#pragma once

#include <QPointF>
#include <QString>

#include "platform/report/document.h"

class QPrinter;

namespace zn::report {

// Prints every page at its exact paper size from the paper's corner (no printer margins),
// moved by the workstation's offset in mm for pre-printed forms. The printer's name, copies and
// output file stay as the caller set them.
bool PrintDocument(QPrinter& printer, const Document& document, QPointF offsetMm = {},
                   QString* error = nullptr);

}  // namespace zn::report
