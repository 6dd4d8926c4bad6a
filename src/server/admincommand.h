#pragma once

class QIODevice;
class QTextStream;
namespace zn::server {

struct ServerCommandLine;

// The account-set administration of the command line ("admin ..."), for servers without a
// display. Answers come from in: typed on a terminal (passwords without echo), or one per line
// when in is not a terminal. Returns the program's exit status: 0 when the action was done.
int RunAdminCommand(const ServerCommandLine& options, QIODevice& in, bool interactive,
                    QTextStream& out, QTextStream& err);

}  // namespace zn::server
