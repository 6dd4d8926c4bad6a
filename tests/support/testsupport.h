#pragma once

#include <QByteArray>
#include <QString>

namespace zn::test {

// Whole-file helpers for fixtures; a failure returns an empty array / false.
QByteArray readFile(const QString& path);
bool writeFile(const QString& path, const QByteArray& bytes);

}  // namespace zn::test
