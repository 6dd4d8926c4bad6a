/*
 * Formats numbers for documents and writes amounts in Chinese capitals, plus folder and MD5
 * helpers. FormatDecimals turns a value into a digit string with a decimal-point position
 * (Digits), taken from a double's 15 significant digits or from a Decimal's units and scale. It
 * then rounds half up on those digits and lays out the integer and fraction parts.
 * AmountInCapitals brings the amount to whole fen, stores the digits lowest first in FenDigits and
 * walks them upward, putting a capital and its unit in front for each non-zero digit and one 零 for
 * each run of zeros.
 */
#include "shared/gonyoumukuai.h"

#include <algorithm>
#include <cmath>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringView>
#include <vector>

#include "shared/vkerror.h"

namespace {

// Digits of a value as the user sees them, with the count of digits before the decimal point
// (may be negative or above the digit count).
struct Digits {
    QString digits;
    int point = 0;
    // Positions outside the string read as '0'. With digits "5" and point -1 (0.05), the first
    // decimal is at(-1) = '0' and the second is at(0) = '5'.
    QChar at(int i) const { return i >= 0 && i < digits.size() ? digits[i] : u'0'; }
};

// A double has 15 significant digits the user can rely on.
Digits significantDigits(double absValue)
{
    // Scientific form with 14 decimals gives 15 digits: 2.675 becomes "2.67500000000000e+00", so
    // digits "267500000000000" and point 1. Rounding then sees an exact 5 rather than the double's
    // binary value just below it.
    const QString e = QString::number(absValue, 'e', 14);
    const qsizetype ePos = e.indexOf(u'e');
    return {e.left(1) + e.mid(2, ePos - 2), QStringView(e).mid(ePos + 1).toInt() + 1};
}

QString magnitudeText(const zn::data::Decimal& value)
{
    const std::int64_t units = value.units();
    // The negation is done in unsigned arithmetic, so the most negative units value still has a
    // magnitude without signed overflow.
    const std::uint64_t magnitude =
        units < 0 ? std::uint64_t(0) - std::uint64_t(units) : std::uint64_t(units);
    return QString::number(magnitude);
}

// Every digit of an exact decimal.
Digits exactDigits(const zn::data::Decimal& value)
{
    const QString digits = magnitudeText(value);
    // Units 12345 at scale 2 give "12345" with point 3 (123.45); units 5 at scale 3 give point -2
    // (0.005).
    return {digits, static_cast<int>(digits.size()) - value.scale()};
}

// keep counts the digits kept from the front. A negative keep leaves no digits, which is zero. A
// carry past the first digit adds a leading 1 and moves the point: 9.96 to one decimal is "996",
// point 1, keep 2, and it becomes "100" with point 2, read as 10.0.
void roundHalfUp(Digits& d, int keep)
{
    if (keep >= d.digits.size())
        return;
    const bool up = keep >= 0 && d.at(keep) >= u'5';
    d.digits.truncate(std::max(keep, 0));
    if (!up)
        return;
    int i = static_cast<int>(d.digits.size()) - 1;
    for (; i >= 0 && d.digits[i] == u'9'; --i)
        d.digits[i] = u'0';
    if (i >= 0) {
        d.digits[i] = QChar(d.digits[i].unicode() + 1);
    } else {
        d.digits.prepend(u'1');
        ++d.point;
    }
}

QString formatDigits(int n, Digits d, bool negative)
{
    n = std::max(n, 0);
    roundHalfUp(d, d.point + n);
    // The left part is padded with zeros when the digit string ends before the point.
    QString text =
        d.point > 0 ? d.digits.left(d.point).leftJustified(d.point, u'0') : QStringLiteral("0");
    if (n > 0) {
        text += u'.';
        for (int i = 0; i < n; ++i)
            text += d.at(d.point + i);
    }
    // The sign is dropped when rounding leaves only zeros, so -0.001 to two decimals gives "0.00".
    const bool zero =
        std::all_of(d.digits.cbegin(), d.digits.cend(), [](QChar c) { return c == u'0'; });
    if (negative && !zero)
        text.prepend(u'-');
    return text;
}

// The amount in fen, halves to the even fen, as decimal digits.
QString fenDigits(const zn::data::Decimal& value)
{
    // shift is the number of digits below the fen. At scale 2 or less, zeros are appended: units
    // 105 at scale 0 give "10500". Otherwise padding leaves at least one kept digit. A dropped 5
    // rounds up only when a later dropped digit is non-zero or the kept fen is odd: 12.345 gives
    // 1234, and 12.355 gives 1236.
    const int shift = value.scale() - 2;
    QString digits = magnitudeText(value);
    if (shift <= 0)
        return digits + QString(-shift, u'0');
    digits = digits.rightJustified(shift + 1, u'0');
    const QStringView dropped = QStringView(digits).right(shift);
    QString kept = digits.left(digits.size() - shift);
    const bool beyondHalf =
        std::any_of(dropped.begin() + 1, dropped.end(), [](QChar c) { return c != u'0'; });
    const bool odd = (kept.back().unicode() - u'0') % 2 == 1;
    if (dropped.front() > u'5' || (dropped.front() == u'5' && (beyondHalf || odd))) {
        qsizetype i = kept.size() - 1;
        for (; i >= 0 && kept[i] == u'9'; --i)
            kept[i] = u'0';
        if (i >= 0)
            kept[i] = QChar(kept[i].unicode() + 1);
        else
            kept.prepend(u'1');
    }
    return kept;
}

const char16_t* const kCapitals[] = {u"零", u"壹", u"贰", u"叁", u"肆",
                                     u"伍", u"陆", u"柒", u"捌", u"玖"};

// Fen digits, position 0 = fen, 1 = jiao, 2 = yuan units, ...
class FenDigits {
public:
    // Reversed, index i holds the digit of 10^i fen. High zeros are removed, so size() is one past
    // the highest non-zero digit, and zero gives size 0.
    explicit FenDigits(QStringView text)
    {
        for (qsizetype i = text.size() - 1; i >= 0; --i)
            m_d.push_back(text[i].digitValue());
        while (!m_d.empty() && m_d.back() == 0)
            m_d.pop_back();
    }
    int size() const { return static_cast<int>(m_d.size()); }
    int operator[](int i) const { return i < size() ? m_d[i] : 0; }
    // Positions from..to all zero: Y mod 10^k = 0 is zero(2, k + 1).
    bool zero(int from, int to) const
    {
        for (int i = from; i <= to; ++i) {
            if ((*this)[i] != 0)
                return false;
        }
        return true;
    }

private:
    std::vector<int> m_d;
};

// The unit, with the "元" / "万" it carries, put in front for a non-zero digit at position i.
QString unitAt(int i, const FenDigits& d)
{
    // "元" is added when positions 2 to yuanTo are all zero, and "万" when positions 6 to wanTo are
    // all zero. So 元 lands on the lowest non-zero digit at or above the yuan units, and 万 on the
    // lowest non-zero digit of positions 6 to 9. For 20000 yuan, position 6 gives "万元": "贰万元整".
    const auto with = [&](const char16_t* unit, int yuanTo, int wanTo = -1) {
        QString s = d.zero(2, yuanTo) ? QStringLiteral("元") : QString();
        if (wanTo >= 6 && d.zero(6, wanTo))
            s.prepend(u'万');
        return QString(QStringView(unit) % s);
    };
    switch (i) {
        case 0:
            return QStringLiteral("分");
        case 1:
            return QStringLiteral("角");
        case 2:
            return QStringLiteral("元");
        case 3:
            return with(u"拾", 2);
        case 4:
            return with(u"佰", 3);
        case 5:
            return with(u"仟", 4);
        case 6:
            return with(u"万", 5);
        case 7:
            return d[6] != 0 ? QStringLiteral("拾") : with(u"拾万", 6);
        case 8:
            return d[7] != 0 && d[6] != 0 ? QStringLiteral("佰") : with(u"佰", 7, 7);
        case 9:
            return d[8] != 0 && d[7] != 0 && d[6] != 0 ? QStringLiteral("仟") : with(u"仟", 8, 8);
        case 10:
            return with(u"亿", 9);
        case 11:
            return d[10] != 0 ? QStringLiteral("拾") : with(u"拾亿", 10);
        default:
            return {};
    }
}

// root is the destination's canonical path, so a destination inside the source is skipped and not
// copied into itself without end. An existing target is removed first because QFile::copy does not
// overwrite. The first failure throws and leaves what was already copied.
void copyEntries(const QDir& source, const QString& destination, const QString& root)
{
    const auto filter = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
    for (const QFileInfo& entry : source.entryInfoList(filter)) {
        const QString target = destination % u'/' % entry.fileName();
        if (entry.isDir()) {
            // A destination inside the source is not copied into itself.
            if (entry.canonicalFilePath() == root)
                continue;
            if (!QDir().mkpath(target))
                throw VkError(QStringLiteral("创建目录失败！"));
            copyEntries(QDir(entry.filePath()), target, root);
        } else {
            QFile::remove(target);
            if (!QFile::copy(entry.filePath(), target)) {
                throw VkError(QStringLiteral("复制文件失败！"));
            }
        }
    }
}

// The walk goes from fen upward and builds the text by putting each part in front. zeroWritten
// starts true when the fen digit is 0, so zeros below the lowest non-zero digit give no 零. For
// 10.05: "伍分", then "零", the yuan zero is skipped, then "拾元" gives "壹拾元零伍分整".
QString capitalsOfFen(const FenDigits& d, bool negative)
{
    // An amount that rounds to nothing reads as zero, not as a bare "整".
    if (d.size() == 0)
        return QStringLiteral("零元整");
    QString r;
    bool zeroWritten = d[0] == 0;
    for (int i = 0; i < d.size(); ++i) {
        if (d[i] != 0) {
            r.prepend(unitAt(i, d));
            r.prepend(QStringView(kCapitals[d[i]]));
            zeroWritten = false;
        } else if (!zeroWritten) {
            r.prepend(u'零');
            zeroWritten = true;
        }
    }
    r += u'整';
    if (negative)
        r.prepend(u'负');
    return r;
}

}  // namespace

