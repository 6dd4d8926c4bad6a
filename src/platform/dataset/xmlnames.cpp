/*
 * Turns arbitrary field names into names that are valid in XML 1.0, checking each code point
 * against the spec's character ranges. A surrogate pair is tested as one code point. uniqueNames
 * then runs validName on each name and appends numeric suffixes until no two results are equal
 * under case folding.
 */
#include <QSet>

#include "platform/dataset/xmlnames_p.h"

namespace zn::data::xml {

namespace {

// Scans the ranges one by one; the lists are short and fixed.
bool inRanges(char32_t c, std::initializer_list<std::pair<char32_t, char32_t>> ranges)
{
    for (const auto& [lo, hi] : ranges)
        if (c >= lo && c <= hi)
            return true;
    return false;
}

}  // namespace

bool isNameStartChar(char32_t c)
{
    // A lone surrogate (0xD800..0xDFFF) falls in none of these ranges, so validName replaces it
    // with '_'.
    return inRanges(c, {{'A', 'Z'},
                        {'_', '_'},
                        {'a', 'z'},
                        {0xC0, 0xD6},
                        {0xD8, 0xF6},
                        {0xF8, 0x2FF},
                        {0x370, 0x37D},
                        {0x37F, 0x1FFF},
                        {0x200C, 0x200D},
                        {0x2070, 0x218F},
                        {0x2C00, 0x2FEF},
                        {0x3001, 0xD7FF},
                        {0xF900, 0xFDCF},
                        {0xFDF0, 0xFFFD},
                        {0x10000, 0xEFFFF}});
}

bool isNameChar(char32_t c)
{
    return isNameStartChar(c) ||
           inRanges(c, {{'-', '.'}, {'0', '9'}, {0xB7, 0xB7}, {0x300, 0x36F}, {0x203F, 0x2040}});
}

QString validName(const QString& name)
{
    QString out;
    out.reserve(name.size() + 1);
    // The digit itself is kept after the '_', because by then out is not empty and a digit is a
    // name character: "1 a" becomes "_1_a".
    if (name.isEmpty() || (name[0] >= u'0' && name[0] <= u'9'))
        out.append(u'_');
    for (qsizetype i = 0; i < name.size(); ++i) {
        char32_t c = name[i].unicode();
        qsizetype len = 1;
        if (name[i].isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(name[i], name[i + 1]);
            len = 2;
        }
        // Only the first character written must be a start character, so "-x" becomes "_x" while
        // "x-" stays "x-".
        const bool ok = out.isEmpty() ? isNameStartChar(c) : isNameChar(c);
        if (ok)
            out.append(QStringView(name).mid(i, len));
        else
            out.append(u'_');
        // Together with the loop's ++i this skips both halves of a surrogate pair.
        i += len - 1;
    }
    return out;
}

QStringList uniqueNames(const QStringList& names)
{
    QStringList out;
    QSet<QString> used;
    for (const QString& name : names) {
        const QString base = validName(name);
        QString candidate = base;
        // Suffixes grow until the name is free, counting also names made earlier. For example,
        // "x", "x", "x_1" give "x", "x_1", "x_1_1". Names that validName merges also collide: "a
        // b" then "A_B" give "a_b" and "A_B_1".
        for (int n = 1; used.contains(candidate.toCaseFolded()); ++n)
            candidate = base + u'_' + QString::number(n);
        used.insert(candidate.toCaseFolded());
        out.append(candidate);
    }
    return out;
}

}  // namespace zn::data::xml
