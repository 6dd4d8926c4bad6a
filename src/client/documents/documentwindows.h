#pragma once

namespace zn::client {

// Makes the document windows known to the form registry (the menus open them by name).
void RegisterDocumentWindows();

}  // namespace zn::client
