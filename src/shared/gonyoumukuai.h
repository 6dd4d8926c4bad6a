#pragma once

#include <QString>
#include <QStringList>

#include "platform/dataset/decimal.h"

// The value with exactly n decimals (n below 0 counts as 0), at least one integer digit, no
// grouping; halves round away from zero on the value's 15 significant digits, so 2.675 gives
// "2.68" as the user reads it.
QString FormatDecimals(int n, double value);
// The same for an exact amount, on all of its digits: never through a double.
QString FormatDecimals(int n, const zn::data::Decimal& value);
// The amount in Chinese capital numerals as written on financial documents: 105 gives
// "壹佰零伍元整". Halves of a fen go to the even fen; an amount that rounds to no fen reads
// "零元整". Empty for a value that is no finite number.
QString AmountInCapitals(double value);
QString AmountInCapitals(const zn::data::Decimal& value);
// "零" to "玖" for -9 to 9 (the absolute value); empty for anything else.
QString DigitCapital(int digit);

// Copies everything below source into destination, replacing existing files. Throws VkError.
void CopyFolder(const QString& source, const QString& destination);
// Deletes the folder with its content. Throws VkError "文件夹删除失败！".
void DeleteFolder(const QString& folder);
// Appends the full path of every immediate subfolder, in name order. Never throws.
void ListSubFolders(const QString& folder, QStringList& list);

// MD5 of the UTF-8 bytes as 32 lowercase hexadecimal digits.
QString Md5Hex(const QString& text);
