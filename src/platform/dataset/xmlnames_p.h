#pragma once

#include <QStringList>

namespace zn::data::xml {

// XML 1.0 (fifth edition) name characters; ':' is left out, as it would mean a namespace.
bool isNameStartChar(char32_t c);
bool isNameChar(char32_t c);

// name as a valid XML name: each offending character becomes '_', a leading digit gets a
// leading '_', an empty name becomes "_".
QString validName(const QString& name);
// validName of each, then made unique ignoring case with _1, _2, ...
QStringList uniqueNames(const QStringList& names);

}  // namespace zn::data::xml
