#pragma once

#include <QIcon>
#include <QList>

namespace zn::server {

// The pictures of the service state, drawn in code so that the program ships no image files.
// Each list is one animation, shown a frame at a time by the tray icon.
QList<QIcon> RunningFrames();
QList<QIcon> StoppedFrames();

}  // namespace zn::server
