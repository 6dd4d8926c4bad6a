/*
 * Carries a print request from the template chooser to a print window. ChooseTemplate runs the
 * chooser modally and copies its result, kind, name and file into a TemplateChoice. Open creates
 * the window of the print class through CreateDaYinForm and hands it that template. PrintDanJu and
 * PrintBaoBiao cast the window to the document or report base, fill its datasets, and let Run
 * either print at once or show the window modally. PrintDocument adds the right check, one server
 * read and the refusals of a missing, voided or unaudited header; the window is held by a
 * unique_ptr and freed when the print call returns.
 */
#include "client/documents/printflow.h"

#include "client/core/basefrm.h"
#include "client/core/clientcontext.h"
#include "client/core/sujumukuai.h"
#include "client/documents/frmdayinwindows.h"
#include "shared/widgets/my_dlgbox.h"

namespace zn::client {

namespace {

// MbXzDy returns whatever ZhiJieDaYin reports. Every other chosen result shows the window modally
// and counts as success, because the result of exec is not read.
bool Run(TFrmDaYinBase& form, const TemplateChoice& choice)
{
    if (choice.result == MbXzDy)
        return form.ZhiJieDaYin();
    form.fIsShowModal = true;
    form.exec();
    return true;
}

// Returns nullptr both for an unchosen template and for a class CreateDaYinForm does not create,
// so callers need only one null check.
std::unique_ptr<TFrmDaYinBase> Open(TDm1& dm, QWidget* owner, const QString& printClass,
                                    const TemplateChoice& choice)
{
    if (!choice.Chosen())
        return nullptr;
    std::unique_ptr<TFrmDaYinBase> form = CreateDaYinForm(printClass, dm, owner);
    if (!form)
        return nullptr;
    form->MuBanLeiXin = choice.kind;
    form->MuBanMin = choice.name;
    form->MuBanFile = choice.file;
    return form;
}

}  // namespace

TemplateChoice ChooseTemplate(TDm1& dm, QWidget* owner, const QString& kind)
{
    // The chooser lives on this stack frame, so its name and file are copied out before it is
    // destroyed; kind and modal flag are set before ChuShiZhi and exec run.
    TfrmDanJuMuBanXuanZe chooser(dm, owner);
    chooser.MuBanLeiXin = kind;
    chooser.fIsShowModal = true;
    chooser.ChuShiZhi();
    chooser.exec();
    TemplateChoice choice;
    choice.kind = kind;
    choice.result = chooser.XuanZeJieGuo;
    // Name and file are copied only for a chosen result; a cancel keeps the kind but leaves both
    // empty.
    if (choice.Chosen()) {
        choice.name = chooser.MuBanMin;
        choice.file = chooser.MubanFileName;
    }
    return choice;
}

bool PrintDanJu(TDm1& dm, QWidget* owner, const QString& printClass, const TemplateChoice& choice,
                const zn::data::MemDataSet& header, const zn::data::MemDataSet& lines)
{
    std::unique_ptr<TFrmDaYinBase> form = Open(dm, owner, printClass, choice);
    // A dynamic_cast of a null pointer yields null, so a cancel, an unknown class and a window
    // that is not a document print window all end here as false.
    auto* note = dynamic_cast<TFrmDanJuDaYinBase*>(form.get());
    if (note == nullptr)
        return false;
    note->CdsZb = header;
    note->CdsCb = lines;
    return Run(*note, choice);
}

bool PrintBaoBiao(TDm1& dm, QWidget* owner, const QString& printClass, const TemplateChoice& choice,
                  const zn::data::MemDataSet& rows, const zn::data::MemDataSet& conditions)
{
    std::unique_ptr<TFrmDaYinBase> form = Open(dm, owner, printClass, choice);
    auto* report = dynamic_cast<TFrmBaoBiaoDaYinBase*>(form.get());
    if (report == nullptr)
        return false;
    report->Cds1 = rows;
    report->CdsTonJiTiaoJian = conditions;
    report->SetOtherCds();
    return Run(*report, choice);
}

bool PrintDocument(TFrmBase& owner, const DocumentPrint& job)
{
    // The chooser first: a cancel costs no server call.
    const TemplateChoice choice = ChooseTemplate(owner.Dm(), &owner, job.kind);
    if (!choice.Chosen())
        return false;
    // The right is tested after the chooser and before any read, so a user without it never
    // reaches the server.
    if (!CurrentUser().GetQuanXian(job.qx)) {
        ShowInfo(QStringLiteral("当前用户没有“") + job.kindWord + QStringLiteral("打印”权限！"));
        return false;
    }
    QList<zn::data::MemDataSet> data;
    {
        // The busy scope ends at the closing brace, before any message box below is shown; its
        // hint text is passed to the query.
        const BusyScope busy = owner.Busy();
        if (!owner.Dm().dmQuery(job.statements, data, busy.TiShi(), job.qx))
            return false;
    }
    const zn::data::MemDataSet& header = data.first();
    // Exactly one header row is needed; both zero rows and several rows give the same message.
    if (header.rowCount() != 1) {
        ShowInfo(QStringLiteral("此单据不存在！"));
        return false;
    }
    const int yx = header.fieldIndex(QStringLiteral("yx"));
    // A header without a yx column is refused like one whose yx is 0.
    if (yx < 0 || header.value(0, yx).toInt() == 0) {
        ShowInfo(QStringLiteral("此单据已被作废！"));
        return false;
    }
    const int sh = header.fieldIndex(QStringLiteral("sh"));
    // An sh holding only blanks counts as unaudited, as does a missing sh column.
    if (sh < 0 || header.value(0, sh).toString().trimmed().isEmpty()) {
        ShowInfo(QStringLiteral("此单据未审核，不能打印！"));
        return false;
    }
    // With a single result set the lines are passed as an empty MemDataSet.
    return PrintDanJu(owner.Dm(), &owner, job.printClass, choice, header,
                      data.size() > 1 ? data[1] : zn::data::MemDataSet());
}

}  // namespace zn::client
