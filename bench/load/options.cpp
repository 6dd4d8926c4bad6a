/*
 * Parses "--name value" pairs into a hash and converts values only when asked. Each word, name or
 * value that does not fit throws UsageError with a message for the user. Names are checked against
 * known once, at construction; values are checked by each getter call.
 */
#include "options.h"

namespace zn::load {

namespace {

int parseInt(const QString& name, const QString& text, int min, int max)
{
    bool ok = false;
    // Trimming lets the parts of "1, 8" parse.
    const int v = text.trimmed().toInt(&ok);
    if (!ok || v < min || v > max)
        throw UsageError(QStringLiteral("--%1 wants a whole number from %2 to %3, not \"%4\"")
                             .arg(name)
                             .arg(min)
                             .arg(max)
                             .arg(text));
    return v;
}

}  // namespace

Options::Options(const QStringList& args, const QStringList& known)
{
    // Steps two words at a time, so the word after a name is always taken as its value, even when
    // it begins with "--". A repeated name keeps its last value.
    for (qsizetype i = 0; i < args.size(); i += 2) {
        const QString& word = args[i];
        if (!word.startsWith(QLatin1String("--")))
            throw UsageError(QStringLiteral("unexpected \"%1\"").arg(word));
        const QString name = word.mid(2);
        if (!known.contains(name))
            throw UsageError(QStringLiteral("unknown option %1").arg(word));
        if (i + 1 >= args.size())
            throw UsageError(QStringLiteral("%1 needs a value").arg(word));
        m_values.insert(name, args[i + 1]);
    }
}

QString Options::text(const QString& name, const QString& fallback) const
{
    return m_values.value(name, fallback);
}

QString Options::requiredText(const QString& name) const
{
    const QString v = m_values.value(name);
    // An option given with an empty value counts as missing.
    if (v.isEmpty())
        throw UsageError(QStringLiteral("--%1 is required").arg(name));
    return v;
}

int Options::integer(const QString& name, int fallback, int min, int max) const
{
    return has(name) ? parseInt(name, m_values.value(name), min, max) : fallback;
}

std::vector<int> Options::integers(const QString& name, const std::vector<int>& fallback, int min,
                                   int max) const
{
    if (!has(name))
        return fallback;
    std::vector<int> list;
    // "1,,8" yields an empty part, which toInt rejects, so the whole option fails.
    for (const QString& part : m_values.value(name).split(QLatin1Char(',')))
        list.push_back(parseInt(name, part, min, max));
    return list;
}

}  // namespace zn::load
