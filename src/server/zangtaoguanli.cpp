/*
 * Manages the entries of the master table ztlb, each naming a folder under the data directory that
 * holds its own database file. Create, Delete, Backup, Restore and ChangePassword each start with
 * ZangTaoGuanLiMiMaYanZen, which checks a typed password against the hash stored in ZTGLMM. Delete
 * also stops while the service runs. Create checks the new entry for clashes, copies the template
 * database into a new folder and seeds it. Backup and Restore hand the work to AccountSetBackup
 * inside the prompter's RunLong, and report turns the result into one message. LoadList joins the
 * ztlb rows with each folder's last good backup.
 */
#include "server/zangtaoguanli.h"

#include <optional>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "platform/db/dberror.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "server/accountsetbackup.h"
#include "server/adminpassword.h"
#include "server/sujukucaozuo.h"
#include "shared/gonyoumukuai.h"
#include "shared/tcols_vk.h"
#include "shared/vkerror.h"

namespace zn::server {

using zn::db::DbError;

namespace {

// Given as the filter to both ChooseSaveFile and ChooseOpenFile, so backups are saved and picked
// by the same pattern.
const QString kBackupFilter = QStringLiteral("备份文件(.VkBak)|*.VkBak");
// SetLbzd offers these two columns and LoadList fills them, but they are not columns of ztlb, so
// LoadList must strip them before it builds its query.
const QString kBackupTimeField = QStringLiteral("BFSJ");
const QString kBackupSizeField = QStringLiteral("BFDX");
// Written into each newly created database, and logged with its own text if the insert fails.
const QString kDefaultEmployeeSql = QStringLiteral(
    "insert into ygzl(id, ygxm, kdl, qx) values (001, '默认员工', 1,"
    "'1111111111111111111111111111111111111111111111111111111111111111111')");

bool isFolderName(const QString& name)
{
    // The pattern needs at least one character, all of them lower-case letters or digits.
    // CheckZangTaoXinXi lower-cases first, so "Abc1" passes as "abc1", while "a-b" and "a/b" fail.
    static const QRegularExpression re(QStringLiteral("^[a-z0-9]+$"));
    return re.match(name).hasMatch();
}

// The chosen name with its extension replaced, as the backup files are always named.
QString withBackupExtension(const QString& path)
{
    // completeBaseName drops only the last suffix, so "/b/a.b.zip" becomes "/b/a.b.VkBak" and a
    // name with no suffix simply gains ".VkBak".
    const QFileInfo fi(path);
    return QDir(fi.path()).filePath(fi.completeBaseName() + QStringLiteral(".VkBak"));
}

}  // namespace

// Trims all three fields in place and lower-cases the folder, so the caller must go on with the
// edited info. It returns the first problem found as text, or an empty string when the entry is
// acceptable.
QString CheckZangTaoXinXi(TZangTaoXinXi& info)
{
    info.Ztm = info.Ztm.trimmed();
    info.Ztwjj = info.Ztwjj.trimmed();
    info.BeiZu = info.BeiZu.trimmed();
    if (info.Ztm.isEmpty())
        return QStringLiteral("账套名不能为空！");
    if (info.Ztwjj.isEmpty())
        return QStringLiteral("账套文件夹不能为空！");
    info.Ztwjj = info.Ztwjj.toLower();
    if (!isFolderName(info.Ztwjj))
        return QStringLiteral("账套文件夹只能使用a-z字母加0-9数字组成，大小写不限！");
    return {};
}

TZangTaoGuanLi::TZangTaoGuanLi(const TServerPaths& paths, const zn::db::ConnectionSettings& dbBase,
                               zn::db::Connection& master, AdminPrompter& ui,
                               std::function<bool()> serviceRunning,
                               std::function<AccountSetHost*()> host)
    : m_paths(paths),
      m_dbBase(dbBase),
      m_master(master),
      m_ui(ui),
      m_serviceRunning(std::move(serviceRunning)),
      m_host(std::move(host))
{
}

QString TZangTaoGuanLi::AdminPasswordPrompt()
{
    return QStringLiteral("请输入管理密码(默认密码为“735”)：");
}

QString TZangTaoGuanLi::StopServiceFirstText()
{
    return QStringLiteral(
        "此操作必须先停止服务器工作，无客户端连接的情况下进行操作！在“状态”标签停止服务器。");
}

// Values under 1024 print as bytes, with negatives shown as 0. Larger values divide by 1024 until
// they fall below 1024 or reach TB. For example, 1572864 becomes 1536 KB, then 1.5, printed as
// "1.5 MB".
QString TZangTaoGuanLi::SizeText(qint64 bytes)
{
    static const char* const units[] = {"KB", "MB", "GB", "TB"};
    if (bytes < 1024)
        return QString::number(std::max<qint64>(bytes, 0)) + QStringLiteral(" B");
    double size = double(bytes) / 1024;
    int unit = 0;
    for (; size >= 1024 && unit + 1 < int(std::size(units)); ++unit)
        size /= 1024;
    return QString::number(size, 'f', 1) + QLatin1Char(' ') + QLatin1String(units[unit]);
}

void TZangTaoGuanLi::SetLbzd(TCols_vk& cols)
{
    const struct {
        QString field;
        QString caption;
        TSuJuLeiXin_vk kind;
        int width;
    } columns[] = {{QStringLiteral("ZTM"), QStringLiteral("账套名"), sjlxWb, 80},
                   {QStringLiteral("ZTDIR"), QStringLiteral("文件夹"), sjlxWb, 80},
                   {QStringLiteral("BZ"), QStringLiteral("备注"), sjlxWb, 80},
                   {QStringLiteral("JLRQ"), QStringLiteral("建立日期"), sjlxRq, 80},
                   {kBackupTimeField, QStringLiteral("最后备份"), sjlxWb, 125},
                   {kBackupSizeField, QStringLiteral("备份大小"), sjlxWb, 75}};
    // The list is rebuilt from scratch. The array order becomes the column order, and every column
    // is centred.
    cols.ColInfos.clear();
    for (const auto& c : columns) {
        TColInfo_vk info;
        info.DbZdm = c.field;
        info.CxXsm = c.caption;
        info.Lk = c.width;
        info.Dqfs = taCenter;
        info.Sjlx = c.kind;
        cols.ColInfos.append(info);
    }
}

// Only the stored columns go into GetSql. Then FormatCds runs, and the two backup columns are
// added as plain text fields. A row whose folder has no valid last backup keeps them empty, and if
// the list has no ZTDIR column, no row gets them.
zn::data::MemDataSet TZangTaoGuanLi::LoadList(const TCols_vk& cols)
{
    // The backups' columns are no fields of ztlb: they come from each set's backup record.
    const auto isBackupField = [](const QString& name) {
        return name.compare(kBackupTimeField, Qt::CaseInsensitive) == 0 ||
               name.compare(kBackupSizeField, Qt::CaseInsensitive) == 0;
    };
    TCols_vk stored = cols;
    stored.ColInfos.removeIf([&](const TColInfo_vk& c) { return isBackupField(c.DbZdm); });
    zn::data::MemDataSet list;
    {
        zn::db::Transaction tra(m_master, zn::db::TxMode::ReadOnly);
        list = zn::db::query(tra, stored.GetSql() + QStringLiteral(" from ztlb order by ztm asc"));
    }
    cols.FormatCds(list);
    const int folder = list.fieldIndex(QStringLiteral("ZTDIR"));
    const auto textField = [&list](const QString& name, int width) {
        zn::data::FieldDef def;
        def.name = name;
        def.size = width;
        return list.addField(def);
    };
    // "yyyy-MM-dd HH:mm" is exactly 16 characters, which matches this width.
    const int time = textField(kBackupTimeField, 16);
    const int size = textField(kBackupSizeField, 12);
    for (int r = 0; folder >= 0 && r < list.rowCount(); ++r) {
        const LastGoodBackup last =
            AccountSetBackup::LastGood(m_paths, list.value(r, folder).toString());
        if (!last.time.isValid())
            continue;
        list.setValue(r, time, last.time.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
        list.setValue(r, size, SizeText(last.size));
    }
    return list;
}

QString TZangTaoGuanLi::FolderOf(const QString& ztm)
{
    // The name is matched without regard to case. The result is empty unless exactly one row
    // matches, so an unknown name and two names differing only in case both give an empty string.
    zn::db::Transaction tra(m_master, zn::db::TxMode::ReadOnly);
    const auto rows = zn::db::query(
        tra, QStringLiteral("select ztdir from ztlb where upper(ztm) = upper(?)"), {ztm});
    return rows.rowCount() == 1 ? rows.value(0, 0).toString() : QString();
}

QString TZangTaoGuanLi::folderPath(const QString& ztdir) const
{
    return m_paths.DataDir + ztdir;
}

bool TZangTaoGuanLi::refusedWhileRunning()
{
    // With no callback the service counts as stopped. When it is running, the text is shown and
    // true tells the caller to give up.
    if (!m_serviceRunning || !m_serviceRunning())
        return false;
    m_ui.Info(StopServiceFirstText());
    return true;
}

bool TZangTaoGuanLi::ZangTaoGuanLiMiMaYanZen()
{
    // A cancelled prompt, a failed read and a mismatch all return false. Only the first row of
    // ZTGLMM is compared.
    QString typed;
    if (!m_ui.AdminPassword(AdminPasswordPrompt(), typed))
        return false;
    QString stored;
    try {
        zn::db::Transaction tra(m_master, zn::db::TxMode::ReadOnly);
        const auto rows = zn::db::query(tra, QStringLiteral("select mm from ZTGLMM"));
        stored = rows.rowCount() > 0 ? rows.value(0, 0).toString() : QString();
    } catch (const DbError& e) {
        m_ui.Error(QStringLiteral("验证管理密码时出错！"), e.text(), kPasswordReadFailed);
        return false;
    }
    if (!VerifyAdminPassword(typed, stored)) {
        m_ui.Info(QStringLiteral("输入密码错误！"));
        return false;
    }
    return true;
}

bool TZangTaoGuanLi::Create()
{
    if (!ZangTaoGuanLiMiMaYanZen())
        return false;
    TZangTaoXinXi info;
    // The database is made and seeded before the ztlb row is inserted, so a clash or a failed copy
    // stops before anything is registered.
    if (!m_ui.EditZangTao(info) || folderHasClash(info) || !makeDatabase(info))
        return false;
    try {
        zn::db::Transaction tra(m_master);
        zn::db::execute(tra,
                        QStringLiteral("insert into ztlb(ztm, ztdir, bz, jlrq) values (?, ?, ?, "
                                       "current_timestamp)"),
                        {info.Ztm, info.Ztwjj, info.BeiZu});
        tra.commit();
    } catch (const DbError& e) {
        ServerLog(e.text(), m_paths.LogFile, kRegisterFailed);
        m_ui.Info(QStringLiteral("创建失败！"));
        return false;
    }
    m_ui.Info(QStringLiteral("创建成功！"));
    return true;
}

bool TZangTaoGuanLi::folderHasClash(const TZangTaoXinXi& info)
{
    zn::db::Transaction tra(m_master, zn::db::TxMode::ReadOnly);
    const auto rows = zn::db::query(tra, QStringLiteral("select ztm, ztdir from ztlb"));
    // All names are checked before any folder, both without regard to case, so only the first kind
    // of clash is reported.
    for (int r = 0; r < rows.rowCount(); ++r) {
        if (rows.value(r, 0).toString().compare(info.Ztm, Qt::CaseInsensitive) == 0) {
            m_ui.Info(QStringLiteral("已存在名为：") + info.Ztm + QStringLiteral(" 的账套！"));
            return true;
        }
    }
    for (int r = 0; r < rows.rowCount(); ++r) {
        if (rows.value(r, 1).toString().compare(info.Ztwjj, Qt::CaseInsensitive) == 0) {
            m_ui.Info(QStringLiteral("文件夹：") + info.Ztwjj +
                      QStringLiteral(" 已被其他账套占用！"));
            return true;
        }
    }
    return false;
}

bool TZangTaoGuanLi::makeDatabase(const TZangTaoXinXi& info)
{
    const QString folder = folderPath(info.Ztwjj);
    // mkpath also succeeds on an existing folder. The copy that follows then refuses when data.mdb
    // is already there, so an occupied folder stops creation.
    if (!QDir().mkpath(folder)) {
        m_ui.Info(QStringLiteral("创建账套文件夹失败！"));
        return false;
    }
    const QString path = folder + QStringLiteral("/data.mdb");
    // QFile::copy never overwrites an existing file.
    if (!QFile::copy(m_paths.TemplateDb, path)) {
        m_ui.Info(QStringLiteral("创建账套数据库失败！"));
        return false;
    }
    // Leaves the copied file readable and writable by owner and group only.
    QFile::setPermissions(
        path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
    return fillNewDatabase(path);
}

bool TZangTaoGuanLi::fillNewDatabase(const QString& path)
{
    // Uses the base connection settings with only the database path swapped for the new file.
    zn::db::ConnectionSettings settings = m_dbBase;
    settings.database = path;
    zn::db::Connection con;
    try {
        con = zn::db::Connection::attach(settings);
    } catch (const DbError& e) {
        m_ui.Error(QStringLiteral("创建数据库时失败002"), e.text(), kCreateOpenFailed);
        return false;
    }
    try {
        zn::db::Transaction tra(con);
        zn::db::execute(tra, kDefaultEmployeeSql);
        tra.commit();
    } catch (const DbError& e) {
        m_ui.Error(QStringLiteral("初始数据库时失败002"),
                   e.text() + QStringLiteral(" sql:") + kDefaultEmployeeSql, kCreateEmployeeFailed);
        return false;
    }
    return true;
}

bool TZangTaoGuanLi::Delete(const QString& ztm, const QString& ztdir)
{
    if (refusedWhileRunning() || !ZangTaoGuanLiMiMaYanZen() ||
        !m_ui.Ask(
            QStringLiteral("此操作将会彻底删除所选择账套的一切数据，且不可撤消，请谨慎操作！！")))
        return false;
    // Held in an optional so that the transaction outlives the first try block and commits only
    // after the folder is gone.
    std::optional<zn::db::Transaction> tra;
    try {
        tra.emplace(m_master);
        // Matches the name exactly, unlike FolderOf, which ignores case.
        zn::db::execute(*tra, QStringLiteral("delete from ztlb where ztm = ?"), {ztm});
    } catch (const DbError& e) {
        m_ui.Error(QStringLiteral("删除账套失败！"), e.text(), kDeleteFailed);
        return false;  // the transaction rolls back as it goes
    }
    try {
        // The folder name is a bare name, so the deletion stays inside the data folder.
        if (!isFolderName(ztdir))
            throw VkError(QStringLiteral("文件夹删除失败！"));
        if (QFileInfo::exists(folderPath(ztdir)))
            RemoveFolder(folderPath(ztdir));
        tra->commit();
    } catch (const std::exception&) {
        m_ui.Info(QStringLiteral("删除账套文件夹失败！请查看是否该文件夹被其他程序占用！"));
        return false;
    }
    return true;
}

void TZangTaoGuanLi::RemoveFolder(const QString& path)
{
    DeleteFolder(path);
}

AccountSetHost* TZangTaoGuanLi::host() const
{
    // Null when no provider was given or when it returns none.
    return m_host ? m_host() : nullptr;
}

bool TZangTaoGuanLi::Backup(const QString& ztdir)
{
    QString chosen;
    if (!ZangTaoGuanLiMiMaYanZen() ||
        !m_ui.ChooseSaveFile(QStringLiteral("请输入备份文件名及备份位置"), kBackupFilter, chosen))
        return false;
    const QString target = withBackupExtension(chosen);
    // The old file stays until the new backup has verified.
    if (QFileInfo::exists(target) && !m_ui.Ask(QStringLiteral("文件已存在，确认覆盖目标文件吗？")))
        return false;
    // The service is asked here, on the caller's thread; the work may run on another.
    AccountSetBackup engine(m_paths, m_dbBase, host());
    BackupOutcome outcome;
    // The lambda fills outcome by reference, and report reads it once RunLong has returned.
    m_ui.RunLong(QStringLiteral("正在备份账套…"), [&](const auto& progress) {
        BackupControl control;
        control.progress = progress;
        outcome = engine.Make(ztdir, target, control);
    });
    return report(outcome, QStringLiteral("备份账套数据库成功！"),
                  QStringLiteral("备份数据库失败！"));
}

bool TZangTaoGuanLi::Restore(const QString& ztm, const QString& ztdir)
{
    QString chosen;
    if (!ZangTaoGuanLiMiMaYanZen() ||
        !m_ui.Ask(
            QStringLiteral("此操作将会完全覆盖所选择的账套数据库，此操作不可挽回，请谨慎操作！")) ||
        !m_ui.ChooseOpenFile(QStringLiteral("请选择备份文件"), kBackupFilter, chosen))
        return false;
    // isFile rejects both missing paths and directories.
    if (!QFileInfo(chosen).isFile()) {
        m_ui.Info(QStringLiteral("备份文件不存在！"));
        return false;
    }
    AccountSetBackup engine(m_paths, m_dbBase, host());
    BackupOutcome outcome;
    m_ui.RunLong(QStringLiteral("正在恢复账套…"), [&](const auto& progress) {
        BackupControl control;
        control.progress = progress;
        // Passed to the engine, which decides when to ask for this second confirmation.
        const auto confirm = [&] {
            return m_ui.Ask(QStringLiteral("请再次确认，您要将要恢复的账套名为：") + ztm);
        };
        outcome = engine.Restore(ztdir, chosen, confirm, control);
    });
    return report(outcome, QStringLiteral("恢复账套成功！"), QStringLiteral("恢复账套失败！"));
}

// The engine has logged a failure with its number; the administrator sees the number too.
bool TZangTaoGuanLi::report(const BackupOutcome& outcome, const QString& success,
                            const QString& failure)
{
    // The engine's own message takes precedence over the defaults. The error number is added only
    // on failure and only when it is not 0, so a failure with no message and number 42 shows the
    // failure text followed by 42.
    QString text = outcome.message;
    if (text.isEmpty())
        text = outcome.ok ? success : failure;
    if (!outcome.ok && outcome.errorNumber != 0)
        text += QStringLiteral("错误号为：") + QString::number(outcome.errorNumber);
    m_ui.Info(text);
    return outcome.ok;
}

bool TZangTaoGuanLi::ChangePassword()
{
    if (!ZangTaoGuanLiMiMaYanZen())
        return false;
    QString first;
    QString second;
    if (!m_ui.InputPassword(QStringLiteral("请输入新的密码："), first) ||
        !m_ui.InputPassword(QStringLiteral("请再次确认您的新密码："), second))
        return false;
    // Both entries are trimmed before they are compared and hashed, so "abc " and "abc" match and
    // the hash of "abc" is stored.
    if (first.trimmed() != second.trimmed()) {
        m_ui.Info(QStringLiteral("您两次输入的密码不一致!"));
        return false;
    }
    try {
        zn::db::Transaction tra(m_master);
        // The update has no where clause, so every ZTGLMM row receives the new hash.
        zn::db::execute(tra, QStringLiteral("update ztglmm set mm = ?"),
                        {HashAdminPassword(first.trimmed())});
        tra.commit();
    } catch (const DbError& e) {
        m_ui.Error(QStringLiteral("密码修改失败！"), e.text(), kPasswordChangeFailed);
        return false;
    }
    m_ui.Info(QStringLiteral("密码修改成功！"));
    return true;
}

}  // namespace zn::server
