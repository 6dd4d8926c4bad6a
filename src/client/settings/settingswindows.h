#pragma once

namespace zn::client {

// Makes the operator, numbering-rule and system-settings dialogs and the change of the own
// password known to the main window's menus (FormRegistry).
void RegisterSettingsWindows();

}  // namespace zn::client
