/*
 * Builds a small settings dialog holding one checkbox, which sets whether the category tree loads
 * the next time the window opens. The checkbox sits in the base's body above a stretch, so it
 * stays at the top.
 */
#include "client/basicdata/frmjibenziliaoguanliqitasezhi.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace zn::client {

TFrmJiBenZiLiaoGuanLiQiTaSeZhi::TFrmJiBenZiLiaoGuanLiQiTaSeZhi(QWidget* parent)
    : TFrmZaXiangSeZhiBase(parent)
{
    setWindowTitle(QStringLiteral("其他设置"));
    ChkIsLoadFenLeiSu = new QCheckBox(QStringLiteral("下次打开窗口时载入分类树"), this);
    ChkIsLoadFenLeiSu->setObjectName(QStringLiteral("ChkIsLoadFenLeiSu"));
    Body()->addWidget(ChkIsLoadFenLeiSu);
    Body()->addStretch();
    setMinimumWidth(280);
}

}  // namespace zn::client
