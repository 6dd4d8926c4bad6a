/*
 * Picks the Qt application object for the subcommand in argv[1]: needsWidgets looks the name up
 * among allScenarios() and asks that scenario, and makeApplication builds a QApplication only when
 * the answer is yes.
 */
#include "application.h"

#include <QApplication>
#include <QString>

#include "scenario.h"

namespace zn::load {

namespace {

bool needsWidgets(int argc, char** argv)
{
    // With no subcommand or an unknown name, a QCoreApplication is made.
    if (argc < 2)
        return false;
    const QString name = QString::fromLocal8Bit(argv[1]);
    for (const auto& s : allScenarios()) {
        if (s->name() == name)
            return s->needsWidgets();
    }
    return false;
}

}  // namespace

std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv)
{
    if (!needsWidgets(argc, argv))
        return std::make_unique<QCoreApplication>(argc, argv);
    // Nobody looks at the windows, and the machine may have no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QApplication>(argc, argv);
}

}  // namespace zn::load
