#pragma once

#include <QString>
#include <stdexcept>

// The error the folder helpers and the error log raise; text() is the message for the user.
class VkError : public std::runtime_error {
public:
    explicit VkError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};
