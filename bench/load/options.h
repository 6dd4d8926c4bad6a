#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

namespace zn::load {

// A command line that cannot be used; the message is for the user.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// "--name value" pairs after the subcommand. Getters throw UsageError on a value of the wrong
// form, so a typo never runs a long measurement with a default.
class Options {
public:
    // Throws UsageError for a stray word, a missing value, or a name not in known.
    Options(const QStringList& args, const QStringList& known);

    bool has(const QString& name) const { return m_values.contains(name); }
    QString text(const QString& name, const QString& fallback = {}) const;
    QString requiredText(const QString& name) const;
    int integer(const QString& name, int fallback, int min, int max) const;
    // A comma-separated list such as "1,8".
    std::vector<int> integers(const QString& name, const std::vector<int>& fallback, int min,
                              int max) const;

private:
    QHash<QString, QString> m_values;
};

}  // namespace zn::load
