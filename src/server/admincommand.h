#pragma once

#include <QStringList>

class QIODevice;
class QTextStream;
namespace zn::server {

class AdminPrompter;
class TZangTaoGuanLi;
struct ServerCommandLine;

// The account-set administration of the command line ("admin ..."), for servers without a
// display. Answers come from in: typed on a terminal (passwords without echo), or one per line
// when in is not a terminal. While a server program holds the data folder the action runs there,
// through its administration channel. Returns the program's exit status: 0 when the action was
// done.
int RunAdminCommand(const ServerCommandLine& options, QIODevice& in, bool interactive,
                    QTextStream& out, QTextStream& err);

// Runs the action of words (as AdminArgumentsFit takes them); what it prints goes to ui.Info.
// True when the action did what it was asked.
bool RunAdminAction(TZangTaoGuanLi& admin, AdminPrompter& ui, const QStringList& words);

}  // namespace zn::server
