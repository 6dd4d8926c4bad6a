#pragma once

#include <functional>
#include <QString>

#include "platform/dataset/memdataset.h"
#include "platform/db/connection.h"
#include "server/tservercontainer1.h"

class TCols_vk;
namespace zn::server {

class AccountSetHost;
struct BackupOutcome;

// The three fields of the account-set dialog.
struct TZangTaoXinXi {
    QString Ztm;    // name
    QString Ztwjj;  // folder
    QString BeiZu;  // remark
};

// The checks of the account-set dialog's OK button: trims every field and lower-cases the
// folder. Returns the message that refuses the input, or an empty text when it is accepted.
QString CheckZangTaoXinXi(TZangTaoXinXi& info);

// How an administration action talks to the administrator: the console's boxes and dialogs,
// or the terminal of the command line.
class AdminPrompter {
public:
    virtual ~AdminPrompter() = default;
    // A masked prompt. False when cancelled.
    virtual bool InputPassword(const QString& prompt, QString& text) = 0;
    virtual bool Ask(const QString& question) = 0;
    virtual void Info(const QString& text) = 0;
    // Shows text with the error number and writes detail to the server's log.
    virtual void Error(const QString& text, const QString& detail, qint64 errorNumber) = 0;
    // The account-set dialog, checked with CheckZangTaoXinXi. False unless accepted.
    virtual bool EditZangTao(TZangTaoXinXi& info) = 0;
    // File choices with a title and a filter such as "备份文件(.VkBak)|*.VkBak". False when
    // cancelled.
    virtual bool ChooseSaveFile(const QString& title, const QString& filter, QString& path) = 0;
    virtual bool ChooseOpenFile(const QString& title, const QString& filter, QString& path) = 0;
    // The administration password every action asks first; a prompter that already holds it
    // (an authenticated channel) answers without asking again.
    virtual bool AdminPassword(const QString& prompt, QString& text)
    {
        return InputPassword(prompt, text);
    }
    // Runs long work (a backup, a restore) with progress shown while it runs; the work reports
    // its stages through the function it is given. The work may call this prompter (a
    // restore's last question): a prompter that runs the work on a thread of its own passes
    // those calls on to the thread its boxes belong to.
    virtual void RunLong(
        const QString& title,
        const std::function<void(const std::function<void(const QString&)>&)>& work)
    {
        (void)title;
        work([](const QString&) {});
    }
};

// Account-set administration on the master database and the data folder. Every action asks
// for the administration password first and returns true only when it did what it was asked.
// A master database that fails outside the steps that report it throws DbError.
class TZangTaoGuanLi {
public:
    static constexpr qint64 kPasswordReadFailed = 201011111719;
    static constexpr qint64 kDeleteFailed = 201011111812;
    static constexpr qint64 kPasswordChangeFailed = 201011120109;
    static constexpr qint64 kCreateOpenFailed = 201011120141;
    static constexpr qint64 kCreateEmployeeFailed = kCreateOpenFailed + 1;
    static constexpr qint64 kRegisterFailed = kCreateOpenFailed + 2;

    // master: the open master database; serviceRunning tells whether clients may hold the
    // account sets' files open; host gives the running service's host of the account sets
    // (none, or null, when no service runs), through which backups and restores run online.
    TZangTaoGuanLi(const TServerPaths& paths, const zn::db::ConnectionSettings& dbBase,
                   zn::db::Connection& master, AdminPrompter& ui,
                   std::function<bool()> serviceRunning,
                   std::function<AccountSetHost*()> host = {});

    // The default columns of the account-set list: four of ztlb, then the last good backup's
    // time and size.
    static void SetLbzd(TCols_vk& cols);
    // The list of the tab: the columns of cols from ztlb by name, followed by the fields
    // BFSJ (the last good backup, "yyyy-MM-dd HH:mm") and BFDX (its size), empty without one.
    // Throws DbError.
    zn::data::MemDataSet LoadList(const TCols_vk& cols);
    // The folder of the account set named ztm (any letter case), or an empty text.
    QString FolderOf(const QString& ztm);

    bool ZangTaoGuanLiMiMaYanZen();
    bool Create();
    bool Delete(const QString& ztm, const QString& ztdir);
    bool Backup(const QString& ztdir);
    bool Restore(const QString& ztm, const QString& ztdir);
    bool ChangePassword();

    static QString AdminPasswordPrompt();
    // The refusal of deleting an account set while the service runs.
    static QString StopServiceFirstText();
    // A file size for the administrator: "512 B", "12.3 MB".
    static QString SizeText(qint64 bytes);

    virtual ~TZangTaoGuanLi() = default;

protected:
    // Deletes an account set's folder with everything in it; throws on failure.
    virtual void RemoveFolder(const QString& path);

private:
    bool refusedWhileRunning();
    bool folderHasClash(const TZangTaoXinXi& info);
    bool makeDatabase(const TZangTaoXinXi& info);
    bool fillNewDatabase(const QString& path);
    // Shows what a backup or restore did; true when it succeeded.
    bool report(const BackupOutcome& outcome, const QString& success, const QString& failure);
    QString folderPath(const QString& ztdir) const;
    AccountSetHost* host() const;

    const TServerPaths m_paths;
    const zn::db::ConnectionSettings m_dbBase;
    zn::db::Connection& m_master;
    AdminPrompter& m_ui;
    std::function<bool()> m_serviceRunning;
    std::function<AccountSetHost*()> m_host;
};

}  // namespace zn::server
