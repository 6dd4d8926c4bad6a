/*
 * Turns a stored numbering rule (a prefix qz and a four-character bhw) into TBianHaoGuiZeShuJu,
 * back into bhw text, and into a sample number for a given date. FromRow reads only the first row
 * of the dataset, by field name.
 */
#include "client/settings/bianhaoguizeshuju.h"

#include "platform/dataset/memdataset.h"

namespace zn::client {

namespace {

const QString kDefaultBhw = QStringLiteral("4203");

// Only 0 to 9: the server reads the rule the same way.
int DigitOr(QChar c, QChar fallback)
{
    const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
    // The fallback is itself a digit of kDefaultBhw, so the result is always 0 to 9.
    return (digit ? c : fallback).digitValue();
}

QString TwoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

}  // namespace

TBianHaoGuiZeShuJu TBianHaoGuiZeShuJu::FromRow(const zn::data::MemDataSet& ds)
{
    TBianHaoGuiZeShuJu rule;
    if (ds.isEmpty())
        return rule;
    const auto text = [&ds](const char* name) {
        const int col = ds.fieldIndex(QLatin1String(name));
        return col < 0 ? QString() : ds.value(0, col).toString();
    };
    rule.qz = text("qz");
    QString bhw = text("bhw");
    if (bhw.size() != 4)
        bhw = kDefaultBhw;
    rule.Nws = DigitOr(bhw[0], kDefaultBhw[0]);
    rule.Yws = DigitOr(bhw[1], kDefaultBhw[1]);
    rule.Rws = DigitOr(bhw[2], kDefaultBhw[2]);
    rule.Sxhws = DigitOr(bhw[3], kDefaultBhw[3]);
    return rule;
}

QString TBianHaoGuiZeShuJu::Bhw() const
{
    // Each field is one digit, so this is their concatenation: 4, 2, 0, 3 gives "4203".
    return QString::number(Nws * 1000 + Yws * 100 + Rws * 10 + Sxhws);
}

QString TBianHaoGuiZeShuJu::ShiLi(const QDate& today) const
{
    QString s = qz;
    // Padding to four characters keeps right(2) two digits long: year 5 reads "0005", so a 2-digit
    // year gives "05".
    const QString year = QString::number(today.year()).rightJustified(4, QLatin1Char('0'));
    if (Nws == 2)
        s += year.right(2);
    else if (Nws == 4)
        s += year;
    if (Yws == 2)
        s += TwoDigits(today.month());
    if (Rws == 2)
        s += TwoDigits(today.day());
    // Sxhws 3 gives "001"; 0 or less gives "1".
    s += Sxhws <= 0 ? QStringLiteral("1") : QString(Sxhws - 1, QLatin1Char('0')) + QLatin1Char('1');
    return s;
}

}  // namespace zn::client
