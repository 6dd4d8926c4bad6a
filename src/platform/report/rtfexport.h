#pragma once

#include <QByteArray>
#include <QString>

#include "platform/report/document.h"

namespace zn::report {

// RTF (7-bit, every other character as \uN) with each text box and image in a frame at its
// place on the page; a section per page carries the page's size. Lines and rectangles are
// left out.
QByteArray DocumentToRtf(const Document& document);
bool ExportRtf(const Document& document, const QString& path, QString* error = nullptr);

}  // namespace zn::report
