/*
 * Sends a document to the exporter its file extension names and lists the extensions accepted.
 * Besides the formats the header names, "txt" writes the text dump of the layout. The list in
 * ExportExtensions and the branches of ExportDocument must be kept in step.
 */
#include "platform/report/exportdocument.h"

#include <QFileInfo>
#include <QSaveFile>

#include "platform/report/htmlexport.h"
#include "platform/report/imageexport.h"
#include "platform/report/pdfexport.h"
#include "platform/report/rtfexport.h"
#include "platform/report/spreadsheetml.h"
#include "platform/report/xlsxexport.h"

namespace zn::report {

QStringList ExportExtensions()
{
    return {QStringLiteral("pdf"),  QStringLiteral("xlsx"), QStringLiteral("xml"),
            QStringLiteral("html"), QStringLiteral("htm"),  QStringLiteral("rtf"),
            QStringLiteral("png"),  QStringLiteral("jpg"),  QStringLiteral("jpeg"),
            QStringLiteral("txt")};
}

namespace {

// The layout as text, one line per primitive: for scripts that compare two renderings.
bool ExportDump(const Document& document, const QString& path, QString* error)
{
    // QSaveFile replaces the target only on commit, so a failed open, write or commit leaves any
    // earlier file untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(DumpDocument(document).toUtf8()) < 0 ||
        !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

}  // namespace

bool ExportDocument(const Document& document, const QString& path, QString* error,
                    const ExportOptions& options)
{
    // The suffix is what follows the last dot, lowercased: "Report.PDF" goes to PDF and
    // "a.tar.rtf" to RTF.
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == u"pdf")
        return ExportPdf(document, path, error);
    if (ext == u"xlsx")
        return ExportXlsx(document, path, error);
    if (ext == u"xml")
        return ExportSpreadsheetXml(document, path, error);
    if (ext == u"html" || ext == u"htm")
        return ExportHtml(document, path, error);
    if (ext == u"rtf")
        return ExportRtf(document, path, error);
    if (ext == u"png" || ext == u"jpg" || ext == u"jpeg")
        return ExportImages(document, path, options.imageDpi, nullptr, error);
    if (ext == u"txt")
        return ExportDump(document, path, error);
    // A path with no suffix names the whole path in the message.
    if (error)
        *error = QStringLiteral("不支持导出为“%1”格式").arg(ext.isEmpty() ? path : ext);
    return false;
}

}  // namespace zn::report
