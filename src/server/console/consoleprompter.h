#pragma once

#include <QString>

#include "server/zangtaoguanli.h"

class QWidget;

namespace zn::server {

// The console's side of an administration action: the message boxes, the masked input box,
// the account-set dialog, the file dialogs and the progress of long work. Long work runs on a
// thread of its own while the console stays responsive; whatever the work asks of the prompter
// is shown by the console's thread, the work waiting for the answer.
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
    void RunLong(
        const QString& title,
        const std::function<void(const std::function<void(const QString&)>&)>& work) override;
    // Whether long work is running.
    bool Busy() const { return m_busy; }

private:
    QWidget* m_parent;
    QString m_logFile;
    bool m_busy = false;
};

// A filter of the form "text|patterns|text|patterns" (patterns separated by ';') in the form of
// Qt's file dialogs: "text (patterns);;text (patterns)".
QString QtFileFilter(const QString& filter);

}  // namespace zn::server
