/*
 * Lays out the settings dialog: the body layout, which subclasses fill, sits above a right-aligned
 * row holding 保存 and 取消.
 */
#include "client/core/frmzaxiangsezhibase.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace zn::client {

TFrmZaXiangSeZhiBase::TFrmZaXiangSeZhiBase(QWidget* parent) : TFrmBase(parent)
{
    auto* layout = new QVBoxLayout(this);
    fBody = new QVBoxLayout;
    layout->addLayout(fBody, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnBaoCun = new QPushButton(QStringLiteral("保存"), this);
    btnBaoCun->setObjectName(QStringLiteral("btnBaoCun"));
    btnQuXiao = new QPushButton(QStringLiteral("取消"), this);
    btnQuXiao->setObjectName(QStringLiteral("btnQuXiao"));
    // With autoDefault off on 取消, Enter falls to 保存.
    btnQuXiao->setAutoDefault(false);
    buttons->addWidget(btnBaoCun);
    buttons->addWidget(btnQuXiao);
    layout->addLayout(buttons);
    connect(btnBaoCun, &QPushButton::clicked, this, [this] {
        // HadSave is set before close, so the caller sees it after exec() returns; 取消 closes
        // without touching it.
        HadSave = true;
        close();
    });
    connect(btnQuXiao, &QPushButton::clicked, this, &QDialog::close);
}

}  // namespace zn::client
