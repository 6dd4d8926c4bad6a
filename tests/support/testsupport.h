#pragma once

#include <QByteArray>
#include <QString>

namespace zn::test {

// Whole-file helpers for fixtures; a failure returns an empty array / false.
QByteArray readFile(const QString& path);
bool writeFile(const QString& path, const QByteArray& bytes);

// The absolute path of a source file named by __FILE__. A compiler cache may have the compiler
// name it relative to the build folder, while ctest runs a test from the test's own folder; a
// relative name is taken from the build folder, the nearest one above the program that holds
// CMakeCache.txt.
QString sourceFile(const char* file);
// The folder of that source file.
QString sourceDir(const char* file);

}  // namespace zn::test
