#pragma once

#include <functional>
#include <memory>
#include <QWidget>

#include "platform/dataset/memdataset.h"
#include "platform/db/connection.h"
#include "server/tservercontainer1.h"
#include "shared/tcols_vk.h"

class QHBoxLayout;
namespace zn::server {

class AccountSetHost;
class ConsolePrompter;
class TZangTaoGuanLi;

}  // namespace zn::server

namespace zn::grid {
class DataGrid;
}

namespace zn::server {

// The console's tab "账套管理": the list of account sets over the master connection, which it
// keeps open for the program's lifetime, and the administration actions.
class AccountSetPage : public QWidget {
    Q_OBJECT
public:
    // serviceRunning tells whether clients may hold the account sets' files open; host gives
    // the running service's host of the account sets, null while it is stopped.
    AccountSetPage(const TServerPaths& paths, std::function<bool()> serviceRunning,
                   std::function<AccountSetHost*()> host, QWidget* parent = nullptr);
    ~AccountSetPage() override;

    // The start of the message when the master database cannot be opened; the error follows.
    static QString ConnectionFailedText();
    // Opens the master connection; shows why on failure.
    bool ConToZangTaoLieBiao();
    // Reads the column layout and the list; shows why on failure.
    void LoadList();

    void Btn5Click();   // create
    void Btn6Click();   // delete
    void Btn8Click();   // back up
    void Btn10Click();  // restore
    void Btn9Click();   // change the administration password

    // Whether a backup or a restore is running; the service must not stop meanwhile.
    bool Busy() const;

signals:
    // An action is about to show its dialogs and boxes.
    void actionStarting();

private:
    using Action = std::function<bool(TZangTaoGuanLi&)>;
    using RowAction =
        std::function<bool(TZangTaoGuanLi&, const QString& ztm, const QString& ztdir)>;

    QHBoxLayout* buildToolbar();
    void run(const Action& action, bool reloadOnSuccess);
    void runOnSelected(const RowAction& action, bool reloadOnSuccess);
    void reloadList();

    const TServerPaths m_paths;
    zn::db::ConnectionSettings m_dbBase;
    zn::db::Connection SqlConZangTaoLieBiao;
    zn::data::MemDataSet MyCdsZangTaoLieBiao;
    TCols_vk Lbzd;
    zn::grid::DataGrid* m_grid = nullptr;
    std::unique_ptr<ConsolePrompter> m_prompter;
    std::unique_ptr<TZangTaoGuanLi> m_admin;
};

}  // namespace zn::server
