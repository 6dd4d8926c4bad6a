#pragma once

#include "shared/tcols_vk.h"

// The default column tables, one per form kind. Each sets the columns to exactly the table's
// rows; decimal columns take their decimals from XtszInfo() as it stands when the table runs,
// so a window runs its table again after the system settings change. All but the sales
// statistics tables also reset the sort settings; none touches the locked-column count.

namespace zn::client {

void ZangTaoLbzdSetPro(TCols_vk& cols);
void SangPinLbzdSetPro(TCols_vk& cols);
void WangLaiDanWeiLbzdSetPro(TCols_vk& cols);
void YuanGonLbzdSetPro(TCols_vk& cols);
void DanJuZbzdSetPro(TCols_vk& cols);
void DanJuCbzdSetPro(TCols_vk& cols);
void DanJuMinXiZbzdSetPro(TCols_vk& cols);

// Sales statistics: the sort settings stay as they are.
void XiaoSouZenTiAnRiQiZbzdSetPro(TCols_vk& cols);
void XiaoSouZenTiAnKeHuZbzdSetPro(TCols_vk& cols);
void XiaoSouZenTiAnJinSouRenZbzdSetPro(TCols_vk& cols);
void XiaoSouMinXiAnRiQiZbzdSetPro(TCols_vk& cols);
void XiaoSouMinXiAnKeHuZbzdSetPro(TCols_vk& cols);
void XiaoSouMinXiAnJinSouRenZbzdSetPro(TCols_vk& cols);
void XiaoSouMinXiAnSangPinZbzdSetPro(TCols_vk& cols);

}  // namespace zn::client
