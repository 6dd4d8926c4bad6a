/*
 * Keeps an INI file as a list of lines, each holding its raw bytes plus the parsed header name or
 * key and value, so saving writes untouched lines back byte for byte. Lookups go through
 * findHeader, sectionEnd and findKey: the first header of a name starts the section, which runs to
 * the next header. Writes replace a key line in place, insert a new one at the end of its section
 * or append a new section, and removals delete whole lines. parse and toBytes convert between
 * bytes and lines, and saveAs writes through QSaveFile.
 */
#include "platform/settings/inifile.h"

#include <cstdint>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace zn::settings {

namespace {

// Names compare ignoring case, so "[Main]" and "[MAIN]" are one section.
bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Gives the value of a hex digit in either case and -1 for anything else; magnitude rejects digits
// at or above its base, so decimal text uses this too.
int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Digits of one base into a magnitude; empty on a foreign character or above the limit.
std::optional<std::int64_t> magnitude(QStringView digits, int base, std::int64_t limit)
{
    // A bare prefix or sign, such as "$" or "-", leaves no digits and is no integer.
    if (digits.isEmpty())
        return std::nullopt;
    std::int64_t v = 0;
    for (QChar c : digits) {
        const int d = hexDigit(c);
        if (d < 0 || d >= base)
            return std::nullopt;
        v = v * base + d;
        // Checked after each digit, so v stays far inside int64: the largest limit is FFFFFFFF,
        // and one more digit cannot pass 2^37.
        if (v > limit)
            return std::nullopt;
    }
    return v;
}

std::optional<QStringView> hexDigitsOf(QStringView text)
{
    if (text.startsWith(u'$'))
        return text.mid(1);
    if (text.startsWith(u"0x", Qt::CaseInsensitive))
        return text.mid(2);
    return std::nullopt;
}

}  // namespace

std::optional<int> IniFile::parseInteger(QStringView text)
{
    // Only one sign is taken: in "--1" the second '-' is not a digit and magnitude fails.
    const bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+'))
        text = text.mid(1);
    std::int64_t v = 0;
    if (const auto hex = hexDigitsOf(text)) {
        const auto m = magnitude(*hex, 16, 0xFFFFFFFFLL);
        if (!m)
            return std::nullopt;
        // "$FFFFFFFF" gives magnitude 4294967295; as a uint32 reinterpreted as int32 that is -1.
        v = static_cast<std::int32_t>(static_cast<std::uint32_t>(*m));
    } else {
        // The limit 2147483648 admits "-2147483648"; "2147483648" also passes here but fails the
        // range check below.
        const auto m = magnitude(text, 10, 0x80000000LL);
        if (!m)
            return std::nullopt;
        v = *m;
    }
    if (negative)
        v = -v;
    if (v < INT32_MIN || v > INT32_MAX)
        return std::nullopt;
    return static_cast<int>(v);
}

IniFile::IniFile(const QString& path) : m_path(path)
{
    QFile f(path);
    // Presence is recorded even when the open fails, and the lines then stay empty.
    m_exists = f.exists();
    if (f.open(QIODevice::ReadOnly))
        parse(f.readAll());
}

IniFile::Line IniFile::parseLine(const QByteArray& raw)
{
    Line line;
    line.raw = raw;
    // Classifies the trimmed, UTF-8 decoded text while raw keeps the bytes as read.
    const QString text = QString::fromUtf8(raw).trimmed();
    // A comment line keeps only raw, so it is neither a header nor a key.
    if (text.startsWith(u';'))
        return line;
    // Needs at least two characters, so "[" alone is plain text; "[]" is a header with an empty
    // name.
    if (text.size() >= 2 && text.startsWith(u'[') && text.endsWith(u']')) {
        line.header = true;
        line.name = text.mid(1, text.size() - 2).trimmed();
        return line;
    }
    const qsizetype eq = text.indexOf(u'=');
    // eq > 0: a line starting with '=' has no key and is kept as text only. The value follows the
    // first '=', so "a=b=c" gives value "b=c".
    if (eq > 0) {
        line.name = text.left(eq).trimmed();
        line.value = text.mid(eq + 1).trimmed();
    }
    return line;
}

IniFile::Line IniFile::keyLine(const QString& key, const QString& value)
{
    // Built through parseLine, so raw, name and value agree as if the line had been read from a
    // file.
    QString flat = value;
    flat.replace(u'\r', u' ').replace(u'\n', u' ');
    return parseLine(QString(key % u'=' % flat).toUtf8());
}

