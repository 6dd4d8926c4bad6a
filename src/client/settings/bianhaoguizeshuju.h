#pragma once

#include <QDate>
#include <QString>

namespace zn::data {
class MemDataSet;
}

namespace zn::client {

// A numbering rule as the numbering-rule dialog reads and writes it (table bhgz).
struct TBianHaoGuiZeShuJu {
    QString qz = QStringLiteral("No.");
    int Nws = 4;    // year digits: 2 or 4
    int Yws = 2;    // month digits: 0 or 2
    int Rws = 0;    // day digits: 0 or 2
    int Sxhws = 3;  // running-number digits: 1 to 6; 0 when none is chosen

    // The rule of the first row of a "select * from bhgz" result, or the defaults (prefix
    // "No.", 4, 2, 0, 3) without a row. A bhw that is not four characters long reads as
    // "4203"; a character of it that is no digit falls back to that place's digit of "4203".
    static TBianHaoGuiZeShuJu FromRow(const zn::data::MemDataSet& ds);

    // bhw: year * 1000 + month * 100 + day * 10 + running-number digits, as text.
    QString Bhw() const;
    // What a number made by the rule looks like on today: prefix, year, month, day, then the
    // running number 1 padded with zeros to its digits.
    QString ShiLi(const QDate& today) const;
};

}  // namespace zn::client
