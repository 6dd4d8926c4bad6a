#include <gtest/gtest.h>

#include <QCoreApplication>

// Some Qt classes (host lookups, timers, events) want an application object.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
