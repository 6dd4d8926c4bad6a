#pragma once

#include <cstdint>
#include <optional>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantHash>

#include "platform/dataset/decimal.h"
#include "shared/contract.h"
#include "shared/tcols_vk.h"

namespace zn::client {

// The statements the delivery-note editor reads and saves a note with, apart from its controls
// so that a load tool sends exactly what the editor sends.

using ::kNumberPlaceholder;
using ::kSerialPlaceholder;

// ---- the header's fields

enum class NoteFieldKind : std::uint8_t {
    Text,    // quoted as given
    Amount,  // written with the amount decimals of the settings
    Date,    // the business date, written without leading zeros
    Now,     // the time of the save, the engine's
};

struct NoteHeaderField {
    const char* column;
    NoteFieldKind kind;
    // The characters an entry may have: what the header table holds of a text, what a number
    // needs of an amount; 0 for what is not typed.
    int length;
};

// The header's fields that the editor shows and saves, in the order the statements name them.
// The number (djbh) of a new note is drawn by the server; the operator (czy) is who saves.
const QList<NoteHeaderField>& NoteHeaderFields();
// The field of that column; nullptr when the header has none.
const NoteHeaderField* FindNoteHeaderField(const QString& column);

// The header's values by column: a text as QString, an amount as zn::data::Decimal or its text,
// the date as QDate. A value not given is saved empty (an amount 0).
using NoteHeaderValues = QVariantHash;

// ---- reading

// cols.GetSql() + " from " + from + " where lsh = " + the quoted serial: a note's header (from
// the header view) or its lines. withVersion adds the header's row version bbh.
QString NoteReadSql(const TCols_vk& cols, const QString& from, const QString& lsh,
                    bool withVersion = false);
// The last price of a product for the line chooser: "上次单价", or with a customer
// "当前客户上次单价".
QString LastPriceSql(const QString& name, const QString& model, const QString& customer);

// ---- saving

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
