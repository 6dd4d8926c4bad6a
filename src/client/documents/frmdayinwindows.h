#pragma once

#include <memory>
#include <QString>

#include "client/documents/frmdayinbase.h"

// The print windows of each kind: only their caption, settings section and default columns.
namespace zn::client {

class TFrmSonHuoDanDaYin : public TFrmDanJuDaYinBase {
    Q_OBJECT
public:
    using TFrmDanJuDaYinBase::TFrmDanJuDaYinBase;

protected:
    void FuChuZhi() override;
};

// A report window is its caption, settings section, default columns and rows dataset name.
class TFrmBaoBiaoDaYin : public TFrmBaoBiaoDaYinBase {
    Q_OBJECT
public:
    struct Kind {
        QString className;
        QString caption;
        TLbzdSetProcedure columns;
        QString rowsName;
    };
    TFrmBaoBiaoDaYin(const Kind& kind, TDm1& dm, QWidget* parent = nullptr);

protected:
    void FuChuZhi() override;

private:
    Kind fKind;
};

// The print window of a class name as the lists and views name it ("TFrmSonHuoDanDaYin",
// "TFrmSonHuoDanJuDuiZangDaYin", ...), set up (ChuShiZhi done); null for an unknown name.
std::unique_ptr<TFrmDaYinBase> CreateDaYinForm(const QString& className, TDm1& dm, QWidget* owner);

}  // namespace zn::client
