/*
 * Runs the command line's account-set administration. RunAdminCommand first tries the data-folder
 * lock: when another program holds it, the action goes through that program's administration
 * channel; otherwise it makes sure the databases exist, attaches the master database and runs the
 * action here on a TZangTaoGuanLi. TerminalPrompter answers that code's questions from in and
 * prints to out and err, taking account-set fields and file paths from the command line's admin
 * arguments instead of asking. RunAdminAction picks the action by its first word and, for actions
 * on one account set, finds that set's folder first.
 */
#include "server/admincommand.h"

#include <termios.h>
#include <unistd.h>

#include <QIODevice>
#include <QTextStream>

#include "platform/db/dberror.h"
#include "server/adminchannel.h"
#include "server/commandline.h"
#include "server/datafolderlock.h"
#include "server/dbfiles.h"
#include "server/sujukucaozuo.h"
#include "server/zangtaoguanli.h"
#include "shared/tcols_vk.h"

namespace zn::server {

namespace {

// Turns the terminal's echo off while a password is typed.
class NoEcho {
public:
    explicit NoEcho(bool active)
    {
        // tcgetattr fails when stdin is not a terminal; m_active then stays false, so the
        // destructor restores nothing.
        m_active = active && ::tcgetattr(STDIN_FILENO, &m_saved) == 0;
        if (!m_active)
            return;
        termios quiet = m_saved;
        // Only ECHO is cleared: line input stays on, so readLine still gets one whole typed line.
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    ~NoEcho()
    {
        if (m_active)
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &m_saved);
    }
    NoEcho(const NoEcho&) = delete;
    NoEcho& operator=(const NoEcho&) = delete;

private:
    termios m_saved{};
    bool m_active = false;
};

class TerminalPrompter : public AdminPrompter {
public:
    TerminalPrompter(const ServerCommandLine& options, QIODevice& in, bool interactive,
                     QTextStream& out, QTextStream& err, const QString& logFile)
        : m_options(options),
          m_in(in),
          m_interactive(interactive),
          m_out(out),
          m_err(err),
          m_logFile(logFile)
    {
    }

    bool InputPassword(const QString& prompt, QString& text) override
    {
        // Lives to the end of the method, so echo comes back only after the answer is read.
        const NoEcho quiet(m_interactive);
        const bool got = readAnswer(prompt, text);
        // The typed newline was not echoed, so one is written to keep the next output off the
        // prompt's line.
        if (m_interactive)
            m_out << Qt::endl;
        return got;
    }

    bool Ask(const QString& question) override
    {
        // With the yes option every question is answered yes without reading input; the answer is
        // printed after the question.
        if (m_options.yes) {
            m_out << question << QStringLiteral(" 是") << Qt::endl;
            return true;
        }
        QString answer;
        if (!readAnswer(question + QStringLiteral(" (y/n) "), answer))
            return false;
        // Example: " Y " becomes "y" and means yes; any other answer, or end of input, means no.
        answer = answer.trimmed().toLower();
        return answer == QLatin1String("y") || answer == QLatin1String("yes") ||
               answer == QStringLiteral("是");
    }

    void Info(const QString& text) override { m_out << text << Qt::endl; }

    void Error(const QString& text, const QString& detail, qint64 errorNumber) override
    {
        // Only the short text and number reach err; detail is logged only when a log file was
        // given, and on the channel path it is empty.
        m_err << text << QStringLiteral("错误号为：") << errorNumber << Qt::endl;
        if (!m_logFile.isEmpty())
            ServerLog(detail, m_logFile, errorNumber);
    }

    void RunLong(
        const QString& title,
        const std::function<void(const std::function<void(const QString&)>&)>& work) override
    {
        m_out << title << Qt::endl;
        work([this](const QString& stage) { m_out << QStringLiteral("  ") << stage << Qt::endl; });
    }

    bool EditZangTao(TZangTaoXinXi& info) override
    {
        const QStringList& a = m_options.adminArgs;
        // Fields come from admin arguments 1 to 3; a missing one becomes an empty string, left to
        // CheckZangTaoXinXi to refuse.
        info = {a.value(1), a.value(2), a.value(3)};
        const QString refusal = CheckZangTaoXinXi(info);
        if (refusal.isEmpty())
            return true;
        Info(refusal);
        return false;
    }

