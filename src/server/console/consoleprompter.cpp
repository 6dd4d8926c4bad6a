#include "server/console/consoleprompter.h"

#include <QFileDialog>
#include <QStringList>

#include "server/console/tfrmzangtaoxinxi.h"
#include "shared/widgets/my_dlgbox.h"

namespace zn::server {

ConsolePrompter::ConsolePrompter(QWidget* parent, const QString& logFile)
    : m_parent(parent), m_logFile(logFile)
{
}

bool ConsolePrompter::InputPassword(const QString& prompt, QString& text)
{
    return InputText(prompt, text, QLatin1Char('*'));
}

bool ConsolePrompter::Ask(const QString& question)
{
    return AskYesNo(question) == kIdYes;
}

void ConsolePrompter::Info(const QString& text)
{
    ShowInfo(text);
}

void ConsolePrompter::Error(const QString& text, const QString& detail, qint64 errorNumber)
{
    ShowErrorAndLog(text, detail, m_logFile, errorNumber);
}

bool ConsolePrompter::EditZangTao(TZangTaoXinXi& info)
{
    TFrmZangTaoXinXi dialog(m_parent);
    dialog.exec();
    if (!dialog.HadSave())
        return false;
    info = dialog.ZangTaoXinXi();
    return true;
}

bool ConsolePrompter::ChooseSaveFile(const QString& title, const QString& filter, QString& path)
{
    path = QFileDialog::getSaveFileName(m_parent, title, QString(), QtFileFilter(filter));
    return !path.isEmpty();
}

bool ConsolePrompter::ChooseOpenFile(const QString& title, const QString& filter, QString& path)
{
    path = QFileDialog::getOpenFileName(m_parent, title, QString(), QtFileFilter(filter));
    return !path.isEmpty();
}

QString QtFileFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
            patterns << p.trimmed();
        entries << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    }
    return entries.join(QStringLiteral(";;"));
}

}  // namespace zn::server
