#pragma once

#include <cstdint>
#include <functional>
#include <QString>
#include <span>

namespace zn::client {

// One check box of the permission dialog.
struct QxCheckBox {
    std::uint8_t position;
    const char* name;     // objectName
    const char* caption;  // UTF-8
    const char* group;    // UTF-8 caption of its group box
    // The forum boxes: shown nowhere, neither loaded nor saved.
    bool forum = false;
};

// The boxes of the permission dialog in the order they are laid out. Positions 1, 2, 24, 30,
// 36 and 42 have none.
std::span<const QxCheckBox> QxCheckBoxes();

// A stored permission string as the dialog reads it: padded on the right with "0" to 42
// characters; a longer one is kept whole (nothing past 42 is consulted).
QString PaddedQuanXian(const QString& qx);

// The 42 characters the dialog saves: "1" at every box position (forum boxes aside) for which
// granted is true, "0" everywhere else.
QString SavedQuanXian(const std::function<bool(std::uint8_t position)>& granted);

}  // namespace zn::client
