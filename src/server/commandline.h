#pragma once

#include <QString>
#include <QStringList>

namespace zn::server {

// What the server program was asked to do.
struct ServerCommandLine {
    bool help = false;
    bool headless = false;
    QString dataDir;        // the data folder itself
    int port = -1;          // -1: the port of Set.Ini; 0: any free port
    bool admin = false;     // account-set administration instead of the service
    QStringList adminArgs;  // the words after "admin": the action and its arguments
    bool yes = false;       // every question of an administration action answered yes
    QString error;          // set when the arguments make no sense; nothing else is then valid
};

// args without the program name; defaultDataDir is used when --data-dir is not given.
ServerCommandLine ParseServerCommandLine(const QStringList& args, const QString& defaultDataDir);

// Whether words (after "admin") name an action with the number of arguments it takes.
bool AdminArgumentsFit(const QStringList& words);

// The usage text printed for --help and after an error.
QString ServerUsage();

}  // namespace zn::server
