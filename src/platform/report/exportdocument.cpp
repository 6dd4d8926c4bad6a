#include "platform/report/exportdocument.h"

#include <QFileInfo>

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
            QStringLiteral("png"),  QStringLiteral("jpg"),  QStringLiteral("jpeg")};
}

bool ExportDocument(const Document& document, const QString& path, QString* error,
                    const ExportOptions& options)
{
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
    if (error)
        *error = QStringLiteral("不支持导出为“%1”格式").arg(ext.isEmpty() ? path : ext);
    return false;
}

}  // namespace zn::report
