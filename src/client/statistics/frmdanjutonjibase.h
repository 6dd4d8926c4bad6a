#pragma once

#include <QStringList>

#include "client/statistics/frmtonjibase.h"
#include "client/statistics/tonjitiaojian.h"

namespace zn::client {

// Reconciliation: the notes (or their lines) that match the conditions, sorted as the user
// chose, with their totals; a row opens its note. A list sets its configuration in Configure.
class TFrmDanJuTonJiBase : public TFrmTonJiBase {
    Q_OBJECT
public:
    explicit TFrmDanJuTonJiBase(TDm1& dm, QWidget* parent = nullptr);

    // ---- configuration
    QString StName;
    QString DanJuXinXiSname;
    QString DanJuXinXiClass;
    TonJiView View = TonJiView::Documents;
    QStringList SumFields;

    // ---- state
    QString fSqlTiaoJian;  // the where text of the last "生成报表"

    QPushButton* btnChaKan = nullptr;      // "查看单据"
    QPushButton* btnLieXianShi = nullptr;  // "置列显示"
    QPushButton* btnPaiXu = nullptr;       // "多列排序"

    // The statement of DbGrd1Fill for the current conditions and sort.
    QString DbGrd1Sql() const;
    void ChaKanDanJu();
    void ZhiLieXianShi();
    void PaiXuSeZhi();
    void TitleClicked(const QString& field);

protected:
    bool SetSqlTiaoJian() final;
    bool OpenDb() final;
    void SetJieGuoCap() final;
    void ShowKind() final;

private:
    void SetDbGrd1Caption();
    // Runs the last query again after a sort change; nothing before the first "生成报表".
    void Requery();
};

class TFrmSonHuoDanJuTonJi : public TFrmDanJuTonJiBase {
    Q_OBJECT
public:
    explicit TFrmSonHuoDanJuTonJi(TDm1& dm, QWidget* parent = nullptr);

protected:
    void Configure() override;
};

class TFrmSonHuoMinXiTonJi : public TFrmDanJuTonJiBase {
    Q_OBJECT
public:
    explicit TFrmSonHuoMinXiTonJi(TDm1& dm, QWidget* parent = nullptr);

protected:
    void Configure() override;
};

}  // namespace zn::client