void IniFile::parse(const QByteArray& bytes)
{
    m_lines.clear();
    QByteArray text = bytes;
    // The BOM is dropped before splitting so it is not part of the first key, and toBytes never
    // writes one.
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    // One final line end is dropped, so "a\n" gives one line rather than a trailing empty one.
    if (text.endsWith('\n'))
        text.chop(1);
    // An empty file gives no lines, while a file of just "\n" gives one empty line.
    if (text.isEmpty() && !bytes.endsWith('\n'))
        return;
    for (QByteArray raw : text.split('\n')) {
        if (raw.endsWith('\r'))
            raw.chop(1);
        m_lines.append(parseLine(raw));
    }
}

QByteArray IniFile::toBytes() const
{
    QByteArray out;
    // Every line, the last one included, gets CR LF, so a file read without a final line end gains
    // one on save.
    for (const Line& line : m_lines)
        out += line.raw + "\r\n";
    return out;
}

bool IniFile::save() const
{
    return saveAs(m_path);
}

bool IniFile::saveAs(const QString& path) const
{
    if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile f(path);
    // QSaveFile writes a temporary file and renames it on commit; the fallback writes in place
    // where no temporary file can be made in the folder.
    f.setDirectWriteFallback(true);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = toBytes();
    // After a short write commit is not called, and QSaveFile then discards its temporary file,
    // leaving the target as it was.
    return f.write(bytes) == bytes.size() && f.commit();
}

int IniFile::findHeader(const QString& section) const
{
    for (int i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].header && sameName(m_lines[i].name, section))
            return i;
    }
    return -1;
}

// Returns m_lines.size() when the section is the last one.
int IniFile::sectionEnd(int h) const
{
    int i = h + 1;
    while (i < m_lines.size() && !m_lines[i].header)
        ++i;
    return i;
}

int IniFile::findKey(const QString& section, const QString& key) const
{
    const int h = findHeader(section);
    if (h < 0)
        return -1;
    const int end = sectionEnd(h);
    // Only the first section of the name is searched, so keys in a later duplicate section are
    // never found.
    for (int i = h + 1; i < end; ++i) {
        if (m_lines[i].isKey() && sameName(m_lines[i].name, key))
            return i;
    }
    return -1;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const
{
    const int i = findKey(section, key);
    return i < 0 ? def : m_lines[i].value;
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const
{
    const int i = findKey(section, key);
    return i < 0 ? def : parseInteger(m_lines[i].value).value_or(def);
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const
{
    return readInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    if (const int i = findKey(section, key); i >= 0) {
        // Keeps the key's spelling from the file; only the value changes.
        m_lines[i] = keyLine(m_lines[i].name, value);
        return;
    }
    const int h = findHeader(section);
    // An unknown section is appended at the end of the file together with its key.
    if (h < 0) {
        m_lines.append(parseLine(QString(u'[' % section % u']').toUtf8()));
        m_lines.append(keyLine(key, value));
        return;
    }
    int at = sectionEnd(h);
    // Steps back over blank lines at the end of the section. For "[a]", "x=1", "", "[b]", the new
    // key goes after "x=1", and the blank line before "[b]" stays.
    while (at > h + 1 && m_lines[at - 1].raw.trimmed().isEmpty())
        --at;
    m_lines.insert(at, keyLine(key, value));
}

void IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::hasSection(const QString& section) const
{
    return findHeader(section) >= 0;
}

bool IniFile::hasKey(const QString& section, const QString& key) const
{
    return findKey(section, key) >= 0;
}

QStringList IniFile::sections() const
{
    QStringList out;
    for (const Line& line : m_lines) {
        // Duplicates differing in case are listed once, in their first spelling.
        if (line.header && !out.contains(line.name, Qt::CaseInsensitive))
            out.append(line.name);
    }
    return out;
}

QStringList IniFile::keys(const QString& section) const
{
    QStringList out;
    const int h = findHeader(section);
    if (h < 0)
        return out;
    const int end = sectionEnd(h);
    for (int i = h + 1; i < end; ++i) {
        const Line& line = m_lines[i];
        if (line.isKey() && !out.contains(line.name, Qt::CaseInsensitive))
            out.append(line.name);
    }
    return out;
}

void IniFile::eraseSection(const QString& section)
{
    // Repeats until no header of the name remains, so duplicate sections all go; each removal
    // spans the header up to the next header.
    for (int h = findHeader(section); h >= 0; h = findHeader(section)) {
        m_lines.remove(h, sectionEnd(h) - h);
    }
}

void IniFile::deleteKey(const QString& section, const QString& key)
{
    // Removes every line of the key, but only within the first section of the name.
    for (int i = findKey(section, key); i >= 0; i = findKey(section, key))
        m_lines.removeAt(i);
}

}  // namespace zn::settings
