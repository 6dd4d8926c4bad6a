#pragma once

// The calling protocol of printing, for the document lists and editors and the statistics
// views:
//
//   const TemplateChoice choice = ChooseTemplate(dm, this, DanJuMuBanName);
//   if (!choice.Chosen())
//       return;                              // cancelled, or no template: nothing printed
//   ... test the print right, read the header and lines (or rows and conditions) ...
//   PrintDanJu(dm, this, DanJuDaYinClass, choice, header, lines);
//
// The chooser comes first so that a cancel costs no server call.

#include <cstdint>
#include <QString>
#include <QStringList>

#include "client/documents/frmdanjumubanxuanze.h"
#include "platform/dataset/memdataset.h"

class QWidget;

namespace zn::client {

class TDm1;
class TFrmBase;

struct TemplateChoice {
    TMuBanXuanZeJieGuo result = MbXzQx;
    QString kind;
    QString name;
    QString file;
    bool Chosen() const { return result != MbXzQx; }
};

// Runs the chooser of the kind modally over owner.
TemplateChoice ChooseTemplate(TDm1& dm, QWidget* owner, const QString& kind);

// Creates the print window of the class, gives it the header and lines, previews (MbXzYl,
// modal) or prints at once (MbXzDy), and frees it. True once the document was printed or
// shown in the preview; false for an unknown class or a failed print.
bool PrintDanJu(TDm1& dm, QWidget* owner, const QString& printClass, const TemplateChoice& choice,
                const zn::data::MemDataSet& header, const zn::data::MemDataSet& lines);

// The same for a report: its rows and its one-row conditions record.
bool PrintBaoBiao(TDm1& dm, QWidget* owner, const QString& printClass, const TemplateChoice& choice,
                  const zn::data::MemDataSet& rows, const zn::data::MemDataSet& conditions);

// The print action on one document, as the lists and editors run it: the chooser of kind, the
// print right (qx, its message built from kindWord), one read of statements (the header's, then
// the lines' when the kind has lines), the refusals of a vanished, voided or unaudited
// document, then PrintDanJu. True once the document was printed or previewed.
struct DocumentPrint {
    QString kind;         // DanJuMuBanName
    std::uint8_t qx = 0;  // DjDyQx
    QString kindWord;     // QuanXianQianZui
    QStringList statements;
    QString printClass;  // DanJuDaYinClass
};
bool PrintDocument(TFrmBase& owner, const DocumentPrint& job);

}  // namespace zn::client
