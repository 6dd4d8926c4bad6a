/*
 * Builds the account-set tab: a toolbar of five buttons above a grid bound to the list dataset
 * MyCdsZangTaoLieBiao. The master connection and the prompter are handed to a TZangTaoGuanLi at
 * construction, and the owner then calls ConToZangTaoLieBiao to open the connection and LoadList
 * to fill the grid. Every button goes through run, which emits actionStarting, shows any exception
 * as a message and reloads the list only when the action succeeded and asked for it.
 */
#include "server/console/accountsetpage.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/db/dberror.h"
#include "platform/grid/plaindatagrid.h"
#include "server/console/consoleprompter.h"
#include "server/zangtaoguanli.h"
#include "shared/widgets/colsgrid.h"
#include "shared/widgets/my_dlgbox.h"

namespace zn::server {

namespace {

const QString kListFailed = QStringLiteral("取得账套列表失败！");

// Database errors show their own text; any other exception shows what(), read as UTF-8.
QString errorText(const std::exception& e)
{
    if (const auto* db = dynamic_cast<const zn::db::DbError*>(&e))
        return db->text();
    return QString::fromUtf8(e.what());
}

}  // namespace

AccountSetPage::AccountSetPage(const TServerPaths& paths, std::function<bool()> serviceRunning,
                               std::function<AccountSetHost*()> host, QWidget* parent)
    : QWidget(parent),
      m_paths(paths),
      m_prompter(std::make_unique<ConsolePrompter>(this, paths.LogFile))
{
    // Only the user and password come from the ini file; each connection fills in its own
    // database.
    const TServiceSecrets secrets = ReadServiceSecrets(m_paths.IniFile);
    m_dbBase.user = secrets.DbUser;
    m_dbBase.password = secrets.DbPassword;
    // m_prompter is made in the initializer list, so it exists here. It is declared before
    // m_admin, so it is also destroyed after it.
    m_admin = std::make_unique<TZangTaoGuanLi>(m_paths, m_dbBase, SqlConZangTaoLieBiao, *m_prompter,
                                               std::move(serviceRunning), std::move(host));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buildToolbar());
    m_grid = new zn::grid::PlainDataGrid(this);
    m_grid->setObjectName(QStringLiteral("DbgrdZangTao"));
    // The grid keeps a pointer to the member, so replacing the dataset in reloadList needs the
    // grid's refresh.
    m_grid->setDataSet(&MyCdsZangTaoLieBiao);
    layout->addWidget(m_grid);
}

AccountSetPage::~AccountSetPage()
{
    // The grid is a child and outlives the members; it must not see the dataset go.
    m_grid->setDataSet(nullptr);
}

bool AccountSetPage::Busy() const
{
    return m_prompter->Busy();
}

QHBoxLayout* AccountSetPage::buildToolbar()
{
    // Each button's object name and handler come from this table; setAutoDefault(false) keeps
    // Enter from clicking them.
    const struct {
        const char* name;
        QString caption;
        void (AccountSetPage::*handler)();
    } buttons[] = {{"Btn5", QStringLiteral("新建账套"), &AccountSetPage::Btn5Click},
                   {"Btn6", QStringLiteral("删除账套"), &AccountSetPage::Btn6Click},
                   {"Btn8", QStringLiteral("备份账套"), &AccountSetPage::Btn8Click},
                   {"Btn10", QStringLiteral("恢复账套"), &AccountSetPage::Btn10Click},
                   {"Btn9", QStringLiteral("改管理密码"), &AccountSetPage::Btn9Click}};
    auto* bar = new QHBoxLayout;
    for (const auto& b : buttons) {
        auto* button = new QPushButton(b.caption, this);
        button->setObjectName(QLatin1String(b.name));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, b.handler);
        bar->addWidget(button);
    }
    bar->addStretch();
    return bar;
}

