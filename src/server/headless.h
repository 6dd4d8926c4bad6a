#pragma once

class QTextStream;
namespace zn::server {

struct ServerCommandLine;

// Serves the data folder of options without a window until SIGINT or SIGTERM, then stops the
// service (every call finished, every database closed). Needs a QCoreApplication. Returns the
// program's exit status.
int RunHeadless(const ServerCommandLine& options, QTextStream& out, QTextStream& err);

}  // namespace zn::server
