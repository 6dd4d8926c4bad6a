/*
 * Builds the business-partner editor on the shared basic-data editor base. The constructor adds
 * the rows in on-screen order, each edit bound to one column through the base's AddEdit. ChuShiZhi
 * then passes the base the kind record it reads and saves by. The column list given to SetKind
 * holds every column the constructor binds, plus bz, lbbh and jm from the rows that AddBzRow,
 * AddCategoryRow and AddJianMaRow add.
 */
#include "client/basicdata/frmwanglaidanweixinxi.h"

#include "client/core/lbzdsetpro.h"

namespace zn::client {

TFrmWangLaiDanWeiXinXi::TFrmWangLaiDanWeiXinXi(TDm1& dm, QWidget* parent)
    : TFrmJiBenZiLiaoXinXiBase(dm, parent)
{
    setObjectName(QStringLiteral("FrmWangLaiDanWeiXinXi"));
    AddJianMaRow();
    edtDwmc =
        AddEdit(QStringLiteral("edtDwmc"), QStringLiteral("单位名称"), 50, QStringLiteral("dwmc"));
    AddCategoryRow();
    edtLxr = AddEdit(QStringLiteral("edtLxr"), QStringLiteral("联系人"), 10, QStringLiteral("lxr"));
    edtLxdh =
        AddEdit(QStringLiteral("edtLxdh"), QStringLiteral("联系电话"), 50, QStringLiteral("lxdh"));
    EdtCz = AddEdit(QStringLiteral("EdtCz"), QStringLiteral("传真"), 20, QStringLiteral("cz"));
    edtLxdz =
        AddEdit(QStringLiteral("edtLxdz"), QStringLiteral("联系地址"), 50, QStringLiteral("lxdz"));
    edtKhh = AddEdit(QStringLiteral("edtKhh"), QStringLiteral("开户行"), 50, QStringLiteral("khh"));
    EdtDzyx =
        AddEdit(QStringLiteral("EdtDzyx"), QStringLiteral("电子邮箱"), 50, QStringLiteral("dzyx"));
    edtZh = AddEdit(QStringLiteral("edtZh"), QStringLiteral("账号"), 50, QStringLiteral("zh"));
    edtSh = AddEdit(QStringLiteral("edtSh"), QStringLiteral("税号"), 50, QStringLiteral("sh"));
    AddBzRow();
    // The base takes NameEdit as the form's name field, so it is set only after edtDwmc has been
    // created above.
    NameEdit = edtDwmc;
    FocusJianMaAfterCheck = true;
}

void TFrmWangLaiDanWeiXinXi::ChuShiZhi()
{
    // The space-separated column string must keep a name for each bound edit; a column missing
    // from it would not be part of the kind the base works with.
    SetKind({"WldwXxSname", "往来单位信息", "wldwzl", "wldwfl", QxWangLaiDanWei,
             WangLaiDanWeiLbzdSetPro, "fun_wldwxq",
             "dwmc khh zh sh lxr lxdh cz lxdz dzyx bz lbbh jm", "单位名称不能为空！"});
}

}  // namespace zn::client
