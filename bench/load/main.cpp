/*
 * Entry point: caches the local time zone, builds the application, and hands runLoadTool the
 * arguments after the program name.
 */
#include <QCoreApplication>
#include <QStringList>

#include "application.h"
#include "platform/dataset/localtimezone.h"
#include "scenario.h"

int main(int argc, char** argv)
{
    zn::data::useCachedLocalTimeZone();
    const auto app = zn::load::makeApplication(argc, argv);
    return zn::load::runLoadTool(QCoreApplication::arguments().mid(1));
}
