#pragma once

#include <optional>
#include <QByteArray>
#include <QString>

#include "platform/report/reporttemplate.h"

// The template file: XML in UTF-8, described in docs/report-template.md. The writer is
// canonical (fixed attribute order, defaults left out), so a file it wrote reads and writes
// back byte for byte.
namespace zn::report {

// Empty optional on any fault of the file, with a message naming its line in *error;
// never throws.
std::optional<ReportTemplate> readTemplate(const QByteArray& xml, QString* error = nullptr);
QByteArray writeTemplate(const ReportTemplate& t);

std::optional<ReportTemplate> loadTemplateFile(const QString& path, QString* error = nullptr);
// Replaces the file only once the whole template is written.
bool saveTemplateFile(const QString& path, const ReportTemplate& t, QString* error = nullptr);

}  // namespace zn::report
