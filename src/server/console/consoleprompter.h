#pragma once

#include <QString>

#include "server/zangtaoguanli.h"

class QWidget;

namespace zn::server {

// The console's side of an administration action: the message boxes, the masked input box,
// the account-set dialog and the file dialogs.
class ConsolePrompter : public AdminPrompter {
public:
    // parent: the window the dialogs belong to; logFile: the server's error log.
    ConsolePrompter(QWidget* parent, const QString& logFile);

    bool InputPassword(const QString& prompt, QString& text) override;
    bool Ask(const QString& question) override;
    void Info(const QString& text) override;
    void Error(const QString& text, const QString& detail, qint64 errorNumber) override;
    bool EditZangTao(TZangTaoXinXi& info) override;
    bool ChooseSaveFile(const QString& title, const QString& filter, QString& path) override;
    bool ChooseOpenFile(const QString& title, const QString& filter, QString& path) override;

private:
    QWidget* m_parent;
    QString m_logFile;
};

// A filter of the form "text|patterns|text|patterns" (patterns separated by ';') in the form of
// Qt's file dialogs: "text (patterns);;text (patterns)".
QString QtFileFilter(const QString& filter);

}  // namespace zn::server
