#pragma once

#include <optional>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include "platform/dataset/decimal.h"
#include "shared/contract.h"
#include "shared/tcols_vk.h"

namespace zn::client {

// The statements the delivery-note editor saves a note with, apart from its controls so that a
// load tool sends exactly what the editor sends.

using ::kNumberPlaceholder;
using ::kSerialPlaceholder;

// The header as the editor saves it: texts are quoted as given, amounts written with the
// amount decimals of the settings.
struct NoteHeaderValues {
    QString djbh;  // on a change; a new note is numbered by the server
    QString ddh, khmc, shr, shdh, shdz, jsr, cydw, cyr, cydh, ydhm;
    zn::data::Decimal ysfy, djje, yisje, yhje, yinsje;
    QString fphm, bz;
    QDate ywrq;
    QString czy;  // the operator saving it
};

// A new note's header, with the placeholders for its serial and number.
QString NewNoteHeaderSql(const QString& table, const NoteHeaderValues& h, int amountDecimals);
// A saved note's header. With the row version (bbh) the editor read, a note written by someone
// else since it was read is left alone (the update changes no row, and the server refuses the
// save).
QString ChangedNoteHeaderSql(const QString& table, const NoteHeaderValues& h, int amountDecimals,
                             const QString& lsh, std::optional<qint64> loadedVersion);
QString NoteLinesDeleteSql(const QString& table, const QString& lsh);

// One cell of a line: its column of the line model and its text as shown.
struct NoteLineCell {
    const TColInfo_vk* column;
    QString text;
};
// The line model's columns that are entered in the grid, in their order.
QList<const TColInfo_vk*> EnteredLineColumns(const TCols_vk& lineModel);
// Line number xh (from 1) of the note lsh. Text columns are quoted, the others written as
// numbers (0 when the text is none).
QString NoteLineInsertSql(const QString& table, const QString& lsh, int xh,
                          const QList<NoteLineCell>& cells);

}  // namespace zn::client