    bool ChooseSaveFile(const QString&, const QString&, QString& path) override
    {
        // Admin argument 2 is the path as given; the title and filter are ignored.
        path = m_options.adminArgs.value(2);
        return true;
    }
    bool ChooseOpenFile(const QString&, const QString&, QString& path) override
    {
        path = m_options.adminArgs.value(2);
        return true;
    }

private:
    // One line of input; false at its end.
    bool readAnswer(const QString& prompt, QString& text)
    {
        if (m_interactive)
            m_out << prompt << Qt::flush;
        // With nothing buffered it blocks for more input; still at the end afterwards means the
        // input is finished.
        if (m_in.atEnd() && !m_in.waitForReadyRead(-1) && m_in.atEnd())
            return false;
        QByteArray line = m_in.readLine();
        // readLine keeps the newline, so an empty typed answer is "\n"; only a read of nothing
        // ends here.
        if (line.isEmpty())
            return false;
        // Both endings are removed, so a line ending in CRLF gives the bare text.
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        text = QString::fromUtf8(line);
        return true;
    }

    const ServerCommandLine& m_options;
    QIODevice& m_in;
    const bool m_interactive;
    QTextStream& m_out;
    QTextStream& m_err;
    const QString m_logFile;
};

}  // namespace

int RunAdminCommand(const ServerCommandLine& options, QIODevice& in, bool interactive,
                    QTextStream& out, QTextStream& err)
{
    const TServerPaths paths(options.dataDir);
    TDataFolderLock lock(paths.DataDir);
    if (!lock.TryLock()) {
        // A failure that is not another holder ends with status 1 and the lock's error text.
        if (!lock.HeldByAnother()) {
            out << lock.ErrorText() << Qt::endl;
            return 1;
        }
        // The server program logs what goes wrong there; this side only tells.
        TerminalPrompter ui(options, in, interactive, out, err, QString());
        const int status = RunThroughAdminChannel(paths, options.adminArgs, ui);
        // -1 means no channel answered, so the administrator is told to stop the service first.
        if (status >= 0)
            return status;
        out << TZangTaoGuanLi::StopServiceFirstText() << Qt::endl;
        return 1;
    }
    const TServiceSecrets secrets = ReadServiceSecrets(paths.IniFile);
    zn::db::ConnectionSettings base;
    base.user = secrets.DbUser;
    base.password = secrets.DbPassword;
    QString error;
    try {
        // A failure is turned into DbError so the one catch below reports it like a failed
        // connection.
        if (!zn::server::ensureDatabases(paths.DataDir, base, &error))
            throw zn::db::DbError(error);
        zn::db::ConnectionSettings masterSettings = base;
        masterSettings.database = paths.MasterDb;
        zn::db::Connection master = zn::db::Connection::attach(masterSettings);
        // Here the log file is given, so Error records details in this program's log.
        TerminalPrompter ui(options, in, interactive, out, err, paths.LogFile);
        TZangTaoGuanLi admin(paths, base, master, ui, [] { return false; });
        // Exit status 0 when the action did what it was asked, 1 otherwise.
        return RunAdminAction(admin, ui, options.adminArgs) ? 0 : 1;
    } catch (const std::exception& e) {
        err << QStringLiteral("连接账套数据库失败!错误信息如下:\r\n") << QString::fromUtf8(e.what())
            << Qt::endl;
        return 1;
    }
}

namespace {

void printList(TZangTaoGuanLi& admin, AdminPrompter& ui)
{
    TCols_vk cols;
    TZangTaoGuanLi::SetLbzd(cols);
    const auto list = admin.LoadList(cols);
    for (int r = 0; r < list.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < list.fieldCount(); ++c)
            cells << list.displayText(r, c);
        // One tab-separated line per row, cells in field order.
        ui.Info(cells.join(QLatin1Char('\t')));
    }
}

}  // namespace

bool RunAdminAction(TZangTaoGuanLi& admin, AdminPrompter& ui, const QStringList& words)
{
    // words must not be empty; every action other than list, create and passwd also reads
    // words[1].
    const QString& action = words[0];
    if (action == QLatin1String("list")) {
        printList(admin, ui);
        return true;
    }
    if (action == QLatin1String("create"))
        return admin.Create();
    if (action == QLatin1String("passwd"))
        return admin.ChangePassword();
    // An empty folder means no account set has that name.
    const QString folder = admin.FolderOf(words[1]);
    if (folder.isEmpty()) {
        ui.Info(QStringLiteral("不存在名为：") + words[1] + QStringLiteral(" 的账套！"));
        return false;
    }
    if (action == QLatin1String("delete"))
        return admin.Delete(words[1], folder);
    if (action == QLatin1String("backup"))
        return admin.Backup(folder);
    // Any other action falls through to restore.
    return admin.Restore(words[1], folder);
}

}  // namespace zn::server
