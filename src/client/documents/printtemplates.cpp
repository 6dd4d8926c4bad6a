/*
 * Resolves where print templates live and which printer is used. A kind's working folder sits
 * under the account set's path. EnsureTemplateFolder fills a missing one from the shipped
 * defaults, looked for first under the client's home and then beside the program. ListTemplates
 * and TemplateFile scan that folder for files with the template extension and compare names in
 * lower case. CurrentPrinterName keeps one process-wide name that callers change through the
 * returned reference.
 */
#include "client/documents/printtemplates.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QPrinterInfo>

#include "client/core/clientcontext.h"
#include "shared/gonyoumukuai.h"
#include "shared/vkerror.h"

namespace zn::client {

namespace {

QString DefaultsBelow(const QString& folder, const QString& kind)
{
    // A plain file of that name, or nothing at all, gives the empty string.
    const QString path = QDir(folder).filePath(QStringLiteral("defzt/grd/") + kind);
    return QFileInfo(path).isDir() ? path : QString();
}

bool IsTemplateFile(const QFileInfo& f)
{
    return f.isFile() && f.fileName().endsWith(kTemplateExtension, Qt::CaseInsensitive);
}

QString NameOf(const QFileInfo& f)
{
    const QString lower = f.fileName().toLower();
    // Cuts the extension by its length after lowering the whole name: "Invoice.FR3" becomes
    // "invoice".
    return lower.left(lower.size() - kTemplateExtension.size());
}

}  // namespace

QString DefaultTemplateFolder(const QString& kind)
{
    // An empty kind would name the grd root itself, so it gives no folder.
    if (kind.isEmpty())
        return {};
    // `--home` may put the client's files elsewhere; the build puts the defaults beside the
    // program.
    QString folder = DefaultsBelow(AppInfo().AppPath, kind);
    if (folder.isEmpty())
        folder = DefaultsBelow(QCoreApplication::applicationDirPath(), kind);
    return folder;
}

QString TemplateFolder(const QString& kind)
{
    // ZtInfo().Path is joined with no separator added, so it must end in one itself.
    return ZtInfo().Path + QStringLiteral("grd/") + kind + u'/';
}

void EnsureTemplateFolder(const QString& kind)
{
    const QString folder = TemplateFolder(kind);
    // An existing folder is never refreshed from the defaults, so templates changed there are
    // kept.
    if (kind.isEmpty() || QFileInfo(folder).isDir())
        return;
    try {
        CopyFolder(DefaultTemplateFolder(kind), folder);
    } catch (const VkError&) {
        // Without defaults the chooser says there is no template; nothing more to tell.
    }
}

QStringList ListTemplates(const QString& kind)
{
    EnsureTemplateFolder(kind);
    QStringList names;
    QDirIterator it(TemplateFolder(kind), QDir::Files);
    while (it.hasNext()) {
        const QFileInfo f = it.nextFileInfo();
        if (IsTemplateFile(f))
            names << NameOf(f);
    }
    return names;
}

QString TemplateFile(const QString& kind, const QString& name)
{
    const QString folder = TemplateFolder(kind);
    const QString wanted = name.toLower();
    QDirIterator it(folder, QDir::Files);
    while (it.hasNext()) {
        const QFileInfo f = it.nextFileInfo();
        if (IsTemplateFile(f) && NameOf(f) == wanted)
            return f.filePath();
    }
    // A name with no matching file still yields a path: name "Abc" gives the folder followed by
    // "abc.fr3".
    return folder + wanted + kTemplateExtension;
}

QString& CurrentPrinterName()
{
    static QString name = [] {
        const QString system = QPrinterInfo::defaultPrinterName();
        // The PDF entry is used only when there is neither a default nor any installed printer;
        // printers without a default leave the name empty.
        return system.isEmpty() && QPrinterInfo::availablePrinterNames().isEmpty() ? kPdfPrinterName
                                                                                   : system;
    }();
    return name;
}

QStringList PrinterNames()
{
    QStringList names = QPrinterInfo::availablePrinterNames();
    if (names.isEmpty())
        names << kPdfPrinterName;
    return names;
}

}  // namespace zn::client
