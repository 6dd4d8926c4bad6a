#pragma once

#include "client/core/basefrm.h"
#include "platform/dataset/memdataset.h"

class QLabel;
class QPushButton;

namespace zn::grid {
class PlainDataGrid;
}

namespace zn::client {

// "操作员管理": the operators (employees that may log in) of the account set. Adds employees as
// operators, takes the login away, opens the permission dialog and sets passwords. Needs
// QxCaoZuoYuan on the server; without it the list does not load and the dialog closes.
class TFrmCaoZuoYuanGuanLi : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrmCaoZuoYuanGuanLi(TDm1& dm, QWidget* parent = nullptr);
    ~TFrmCaoZuoYuanGuanLi() override;

    zn::data::MemDataSet ClientDataSet1;
    QLabel* pnlTop = nullptr;
    zn::grid::PlainDataGrid* DbGrd1 = nullptr;
    QPushButton* btn1 = nullptr;
    QPushButton* btn2 = nullptr;
    QPushButton* btn3 = nullptr;
    QPushButton* btn4 = nullptr;
    QPushButton* Btn5 = nullptr;

    void ChuShiZhi() override;
    // 1139 adds the operator Par1 to the list, 1141 takes it away.
    void ExecuteCmd(const TCommandInfo& Cmd) override;

    // The operator names in the list, in their order.
    QStringList Names() const;
    // The selected operator's name; empty when none.
    QString SelectedName() const;
    // Selects name; false when it is not in the list.
    bool SelectName(const QString& name);

    // The buttons' work, without the click.
    void btn1Click();
    void btn2Click();
    void btn3Click();
    void btn4Click();

protected:
    bool FirstLoad() override;

private:
    void BuildControls();
    int RowOf(const QString& name) const;
    // Sends one operator statement under QxCaoZuoYuan; the command carries this dialog's handle.
    bool ExcCaoZuoYuan(const QString& sql, const QStringList& openSql, std::int32_t cmd,
                       const QString& name, QString& reStr);
    void XiuGaiQiTaMiMa(const QString& name);
};

}  // namespace zn::client
