#pragma once

// Where print templates live: the defaults shipped with the program in defzt/grd/<kind>/, and
// each account set's working copy in grd/<kind>/ below its local folder, copied from the
// defaults the first time a kind is used there. Templates are named by their file name in
// lower case without ".fr3".

#include <QString>
#include <QStringList>

namespace zn::client {

inline const QString kTemplateExtension = QStringLiteral(".fr3");

// The shipped defaults of a kind: defzt/grd/<kind>/ of the client's home folder when it has
// them, else beside the program. Empty when neither has the kind.
QString DefaultTemplateFolder(const QString& kind);
// The account set's folder of a kind, with a trailing separator.
QString TemplateFolder(const QString& kind);
// Copies the defaults into the account set's folder when it does not exist yet; a failed
// copy is ignored (the list then comes out empty).
void EnsureTemplateFolder(const QString& kind);
// The template names of the account set's folder, in the order the file system gives them.
QStringList ListTemplates(const QString& kind);
// The file of a named template. The name matches the file ignoring case, since the list
// lowers it and the file system may not; a name with no file gives the lower-case path.
QString TemplateFile(const QString& kind, const QString& name);

// The printer the program prints to, as the chooser last set it; initially the system's
// default printer.
QString& CurrentPrinterName();
// The chooser's only entry on a machine without printers: printing writes a PDF file.
inline const QString kPdfPrinterName = QStringLiteral("打印到PDF文件");
// The installed printers, or the PDF entry when there are none.
QStringList PrinterNames();

}  // namespace zn::client
