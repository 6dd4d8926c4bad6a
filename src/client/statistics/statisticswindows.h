#pragma once

namespace zn::client {

// The reconciliation lists and the sales reports, under the names the menus use.
void RegisterStatisticsWindows();

}  // namespace zn::client
