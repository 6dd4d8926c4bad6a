#pragma once

#include <memory>
#include <QCoreApplication>

namespace zn::load {

// The application object the subcommand in argv[1] needs: a QApplication on the offscreen
// platform (unless QT_QPA_PLATFORM says otherwise) for one that opens windows, else a
// QCoreApplication. argc must outlive it.
std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv);

}  // namespace zn::load
