#pragma once

#include <QString>
#include <QStringList>

#include "loadclient.h"

namespace zn::load {

// The document methods on delivery notes, called with the permission, command and re-read query
// that the editor and the list send. Each returns empty when the reply was right (result true,
// no message, the command back with the note's row or serial), else what was wrong with it.

// smGetNewBianHao: the number the editor shows for a new note.
QString drawNumber(LoadClient& client, QString& number);
// What the server answers to a new note.
struct SavedNote {
    QString lsh;
    QString row;  // the header as the re-read query found it: an XML data packet
};
// smDjbcA: statements as newNoteSql makes them.
QString saveNew(LoadClient& client, const QStringList& statements, SavedNote& saved);
// smDjbcU: statements as changedNoteSql makes them.
QString saveChanged(LoadClient& client, const QStringList& statements, const QString& lsh);
// smDjSh: audit, or withdraw the audit.
QString audit(LoadClient& client, const QString& lsh, bool audited);
// smDjZfHf: restore (valid) or void.
QString setValid(LoadClient& client, const QString& lsh, bool valid);
// smDjSc.
QString deleteNote(LoadClient& client, const QString& lsh);

}  // namespace zn::load
