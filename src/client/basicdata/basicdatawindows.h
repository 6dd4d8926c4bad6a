#pragma once

namespace zn::client {

// Makes the basic-data lists and editors known to the main window's menus (FormRegistry) and
// lets the lists open the editors with the record and category they are on.
void RegisterBasicDataWindows();

}  // namespace zn::client
