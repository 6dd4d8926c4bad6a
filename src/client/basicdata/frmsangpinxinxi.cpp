/*
 * Builds the product editor's rows in display order: short code, name, model, category, unit,
 * price and remark, each bound to its column. The name edit is the one that must not be empty.
 * ChuShiZhi then sets the product kind: its record and category tables, its rights, its reading
 * procedure and the order of saved columns.
 */
#include "client/basicdata/frmsangpinxinxi.h"

#include "client/core/lbzdsetpro.h"
#include "shared/widgets/numberinput.h"

namespace zn::client {

TFrmSangPinZiLiaoXinXi::TFrmSangPinZiLiaoXinXi(TDm1& dm, QWidget* parent)
    : TFrmJiBenZiLiaoXinXiBase(dm, parent)
{
    setObjectName(QStringLiteral("FrmSangPinZiLiaoXinXi"));
    AddJianMaRow();
    edtSpmc =
        AddEdit(QStringLiteral("edtSpmc"), QStringLiteral("商品名称"), 50, QStringLiteral("spmc"));
    edtXhgg =
        AddEdit(QStringLiteral("edtXhgg"), QStringLiteral("型号规格"), 50, QStringLiteral("xhgg"));
    AddCategoryRow();
    EdtDanWei =
        AddEdit(QStringLiteral("EdtDanWei"), QStringLiteral("单位"), 10, QStringLiteral("dw"));
    EdtDj = AddPrice(QStringLiteral("EdtDj"), QStringLiteral("单价"), QStringLiteral("dj"));
    // Only what the price column can hold can be typed.
    SetNumberInput(EdtDj, NumberRange::Column());
    AddBzRow();
    NameEdit = edtSpmc;
}

void TFrmSangPinZiLiaoXinXi::ChuShiZhi()
{
    // lbpath is not among the saved columns, so the category path is only read, while lbbh carries
    // the category.
    SetKind({"SpZlXxSname", "商品资料信息", "spzl", "spfl", QxSangPin, SangPinLbzdSetPro,
             "fun_spxq", "spmc xhgg dw dj bz lbbh jm", "商品名称不能为空！"});
}

}  // namespace zn::client