QString FormatDecimals(int n, double value)
{
    // Infinity and NaN come back as QString::number's own text, not as digits.
    if (!std::isfinite(value))
        return QString::number(value);
    return formatDigits(n, significantDigits(std::fabs(value)), value < 0);
}

QString FormatDecimals(int n, const zn::data::Decimal& value)
{
    return formatDigits(n, exactDigits(value), value.units() < 0);
}

QString AmountInCapitals(double value)
{
    if (!std::isfinite(value))
        return {};
    // The rounding mode of the process is to-nearest: halves go to the even fen.
    const double fen = std::nearbyint(std::fabs(value) * 100.0);
    return capitalsOfFen(FenDigits(QString::number(fen, 'f', 0)), value < 0);
}

QString AmountInCapitals(const zn::data::Decimal& value)
{
    return capitalsOfFen(FenDigits(fenDigits(value)), value.units() < 0);
}

QString DigitCapital(int digit)
{
    if (digit < -9 || digit > 9)
        return {};
    // The absolute value is used, so -3 and 3 give the same capital.
    return QString::fromUtf16(kCapitals[std::abs(digit)]);
}

void CopyFolder(const QString& source, const QString& destination)
{
    const QFileInfo src(source);
    if (source.isEmpty() || !src.isDir())
        throw VkError(QStringLiteral("源文件夹不存在！"));
    // The destination is created before copying because its canonical path, needed by copyEntries,
    // exists only once the folder does.
    if (destination.isEmpty() || !QDir().mkpath(destination)) {
        throw VkError(QStringLiteral("创建目录失败！"));
    }
    copyEntries(QDir(source), destination, QFileInfo(destination).canonicalFilePath());
}

void DeleteFolder(const QString& folder)
{
    // An empty path would name the working folder.
    if (folder.trimmed().isEmpty() || !QDir(folder).removeRecursively()) {
        throw VkError(QStringLiteral("文件夹删除失败！"));
    }
}

void ListSubFolders(const QString& folder, QStringList& list)
{
    QString base = QDir::fromNativeSeparators(folder);
    // A trailing slash is dropped, but a lone "/" is kept so the root can still be listed.
    if (base.size() > 1 && base.endsWith(u'/'))
        base.chop(1);
    if (base.isEmpty())
        return;
    const QDir dir(base);
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        list.append(dir.filePath(name));
    }
}

QString Md5Hex(const QString& text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}
