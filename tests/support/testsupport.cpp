/*
 * Whole-file read and write helpers for test fixtures, and a resolver that turns a __FILE__ name
 * into an absolute path, taking relative names from the nearest folder above the test program that
 * holds CMakeCache.txt.
 */
#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zn::test {

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A short write counts as failure, and Truncate keeps no tail of older, longer content.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QString sourceFile(const char* file)
{
    const QString name = QString::fromUtf8(file);
    if (!QFileInfo(name).isRelative())
        return name;
    QDir build(QCoreApplication::applicationDirPath());
    // cdUp() returns false at the filesystem root, which ends the climb there when no
    // CMakeCache.txt is found.
    while (!build.exists(QStringLiteral("CMakeCache.txt")) && build.cdUp()) {
    }
    return QDir::cleanPath(build.filePath(name));
}

QString sourceDir(const char* file)
{
    return QFileInfo(sourceFile(file)).absolutePath();
}

}  // namespace zn::test
