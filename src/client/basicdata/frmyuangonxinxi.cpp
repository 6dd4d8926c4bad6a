/*
 * Builds the employee editor on the shared basic-data editor base. The constructor lays out the
 * name, a two-value choice, the category row, two dates and three edits, each tied to its column.
 * ChuShiZhi hands the base the kind record, whose column list covers each bound field plus bz,
 * lbbh and jm.
 */
#include "client/basicdata/frmyuangonxinxi.h"

#include "client/core/lbzdsetpro.h"

namespace zn::client {

TFrmYuanGonZiLiaoXinXi::TFrmYuanGonZiLiaoXinXi(TDm1& dm, QWidget* parent)
    : TFrmJiBenZiLiaoXinXiBase(dm, parent)
{
    setObjectName(QStringLiteral("FrmYuanGonZiLiaoXinXi"));
    AddJianMaRow();
    EdtYgxm =
        AddEdit(QStringLiteral("EdtYgxm"), QStringLiteral("员工姓名"), 16, QStringLiteral("ygxm"));
    // The choice offers exactly the two listed texts and is bound to column xb.
    cbbXb = AddChoice(QStringLiteral("cbbXb"), QStringLiteral("性别"),
                      {QStringLiteral("男"), QStringLiteral("女")}, QStringLiteral("xb"));
    AddCategoryRow();
    // Nobody is born today: a birth date nobody typed stays empty instead.
    dtp1 =
        AddDate(QStringLiteral("dtp1"), QStringLiteral("出生日期"), QStringLiteral("csrq"), true);
    // Without the final true that dtp1 passes, this date takes the base's default handling of a
    // value nobody typed.
    dtp2 = AddDate(QStringLiteral("dtp2"), QStringLiteral("入企日期"), QStringLiteral("rqrq"));
    edtSfzh =
        AddEdit(QStringLiteral("edtSfzh"), QStringLiteral("身份证号"), 18, QStringLiteral("sfzh"));
    EdtSjhm =
        AddEdit(QStringLiteral("EdtSjhm"), QStringLiteral("手机号码"), 11, QStringLiteral("sjhm"));
    // An address does not fit the mobile number's 11 characters.
    EdtDzyj =
        AddEdit(QStringLiteral("EdtDzyj"), QStringLiteral("电子邮件"), 50, QStringLiteral("dzyj"));
    AddBzRow();
    // Set after EdtYgxm exists, so the base checks the employee's name field.
    NameEdit = EdtYgxm;
    FocusJianMaAfterCheck = true;
}

void TFrmYuanGonZiLiaoXinXi::ChuShiZhi()
{
    SetKind({"YgzlXxSname", "员工资料", "ygzl", "ygfl", QxYuanGon, YuanGonLbzdSetPro, "fun_ygxxxq",
             "ygxm xb csrq rqrq sfzh sjhm dzyj bz lbbh jm", "员工姓名不能为空！"});
}

}  // namespace zn::client
