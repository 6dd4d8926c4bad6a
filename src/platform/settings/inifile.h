#pragma once

#include <optional>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace zn::settings {

// An INI file with the lookup rules the system's settings and layout files rely on:
// section and key names compare ignoring case, a missing key or an integer that does not parse
// gives the caller's default, values are trimmed. Writing keeps every other line of the file as
// it was (comments, unknown sections, order) and saves UTF-8 without BOM, lines ended by CR LF.
// Reading accepts LF or CR LF and a leading UTF-8 BOM.
// Where a section or a key appears twice, the first one counts.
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

    // Line breaks in the value become blanks: a value never spans lines.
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

    // The integer rule of the lookup: optional sign, then decimal digits or hex after "$" or
    // "0x"; nothing else, no blanks. Hex up to FFFFFFFF is read as a 32-bit pattern
    // ("$FFFFFFFF" is -1). Empty when the text is no integer or out of range.
    static std::optional<int> parseInteger(QStringView text);

private:
    struct Line {
        QByteArray raw;  // the line as read or written, without its line end
        QString name;    // section name of a header, key name of a key line, else empty
        QString value;   // trimmed value of a key line
        bool header = false;
        bool isKey() const { return !header && !name.isEmpty(); }
    };
    static Line parseLine(const QByteArray& raw);
    static Line keyLine(const QString& key, const QString& value);
    int findHeader(const QString& section) const;
    // One past the last line of the section that starts at header line h.
    int sectionEnd(int h) const;
    int findKey(const QString& section, const QString& key) const;

    QString m_path;
    bool m_exists = false;
    QList<Line> m_lines;
};

}  // namespace zn::settings
