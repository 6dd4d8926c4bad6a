// "设计模板" of the print window: the designer opens on the window's template with its data,
// and what is saved there shows in the window once the designer closes.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "boxrecorder.h"
#include "client/core/appinfo.h"
#include "client/core/clientcontext.h"
#include "client/core/sujumukuai.h"
#include "client/documents/frmdayinwindows.h"
#include "client/documents/printtemplates.h"
#include "platform/report/designer.h"
#include "shared/gonyoumukuai.h"
#include "testsupport.h"
#include "whenmodal.h"

using namespace zn::client;
using namespace zn::test;
using zn::data::FieldDef;
using zn::data::FieldType;
using zn::data::MemDataSet;

namespace {

// Drives the print window's design-template button end to end. init builds a temporary home with
// one account-set folder, a company name, the repository's default templates copied in and the PDF
// printer selected. The test then creates the delivery-note print form, points it at the A4
// template path for its kind, gives it one master row and waits for its first layout. A modal hook
// edits the designer's title, saves and closes it. The checks after the click compare what the
// hook captured, the re-laid-out window and both template files on disk, while BoxRecorder
// confirms no message box appeared.
const QString kNoteKind = QStringLiteral("ShdMb");
const QString kA4 = QStringLiteral("a4送货单");
const QString kNewTitle = QStringLiteral("设计器改过的标题");

// Returns an empty string while the form has no layout, so contains() checks on it fail instead of
// dereferencing null.
QString Dump(const TFrmDaYinBase& form)
{
    return form.LaidOut() ? zn::report::DumpDocument(*form.LaidOut()) : QString();
}

}  // namespace

class TstDesignerHook : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void designerSavesAndTheWindowShowsIt();

private:
    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<BoxRecorder> boxes;
    std::unique_ptr<TDm1> dm;
};

void TstDesignerHook::init()
{
    home = std::make_unique<QTemporaryDir>();
    QVERIFY(home->isValid());
    // Every path below derives from the temporary directory, so nothing outside it is read or
    // written.
    SetAppInfo(home->path());
    const QString local = AppInfo().DataPath + QStringLiteral("shop01/");
    // The account-set folder must exist because ZtInfo's fourth value is an ini file inside it.
    QVERIFY(QDir().mkpath(local));
    ZtInfo() = TZtInfo{QStringLiteral("一号店"), local, QStringLiteral("shop01"),
                       local + QStringLiteral("Set.Ini")};
    XtszInfo() = TXtszInfo();
    XtszInfo().GonSiMin = QStringLiteral("泽摩五金商行");
    // The source folder is found relative to this source file, so the test runs from any build
    // directory.
    CopyFolder(
        QDir(zn::test::sourceDir(__FILE__)).filePath(QStringLiteral("../../../templates/defzt")),
        AppInfo().AppPath + QStringLiteral("defzt"));
    CurrentPrinterName() = kPdfPrinterName;
    boxes = std::make_unique<BoxRecorder>();
    dm = std::make_unique<TDm1>();
    dm->Bus().SetDispatchEnabled(false);
}

void TstDesignerHook::cleanup()
{
    // dm goes first because it was built after the AppInfo paths pointing into home; home goes
    // last, which deletes the temporary directory with every file the test wrote.
    dm.reset();
    boxes.reset();
    home.reset();
}

void TstDesignerHook::designerSavesAndTheWindowShowsIt()
{
    std::unique_ptr<TFrmDaYinBase> form =
        CreateDaYinForm(QStringLiteral("TFrmSonHuoDanDaYin"), *dm, nullptr);
    auto* note = dynamic_cast<TFrmDanJuDaYinBase*>(form.get());
    QVERIFY(note);
    // Without this, a close through reject would make Qt delete the form while the unique_ptr
    // still owns it, deleting it twice.
    note->setAttribute(Qt::WA_DeleteOnClose, false);
    note->MuBanLeiXin = kNoteKind;
    note->MuBanMin = kA4;
    // Runs before TemplateFile, so the path it returns lies in an existing folder; the designer
    // later saves to that same path.
    EnsureTemplateFolder(kNoteKind);
    note->MuBanFile = TemplateFile(kNoteKind, kA4);
    // One master field and one row; the designer lists this dataset with the field under its
    // caption, checked below.
    note->CdsZb.addField(FieldDef{QStringLiteral("DJBH"), FieldType::String, 20, 0, {}});
    note->CdsZb.appendRow({QStringLiteral("SHD-20240306-0002")});
    note->show();
    // Layout finishes after show returns, so QTRY polls for it; btn3 is the button that opens the
    // designer.
    QTRY_VERIFY(note->LaidOut() != nullptr);
    QVERIFY(note->btn3->isEnabled());
    // Baseline check: the new title is absent before the designer runs, so the later match can
    // only come from it.
    QVERIFY(!Dump(*note).contains(kNewTitle));

    // Checked once the designer is closed again: a failed check inside would leave it open.
    QString file;
    std::vector<zn::report::DataSetInfo> sets;
    bool saved = false;
    // Registered before the click because the designer runs modally and click() returns only after
    // it closes; the lambda runs inside that modal loop.
    whenModal<zn::report::ReportDesigner>([&](zn::report::ReportDesigner* d) {
        file = d->fileName();
        sets = d->fieldSets();
        // std::get throws bad_variant_access unless band 0's first object is a TextObject.
        auto title = std::get<zn::report::TextObject>(d->report().bands[0].objects[0]);
        title.text = kNewTitle;
        // The title is a copy, so it must be written back at band 0, object 0 for the save to
        // include it.
        d->setObject({0, 0}, title);
        saved = d->save();
        // Closed with reject after saving, so the window has to pick up the saved file rather than
        // an accepted result.
        d->reject();
    });
    note->btn3->click();
    // The designer opened the form's own account-set copy, not the shipped default.
    QCOMPARE(file, note->MuBanFile);
    // The window's datasets, fields by their captions.
    QVERIFY(!sets.empty());
    QCOMPARE(sets.front().name, QStringLiteral("主表"));
    QVERIFY(sets.front().fields.contains(QStringLiteral("单据编号")));
    QVERIFY(saved);
    QVERIFY(Dump(*note).contains(kNewTitle));
    QVERIFY(boxes->texts().isEmpty());

    // The account set's copy changed, the shipped default did not.
    QFile copy(note->MuBanFile);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(copy.readAll()).contains(kNewTitle));
    QFile shipped(QDir(DefaultTemplateFolder(kNoteKind)).filePath(QStringLiteral("A4送货单.fr3")));
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    QVERIFY(!QString::fromUtf8(shipped.readAll()).contains(kNewTitle));
    // reject only hides the form here; the unique_ptr deletes it at the end of the scope.
    note->reject();
}

QTEST_MAIN(TstDesignerHook)
#include "tst_designerhook.moc"
