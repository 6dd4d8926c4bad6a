#pragma once

#include <QStringList>
#include <QTimer>

#include "shared/widgets/my_dlgbox.h"

namespace zn::load {

// Nobody sits at the receiving client: while this lives, message boxes are answered with OK
// and kept, and a modal dialog (the server settings after a failed connection) is cancelled at
// once, so that a failure ends the run instead of waiting for a click.
class Unattended {
public:
    Unattended();
    ~Unattended();
    Unattended(const Unattended&) = delete;
    Unattended& operator=(const Unattended&) = delete;

    const QStringList& boxTexts() const { return m_boxTexts; }

private:
    BoxHandler m_previous;
    QStringList m_boxTexts;
    QTimer m_dialogCheck;
};

}  // namespace zn::load
