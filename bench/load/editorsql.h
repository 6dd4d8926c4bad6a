#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include "notegen.h"

namespace zn::load {

// The delivery note's tables as the editor and the list name them.
struct NoteTables {
    static constexpr const char* kHeader = "shdzb";
    static constexpr const char* kHeaderView = "shdzbst";
    static constexpr const char* kLines = "shdcb";
};

// The statements and queries the delivery-note editor sends, built by the editor's own statement
// builders from a generated note put in its controls and grid. The note's own serial, number
// and date are not used: day is the business date the user saw.

// A new note: the header insert and one insert per line, with the placeholders for the serial
// and the document number that the server fills in.
QStringList newNoteSql(const Note& note, const QDate& day);
// The same note saved again from the editor: header update, lines deleted and inserted again.
QStringList changedNoteSql(const Note& note, const QString& lsh, const QString& number,
                           const QDate& day);
// The re-read query of one header (the serial placeholder for a new note), whose row the server
// relays to the other clients.
QStringList openSql(const QString& lsh);
// The placeholders filled in, as the server does before executing.
QStringList withNumbers(QStringList statements, const QString& lsh, const QString& number);

// The serial placeholder, for openSql of a note not saved yet.
QString serialPlaceholder();

}  // namespace zn::load
