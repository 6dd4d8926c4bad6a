/*
 * Small string helpers: splitting on a delimiter, repeating text and choosing a value by a flag.
 */
#include "shared/my_wenbenculi.h"

TStrArr_vk SplitStr(const QString& text, const QString& delimiter)
{
    TStrArr_vk parts;
    qsizetype from = 0;
    // "a,,b" gives "a", "" and "b", and "a," gives only "a" because the loop ends at the text's
    // end. Empty text gives no parts, and an empty delimiter gives the whole text as one part.
    while (from < text.size()) {
        const qsizetype at = delimiter.isEmpty() ? -1 : text.indexOf(delimiter, from);
        if (at < 0) {
            parts.append(text.mid(from));
            break;
        }
        parts.append(text.mid(from, at - from));
        from = at + delimiter.size();
    }
    return parts;
}

QString RepeatStr(const QString& text, int count)
{
    // A count below 1 gives empty text rather than reaching repeated.
    return count < 1 ? QString() : text.repeated(count);
}

QString IfThenStr(bool flag, const QString& whenTrue, const QString& whenFalse)
{
    return flag ? whenTrue : whenFalse;
}

int IfThenInt(bool flag, int whenTrue, int whenFalse)
{
    return flag ? whenTrue : whenFalse;
}
