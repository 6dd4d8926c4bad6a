#include <QCoreApplication>
#include <QStringList>

#include "platform/dataset/localtimezone.h"
#include "scenario.h"

int main(int argc, char** argv)
{
    zn::data::useCachedLocalTimeZone();
    QCoreApplication app(argc, argv);
    return zn::load::runLoadTool(QCoreApplication::arguments().mid(1));
}