QString AccountSetPage::ConnectionFailedText()
{
    return QStringLiteral(
        "连接账套数据库失败!请注意, 同一时刻只能运行本程序的一个实例, 不可运行多个.\r\n"
        "当在vista/win7系统下时, 托盘图标可能会隐藏不见, 请点击右下角箭头即可见本程序图标\r\n"
        "错误信息如下:\r\n");
}

bool AccountSetPage::ConToZangTaoLieBiao()
{
    // A copy of the base settings pointed at the master database.
    zn::db::ConnectionSettings settings = m_dbBase;
    settings.database = m_paths.MasterDb;
    try {
        SqlConZangTaoLieBiao = zn::db::Connection::attach(settings);
        return true;
    } catch (const zn::db::DbError& e) {
        ShowInfo(ConnectionFailedText() + e.text());
        return false;
    }
}

void AccountSetPage::LoadList()
{
    // The columns are first set up by SetLbzd, then read from the layout file, then given to the
    // grid before any rows load.
    TZangTaoGuanLi::SetLbzd(Lbzd);
    Lbzd.SetFromFile(m_paths.LayoutFile);
    FillDbgrdCol(Lbzd, *m_grid);
    reloadList();
}

void AccountSetPage::reloadList()
{
    try {
        // On failure the list is emptied so the grid shows no stale rows, and the reason is shown.
        MyCdsZangTaoLieBiao = m_admin->LoadList(Lbzd);
    } catch (const std::exception& e) {
        MyCdsZangTaoLieBiao = {};
        ShowInfo(kListFailed + errorText(e));
    }
    m_grid->refresh();
}

void AccountSetPage::run(const Action& action, bool reloadOnSuccess)
{
    emit actionStarting();
    bool done = false;
    try {
        // A thrown action counts as not done, so the list is not reloaded after an error.
        done = action(*m_admin);
    } catch (const std::exception& e) {
        ShowInfo(errorText(e));
    }
    if (done && reloadOnSuccess)
        reloadList();
}

// Delete, back up and restore: each acts on the selected account set and does nothing on an
// empty list.
void AccountSetPage::runOnSelected(const RowAction& action, bool reloadOnSuccess)
{
    // No current row (-1) or a row past the list returns before actionStarting is emitted.
    const int row = m_grid->currentRow();
    if (row < 0 || row >= MyCdsZangTaoLieBiao.rowCount())
        return;
    const auto field = [&](const char* name) {
        return MyCdsZangTaoLieBiao.value(row, MyCdsZangTaoLieBiao.fieldIndex(QLatin1String(name)))
            .toString();
    };
    const QString ztm = field("ZTM");
    const QString ztdir = field("ZTDIR");
    // The captured ztm and ztdir are taken by reference, which holds because run calls the action
    // before returning.
    run([&](TZangTaoGuanLi& admin) { return action(admin, ztm, ztdir); }, reloadOnSuccess);
}

void AccountSetPage::Btn5Click()
{
    run([](TZangTaoGuanLi& admin) { return admin.Create(); }, true);
}

void AccountSetPage::Btn6Click()
{
    runOnSelected([](TZangTaoGuanLi& admin, const QString& ztm,
                     const QString& ztdir) { return admin.Delete(ztm, ztdir); },
                  true);
}

void AccountSetPage::Btn8Click()
{
    // Backup reloads the list on success, while restore and the password change below do not.
    runOnSelected([](TZangTaoGuanLi& admin, const QString&,
                     const QString& ztdir) { return admin.Backup(ztdir); },
                  true);
}

void AccountSetPage::Btn10Click()
{
    runOnSelected([](TZangTaoGuanLi& admin, const QString& ztm,
                     const QString& ztdir) { return admin.Restore(ztm, ztdir); },
                  false);
}

void AccountSetPage::Btn9Click()
{
    run([](TZangTaoGuanLi& admin) { return admin.ChangePassword(); }, false);
}

}  // namespace zn::server
