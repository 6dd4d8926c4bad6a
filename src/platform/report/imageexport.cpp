/*
 * Draws report pages onto raster images and writes one image file per page. RenderPage clamps the
 * resolution, sizes the image with PagePixelSize, refuses images above a pixel cap, stores the
 * resolution in the image and paints the page on white with PaintPage. ExportImages picks the
 * format from the path's extension, names each file with pagePath and stops at the first page that
 * cannot be rendered or written.
 */
#include "platform/report/imageexport.h"

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>

#include "platform/report/painter.h"

namespace zn::report {

namespace {

constexpr int kMinDpi = 10;
constexpr int kMaxDpi = 1200;
// Limit on width times height; at the 4 bytes per pixel of Format_RGB32 this is about 800 MB.
constexpr qint64 kMaxPixels = 200'000'000;

bool fail(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

// A single page keeps `path`; otherwise the 1-based page number is inserted before the extension,
// so index 1 of "out/report.png" becomes "out/report_2.png", and completeBaseName keeps inner
// dots: "a.b.png" gives "a.b_1.png".
QString pagePath(const QString& path, std::size_t page, std::size_t pages)
{
    if (pages == 1)
        return path;
    const QFileInfo info(path);
    const QString name =
        info.completeBaseName() % u'_' % QString::number(page + 1) % u'.' % info.suffix();
    return info.dir().filePath(name);
}

}  // namespace

// Each side is at least one pixel, so a page of zero size still yields a drawable image.
QSize PagePixelSize(const Page& page, int dpi)
{
    return {qMax(1, qRound(UnitsToPixels(page.width, dpi))),
            qMax(1, qRound(UnitsToPixels(page.height, dpi)))};
}

QImage RenderPage(const Page& page, int dpi)
{
    dpi = qBound(kMinDpi, dpi, kMaxDpi);
    const QSize size = PagePixelSize(page, dpi);
    // The product is taken in qint64 so large sides cannot overflow int before the comparison.
    if (qint64(size.width()) * size.height() > kMaxPixels)
        return {};
    QImage image(size, QImage::Format_RGB32);
    // A failed allocation also leaves the image null.
    if (image.isNull())
        return {};
    // Converts dots per inch to dots per metre: 150 dpi gives 150 / 0.0254 ≈ 5906.
    const int dotsPerMeter = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintPage(painter, page);
    return image;
}

bool ExportImages(const Document& document, const QString& path, int dpi, QStringList* written,
                  QString* error)
{
    // The extension is lowercased before the lookup, so "PNG" and "png" both match.
    const QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
    if (!QImageWriter::supportedImageFormats().contains(format))
        return fail(error, QStringLiteral("不支持的图片格式“%1”").arg(QString::fromLatin1(format)));
    const Page blank;
    // An empty document still produces one file holding a blank default page.
    const std::size_t pages = qMax<std::size_t>(document.pages.size(), 1);
    for (std::size_t i = 0; i < pages; ++i) {
        const Page& page = document.pages.empty() ? blank : document.pages[i];
        const QImage image = RenderPage(page, dpi);
        const QString file = pagePath(path, i, pages);
        if (image.isNull())
            return fail(error, QStringLiteral("第 %1 页的图片太大").arg(i + 1));
        QImageWriter out(file, format);
        if (format == "jpg" || format == "jpeg")
            out.setQuality(90);
        // On a failure the files of earlier pages stay on disk and are already listed in
        // `written`.
        if (!out.write(image))
            return fail(error, QStringLiteral("无法写入文件“%1”：%2").arg(file, out.errorString()));
        if (written)
            written->append(file);
    }
    return true;
}

}  // namespace zn::report
