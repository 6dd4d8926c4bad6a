#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace zn::settings {

// An INI file with the lookup rules the system's settings and layout files rely on:
// section and key names compare ignoring case, a missing key or an integer that does not parse
// gives the caller's default, values are trimmed. Writing keeps every other line of the file as
// it was (comments, unknown sections, order) and saves UTF-8 without BOM, lines ended by CR LF.
// Reading accepts LF or CR LF and a leading UTF-8 BOM.
class IniFile {
public:
    IniFile() = default;
    // Loads the file when it exists; a missing or unreadable file reads as empty.
    explicit IniFile(const QString& path);

    const QString& path() const { return m_path; }
    bool exists() const { return m_exists; }

    QString readString(const QString& section, const QString& key, const QString& def) const;
    int readInteger(const QString& section, const QString& key, int def) const;
    // Any non-zero integer is true; a value that is no integer gives the default.
    bool readBool(const QString& section, const QString& key, bool def) const;

    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);  // "1" / "0"

    bool hasSection(const QString& section) const;
    bool hasKey(const QString& section, const QString& key) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;
    void eraseSection(const QString& section);
    void deleteKey(const QString& section, const QString& key);

    // Writes the file to path(); creates missing parent folders. False on failure.
    bool save() const;
    bool saveAs(const QString& path) const;

    // The whole text as it would be saved (CR LF line ends).
    QByteArray toBytes() const;
    // Replaces the content with a parsed text (used by tests and by load).
    void parse(const QByteArray& bytes);

private:
    struct Line {
        QString text;     // the line as read or written, without its line end
        QString section;  // section this line belongs to ("" before the first header)
        QString key;      // empty for headers, comments and blank lines
        bool header = false;
    };
    int findHeader(const QString& section) const;
    int findKey(const QString& section, const QString& key) const;
    const QString* rawValue(const QString& section, const QString& key) const;

    QString m_path;
    bool m_exists = false;
    QList<Line> m_lines;
};

}  // namespace zn::settings
