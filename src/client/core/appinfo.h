#pragma once

// Filling the application context: where the client's files are, how it reaches the server and
// the system settings of the account set.

#include <QString>

#include "shared/vkclasses.h"

class QWidget;
namespace zn::client {

class TDm1;

}  // namespace zn::client

namespace zn::data {
class MemDataSet;
}

namespace zn::client {

// Section of the main settings file that says how to reach the server, and its keys.
inline const QString kServerSection = QStringLiteral("FuWuSeZhi");
inline const QString kConTypeKey = QStringLiteral("LianJieLeiXin");
inline const QString kHostKey = QStringLiteral("HostName");
inline const QString kPortKey = QStringLiteral("SuJuFuWuDuanKou");
// The connection password the server expects, a setting in the same section; never logged.
inline const QString kConnectionPasswordKey = QStringLiteral("ConnectionPassword");

// The folder that holds set/, data/ and defzt/: the --home option when given, else the
// program's folder when it is writable, else the user's application data folder.
QString ClientHomeFolder(const QString& homeOption);

// Fills the application record for the client whose files live in homeDir (made absolute,
// with a trailing separator), creating set/ and data/ when missing, and reads the server's
// address from the main settings file.
void SetAppInfo(const QString& homeDir);

QString ConnectionPassword();

// Takes the first row of an xtsz result into xtsz; false, xtsz unchanged, when there is none.
bool ReadXtszRow(const zn::data::MemDataSet& ds, TXtszInfo& xtsz);

// Loads the system settings from the server into XtszInfo(), showing TiShi (may be null) while
// it waits; an empty xtsz table gives the defaults. False when the query failed.
bool GetXtsz(TDm1& dm, QWidget* TiShi);

}  // namespace zn::client
