// Printing: the template store, the chooser, the delivery note's print window with its
// datasets, functions, exports and direct print, on the shipped default templates. With
// ZELMOR_SCREENSHOTS=DIR set (under xvfb-run with QT_QPA_PLATFORM=xcb) it also saves the
// preview of a note as note-print.png there.

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "boxrecorder.h"
#include "client/core/appinfo.h"
#include "client/core/clientcontext.h"
#include "client/core/sujumukuai.h"
#include "client/documents/frmdanjumubanxuanze.h"
#include "client/documents/frmdayinwindows.h"
#include "client/documents/printflow.h"
#include "client/documents/printkinds.h"
#include "client/documents/printtemplates.h"
#include "platform/dataset/datapacket.h"
#include "platform/report/datacontext.h"
#include "platform/report/exportdocument.h"
#include "platform/report/expression.h"
#include "platform/report/reportpreview.h"
#include "shared/gonyoumukuai.h"
#include "shared/inicaozuo.h"
#include "testsupport.h"
#include "whenmodal.h"

using namespace zn::client;
using namespace zn::test;
using zn::data::Decimal;
using zn::data::FieldDef;
using zn::data::FieldType;
using zn::data::MemDataSet;

namespace {

// Runs the printing layer against the shipped default templates in a throwaway client home. init
// points the app paths, account set and company settings at a temporary directory, copies the
// repository's defzt folder in and makes the PDF printer current. Helper functions build the data
// packets the print windows read (a delivery-note header and lines, generated report rows and view
// conditions), and NoteWindow wires them into a delivery-note print window for one template. The
// tests then go through the template store, the chooser dialog, the window's datasets and report
// functions, layout, exports, direct print and the command-line renderer. Layouts are compared by
// their text dump, some against golden files.
const QString kNoteKind = QStringLiteral("ShdMb");
const QString kA4 = QStringLiteral("a4送货单");
const QString kHalf = QStringLiteral("241二等分送货单");

// Resolves the repository's templates folder three levels above this source file, wherever the
// build runs.
QString RepositoryTemplates()
{
    return QDir(zn::test::sourceDir(__FILE__)).filePath(QStringLiteral("../../../templates"));
}

// Each field gets size 0; decimals get 2 places and every other type 0.
void AddFields(MemDataSet& ds, std::initializer_list<std::pair<const char*, FieldType>> fields)
{
    for (const auto& [name, type] : fields)
        ds.addField(
            FieldDef{QString::fromLatin1(name), type, 0, type == FieldType::Decimal ? 2 : 0, {}});
}

// Cents to a two-place decimal: 123456 becomes 1234.56.
QVariant Money(qint64 cents)
{
    return QVariant::fromValue(Decimal(cents, 2));
}

// A header as the list reads it: database field names, amounts as decimals.
MemDataSet NoteHeader(qint64 totalCents = 123456)
{
    // One row whose DJJE and YINSJE both carry totalCents, with YHJE 0, YISJE 500.00 and YSFY
    // 30.00.
    MemDataSet ds;
    AddFields(ds, {{"LSH", FieldType::String},
                   {"DJBH", FieldType::String},
                   {"KHMC", FieldType::String},
                   {"SHR", FieldType::String},
                   {"SHDH", FieldType::String},
                   {"SHDZ", FieldType::String},
                   {"JSR", FieldType::String},
                   {"CZY", FieldType::String},
                   {"YWRQ", FieldType::Date},
                   {"DJJE", FieldType::Decimal},
                   {"YHJE", FieldType::Decimal},
                   {"YINSJE", FieldType::Decimal},
                   {"YISJE", FieldType::Decimal},
                   {"YSFY", FieldType::Decimal},
                   {"BZ", FieldType::String},
                   {"WLDWLBBH", FieldType::String}});
    ds.appendRow({QStringLiteral("20240306101500123"), QStringLiteral("SHD-20240306-0002"),
                  QStringLiteral("华南建材有限公司"), QStringLiteral("陈立"),
                  QStringLiteral("13800138000"), QStringLiteral("广州市天河区建设路88号"),
                  QStringLiteral("王强"), QStringLiteral("李敏"), QDate(2024, 3, 6),
                  Money(totalCents), Money(0), Money(totalCents), Money(50000), Money(3000),
                  QStringLiteral("下午送达"), QStringLiteral("K01")});
    return ds;
}

struct Line {
    const char* name;
    const char* model;
    const char* unit;
    qint64 priceCents;
    qint64 quantity;
};

MemDataSet NoteLines(const QList<Line>& rows)
{
    MemDataSet ds;
    AddFields(ds, {{"lsh", FieldType::String},
                   {"XH", FieldType::Int32},
                   {"SPMC", FieldType::String},
                   {"XHGG", FieldType::String},
                   {"DW", FieldType::String},
                   {"DJ", FieldType::Decimal},
                   {"SL", FieldType::Decimal},
                   {"JE", FieldType::Decimal},
                   {"BZ", FieldType::String}});
    // XH counts from 1 and JE is price times quantity: 18500 cents × 4 gives 740.00; quantities
    // are whole decimals.
    int xh = 0;
    for (const Line& l : rows)
        ds.appendRow({QStringLiteral("20240306101500123"), ++xh, QString::fromUtf8(l.name),
                      QString::fromUtf8(l.model), QString::fromUtf8(l.unit), Money(l.priceCents),
                      QVariant::fromValue(Decimal(l.quantity, 0)), Money(l.priceCents * l.quantity),
                      QString()});
    return ds;
}

// Three lines worth 1234.56 together.
MemDataSet ThreeLines()
{
    return NoteLines({{"十字盘头螺丝", "M6×20 不锈钢304", "盒", 18500, 4},
                      {"六角螺母", "M6 不锈钢304", "盒", 9600, 3},
                      {"电工胶布", "18mm×10m 黑色", "卷", 46956, 1}});
}

// n identical lines of 12.80 × 1, so 40 of them make 512.00, the header total
// longNoteRunsOverPages passes.
MemDataSet ManyLines(int n)
{
    QList<Line> rows;
    for (int i = 0; i < n; ++i)
        rows.append({"自攻螺丝", "ST4.2×25 镀锌", "盒", 1280, 1});
    return NoteLines(rows);
}

QString PdfText(const QString& pdf)
{
    // Needs pdftotext on the PATH; the "-" argument sends the text to standard output. A failed
    // start or a run over 60 s yields an empty string.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The rows of the number column (序号, 9 mm wide) of the laid-out note, its title cell included.
int NumberCells(const zn::report::Document& doc)
{
    // Counts text boxes exactly 900 wide across all pages; any other box of that width would be
    // counted too.
    int n = 0;
    for (const zn::report::Page& page : doc.pages)
        for (const zn::report::Primitive& p : page.items)
            if (const auto* t = std::get_if<zn::report::TextBox>(&p); t && t->rect.width() == 900)
                ++n;
    return n;
}

// Rows of a report as its view reads them: every column of the kind's default table, the amounts
// of row i being i * 100.25 (quantities i * 2).
MemDataSet ReportRows(const TCols_vk& cols, int n)
{
    // One field per column of the view, named by DbZdm and typed by Sjlx; text is the fallback
    // type.
    MemDataSet ds;
    for (const TColInfo_vk& c : cols.ColInfos) {
        FieldType type = FieldType::String;
        switch (c.Sjlx) {
            case sjlxZs:
                type = FieldType::Int32;
                break;
            case sjlxXs:
                type = FieldType::Decimal;
                break;
            case sjlxRq:
                type = FieldType::Date;
                break;
            case sjlxRqsj:
                type = FieldType::DateTime;
                break;
            case sjlxLj:
                type = FieldType::Bool;
                break;
            case sjlxWb:
                break;
        }
        ds.addField(FieldDef{c.DbZdm, type, 0, type == FieldType::Decimal ? 2 : 0, {}});
    }
    // Row i holds i in ints, i × 100.25 in decimals, 2011-03-i in dates (at 09:30 for date-times),
    // true in flags and "field i" in text. Three rows sum to 601.50 in each amount column. n must
    // stay at or below 31 for the dates to exist.
    for (int i = 1; i <= n; ++i) {
        QVariantList row;
        for (int k = 0; k < ds.fieldCount(); ++k) {
            const FieldDef& f = ds.field(k);
            switch (f.type) {
                case FieldType::Int32:
                    row << i;
                    break;
                case FieldType::Decimal:
                    row << Money(i * 10025);
                    break;
                case FieldType::Date:
                    row << QDate(2011, 3, i);
                    break;
                case FieldType::DateTime:
                    row << QDateTime(QDate(2011, 3, i), QTime(9, 30));
                    break;
                case FieldType::Bool:
                    row << true;
                    break;
                default:
                    row << QStringLiteral("%1 %2").arg(f.name).arg(i);
            }
        }
        ds.appendRow(row);
    }
    return ds;
}

// The conditions of a view: a period, a customer by name and a product category with its
// subcategories.
MemDataSet Conditions()
{
    // Starts from the view's own empty condition set, so every field it defines gets a value in
    // the one row.
    MemDataSet ds = NewTonJiTiaoJianCds();
    QVariantList row;
    for (int k = 0; k < ds.fieldCount(); ++k) {
        const FieldDef& f = ds.field(k);
        // Dates give the period 2011-02-01 to 2011-02-28, QiRi being the start; of the Gx fields
        // only WangLaiDanWeiMinGx reads "包含", the others "无".
        if (f.type == FieldType::Date)
            row << (f.name == u"QiRi" ? QDate(2011, 2, 1) : QDate(2011, 2, 28));
        else if (f.type == FieldType::Bool)
            row << true;
        else if (f.name.endsWith(u"Gx"))
            row << (f.name == u"WangLaiDanWeiMinGx" ? QStringLiteral("包含")
                                                    : QStringLiteral("无"));
        else if (f.name == u"WangLaiDanWeiMin")
            row << QStringLiteral("建材");
        else if (f.name == u"SangPinFenLei")
            row << QStringLiteral("五金\\螺丝");
        else
            row << QStringLiteral("不限");
    }
    ds.appendRow(row);
    return ds;
}

// The laid-out note against its dump in golden/; ZN_UPDATE_GOLDEN=1 writes the dump instead.
bool MatchesGolden(const zn::report::Document& doc, const QString& name)
{
    // Golden files live in golden/ beside this source file.
    const QString path =
        QDir(zn::test::sourceDir(__FILE__)).filePath(QStringLiteral("golden/") + name);
    const QByteArray dump = zn::report::DumpDocument(doc).toUtf8();
    QFile file(path);
    // In update mode the result only tells whether the whole dump was written.
    if (qEnvironmentVariableIsSet("ZN_UPDATE_GOLDEN"))
        return file.open(QIODevice::WriteOnly) && file.write(dump) == dump.size();
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> want = file.readAll().split('\n');
    const QList<QByteArray> got = dump.split('\n');
    // Compares line by line up to the longer of the two; value() gives an empty line past the end,
    // so a missing or extra line fails too. Only the first difference is reported, with its line
    // counted from 1.
    for (qsizetype i = 0; i < std::max(want.size(), got.size()); ++i) {
        const QByteArray w = want.value(i), g = got.value(i);
        if (w != g) {
            qWarning("%s line %lld: want \"%s\", got \"%s\"", qPrintable(name), qlonglong(i + 1),
                     w.constData(), g.constData());
            return false;
        }
    }
    return true;
}

}  // namespace

class TstPrinting : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void storeCopiesDefaultsOnce();
    void chooserWithoutTemplates();
    void chooserRemembersAndChecks();
    void windowDatasetsAndFunctions_data();
    void windowDatasetsAndFunctions();
    void minimumLinesPadAndAreRemembered();
    void longNoteRunsOverPages();
    void exportsEveryFormat();
    void loadFailure();
    void directPrintToPdf();
    void printButtonPrintsAndCloses();
    void flowPreviewsAndCancels();
    void bothDefaultsRender();
    void reportWindows_data();
    void reportWindows();
    void everyKindRendersItsDefaults();
    void rendererMatchesTheWindow_data();
    void rendererMatchesTheWindow();
    void rendererRefusesWhatNoWindowHas();
    void previewScreenshot();

private:
    // Builds a delivery-note print window for a template of kNoteKind, with NoteHeader and the
    // given lines, or nullptr when the factory gives another type.
    std::unique_ptr<TFrmSonHuoDanDaYin> NoteWindow(const QString& name, const MemDataSet& lines);

    // The client's app and data paths point below this directory for the length of one test.
    std::unique_ptr<QTemporaryDir> home;
    // Records the texts of message boxes raised during a test; tests check it for the boxes they
    // expect, or for none.
    std::unique_ptr<BoxRecorder> boxes;
    std::unique_ptr<TDm1> dm;
};

void TstPrinting::init()
{
    home = std::make_unique<QTemporaryDir>();
    QVERIFY(home->isValid());
    SetAppInfo(home->path());
    // The account set lives in DataPath/shop01 with its own Set.Ini, where windows and the chooser
    // remember their choices.
    const QString local = AppInfo().DataPath + QStringLiteral("shop01/");
    QVERIFY(QDir().mkpath(local));
    ZtInfo() = TZtInfo{QStringLiteral("一号店"), local, QStringLiteral("shop01"),
                       local + QStringLiteral("Set.Ini")};
    // Reset first so values set by an earlier test don't carry over; the company name and address
    // feed the 系统设置 dataset.
    XtszInfo() = TXtszInfo();
    XtszInfo().GonSiMin = QStringLiteral("泽摩五金商行");
    XtszInfo().GonSiDiZhi = QStringLiteral("佛山市南海区五金城A区12号");
    XtszInfo().DianHua = QStringLiteral("0757-8888 6666");
    // The defaults as the build puts them beside the program, here in the client's home.
    CopyFolder(RepositoryTemplates() + QStringLiteral("/defzt"),
               AppInfo().AppPath + QStringLiteral("defzt"));
    // Makes the PDF printer current, so printing writes files instead of reaching a device.
    CurrentPrinterName() = kPdfPrinterName;
    boxes = std::make_unique<BoxRecorder>();
    dm = std::make_unique<TDm1>();
    dm->Bus().SetDispatchEnabled(false);
}

void TstPrinting::cleanup()
{
    // Reverse of creation order, so the temporary home is removed last.
    dm.reset();
    boxes.reset();
    home.reset();
}

std::unique_ptr<TFrmSonHuoDanDaYin> TstPrinting::NoteWindow(const QString& name,
                                                            const MemDataSet& lines)
{
    std::unique_ptr<TFrmDaYinBase> form =
        CreateDaYinForm(QStringLiteral("TFrmSonHuoDanDaYin"), *dm, nullptr);
    // The form is released before the cast, so on success the returned pointer owns it.
    auto* note = dynamic_cast<TFrmSonHuoDanDaYin*>(form.release());
    if (note == nullptr)
        return nullptr;
    // Keeps reject or close from deleting an object the unique_ptr still owns.
    note->setAttribute(Qt::WA_DeleteOnClose, false);
    note->MuBanLeiXin = kNoteKind;
    note->MuBanMin = name;
    // Prepares the account set's folder for the kind before TemplateFile resolves the template
    // name in it.
    EnsureTemplateFolder(kNoteKind);
    note->MuBanFile = TemplateFile(kNoteKind, name);
    note->CdsZb = NoteHeader();
    note->CdsCb = lines;
    return std::unique_ptr<TFrmSonHuoDanDaYin>(note);
}

void TstPrinting::storeCopiesDefaultsOnce()
{
    // A kind of its own, with two templates whose extensions differ in case and one file that is
    // not a template.
    const QString defaults = AppInfo().AppPath + QStringLiteral("defzt/grd/TestMb/");
    QVERIFY(QDir().mkpath(defaults));
    for (const char* file : {"ABC.FR3", "b.fr3", "readme.txt"}) {
        QFile f(defaults + QString::fromLatin1(file));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("default");
    }
    // The account set has no folder for the kind until the store is first used.
    QVERIFY(!QFileInfo::exists(TemplateFolder(QStringLiteral("TestMb"))));

    // Listing copies the defaults and returns template names without extension: ABC.FR3 and b.fr3
    // give abc and b, and readme.txt is left out.
    QStringList names = ListTemplates(QStringLiteral("TestMb"));
    names.sort();
    QCOMPARE(names, (QStringList{QStringLiteral("abc"), QStringLiteral("b")}));
    const QString local = TemplateFile(QStringLiteral("TestMb"), QStringLiteral("abc"));
    // The lower-case name resolves to the copied file with its original case.
    QCOMPARE(QFileInfo(local).fileName(), QStringLiteral("ABC.FR3"));
    QCOMPARE(QFileInfo(local).absolutePath(),
             QFileInfo(TemplateFolder(QStringLiteral("TestMb"))).absolutePath());

    // An edit of the account set's copy stays there, and a later use copies nothing again.
    {
        QFile f(local);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("edited");
    }
    // With b removed, the next listing shows only abc, and the shipped ABC.FR3 still holds its
    // first content while the copy keeps the edit.
    QVERIFY(QFile::remove(TemplateFile(QStringLiteral("TestMb"), QStringLiteral("b"))));
    QCOMPARE(ListTemplates(QStringLiteral("TestMb")), QStringList{QStringLiteral("abc")});
    QFile original(defaults + QStringLiteral("ABC.FR3"));
    QVERIFY(original.open(QIODevice::ReadOnly));
    QCOMPARE(original.readAll(), QByteArray("default"));
    QFile edited(local);
    QVERIFY(edited.open(QIODevice::ReadOnly));
    QCOMPARE(edited.readAll(), QByteArray("edited"));

    // The shipped note templates.
    names = ListTemplates(kNoteKind);
    names.sort();
    // Sorted by code point, the half-page name, starting with '2', comes before the a4 one.
    QCOMPARE(names, (QStringList{kHalf, kA4}));
}

void TstPrinting::chooserWithoutTemplates()
{
    // A kind without default templates ends as MbXzQx with no file, after exactly one box.
    const TemplateChoice choice = ChooseTemplate(*dm, nullptr, QStringLiteral("NoSuchMb"));
    QCOMPARE(choice.result, MbXzQx);
    QVERIFY(choice.file.isEmpty());
    QCOMPARE(boxes->texts(),
             QStringList{QStringLiteral("没有可用的模板，请检查软件是否被非法更改")});
}

void TstPrinting::chooserRemembersAndChecks()
{
    QStringList captions;
    // Replaces the box handler for this test, collecting caption and text and answering OK; the
    // previous handler is restored at the end.
    const BoxHandler before =
        setBoxHandler([&](BoxKind, const QString& caption, const QString& text) {
            captions << caption + u'|' + text;
            return kIdOk;
        });

    // No template selected: the box, and the chooser stays; then 预览 of the half page.
    whenModal<TfrmDanJuMuBanXuanZe>([](TfrmDanJuMuBanXuanZe* d) {
        // Waits until both note templates are listed before pressing anything.
        QTRY_VERIFY(d->lst1->count() == 2);
        QCOMPARE(d->windowTitle(), QStringLiteral("请选择打印模板"));
        QCOMPARE(d->Cbb1->currentText(), CurrentPrinterName());
        d->lst1->clearSelection();
        // btn1 with nothing selected only raises a box; the dialog stays up.
        d->btn1->click();
        QVERIFY(d->isVisible());
        d->lst1->setCurrentItem(d->lst1->findItems(kHalf, Qt::MatchExactly).first());
        const QString printer = d->Cbb1->currentText();
        // With the printer list emptied, btn3 raises the printer box instead of closing.
        d->Cbb1->clear();
        d->btn3->click();
        QVERIFY(d->isVisible());
        d->Cbb1->addItem(printer);
        // With the printer back, btn3 closes the dialog, giving the MbXzYl result checked below.
        d->btn3->click();
    });
    TemplateChoice choice = ChooseTemplate(*dm, nullptr, kNoteKind);
    // One caption for both boxes of the one dialog.
    QCOMPARE(captions, (QStringList{QStringLiteral("友情提示：|请选择一个模板"),
                                    QStringLiteral("友情提示：|请选择打印机!")}));
    QCOMPARE(choice.result, MbXzYl);
    QCOMPARE(choice.name, kHalf);
    QVERIFY(QFileInfo::exists(choice.file));
    const QString section = QStringLiteral("frmDanJuMuBanXuanZe");
    // The chooser stores the last template under the kind plus LastTemp, and the printer under
    // Cbb1Text, in the account set's Set.Ini.
    QCOMPARE(ReadIniString(QStringLiteral("ShdMbLastTemp"), section, ZtInfo().IniFile, {}), kHalf);
    QCOMPARE(ReadIniString(QStringLiteral("Cbb1Text"), section, ZtInfo().IniFile, {}),
             CurrentPrinterName());

    // The next time the last template is selected; 打印 prints at once.
    whenModal<TfrmDanJuMuBanXuanZe>([](TfrmDanJuMuBanXuanZe* d) {
        QTRY_VERIFY(d->lst1->count() == 2);
        // The stored name preselects the half-page template.
        QCOMPARE(d->lst1->currentItem()->text(), kHalf);
        d->btn1->click();
    });
    choice = ChooseTemplate(*dm, nullptr, kNoteKind);
    QCOMPARE(choice.result, MbXzDy);
    QCOMPARE(choice.name, kHalf);

    // 取消: nothing chosen.
    whenModal<TfrmDanJuMuBanXuanZe>([](TfrmDanJuMuBanXuanZe* d) {
        QTRY_VERIFY(d->lst1->count() == 2);
        // btn2 closes the dialog without a choice.
        d->btn2->click();
    });
    choice = ChooseTemplate(*dm, nullptr, kNoteKind);
    QCOMPARE(choice.result, MbXzQx);
    QVERIFY(choice.file.isEmpty());
    setBoxHandler(before);
}

void TstPrinting::windowDatasetsAndFunctions_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("value");
    // Each row evaluates one expression against the window's datasets and compares its text form.
    QTest::newRow("caption alias") << "主表.单据编号"
                                   << "SHD-20240306-0002";
    QTest::newRow("field name") << "主表.KHMC"
                                << "华南建材有限公司";
    QTest::newRow("line alias") << "从表.商品名称"
                                << "十字盘头螺丝";
    QTest::newRow("company") << "系统设置.gsm"
                             << "泽摩五金商行";
    QTest::newRow("company address") << "系统设置.GSDZ"
                                     << "佛山市南海区五金城A区12号";
    QTest::newRow("always empty") << "系统设置.Dlyh"
                                  << "";
    // DJJE, 1234.56, spelled out in capital money form.
    QTest::newRow("capitals") << "f数字转大写金额(主表.单据金额)"
                              << "壹仟贰佰叁拾肆元伍角陆分整";
    QTest::newRow("one digit") << "f单个整数转中文数(7)"
                               << "柒";
    QTest::newRow("several digits") << "f单个整数转中文数(12)"
                                    << "壹贰";
    // The function name matches with a capital F as well, and a negative number gets 负 in front.
    QTest::newRow("negative") << "F单个整数转中文数(-3)"
                              << "负叁";
    QTest::newRow("line count") << "f细项记录数()"
                                << "3";
    // The minimum line count is 10 for a template with no remembered value.
    QTest::newRow("minimum lines") << "f最少打印行()"
                                   << "10";
    // An unknown function yields 0 rather than an error.
    QTest::newRow("unknown function") << "f不存在的函数(1)"
                                      << "0";
}

void TstPrinting::windowDatasetsAndFunctions()
{
    QFETCH(QString, expression);
    QFETCH(QString, value);
    auto form = NoteWindow(kA4, ThreeLines());
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), QStringLiteral("送货单打印"));
    zn::report::DataContext ctx;
    form->FillContext(ctx);
    // Datasets are registered in a fixed order: header, lines, system settings.
    QCOMPARE(ctx.dataSetIndex(QStringLiteral("主表")), 0);
    QCOMPARE(ctx.dataSetIndex(QStringLiteral("从表")), 1);
    QCOMPARE(ctx.dataSetIndex(QStringLiteral("系统设置")), 2);
    // 系统设置 holds a single row.
    QCOMPARE(ctx.dataSet(2)->rowCount(), 1);
    zn::report::Expression e = zn::report::Expression::parse(expression);
    e.bind(ctx);
    const zn::report::Value v = e.evaluate(ctx);
    // The error text is shown when binding or evaluation failed.
    QVERIFY2(!v.isError(), qPrintable(v.errorText()));
    QCOMPARE(v.toText(), value);
}

void TstPrinting::minimumLinesPadAndAreRemembered()
{
    // A never-shown column has no caption alias.
    {
        auto form = NoteWindow(kA4, ThreeLines());
        zn::report::DataContext ctx;
        form->FillContext(ctx);
        // WLDWLBBH is in the header, but 往来单位类别编号 is not among its caption aliases, so evaluating
        // it gives an error.
        auto e = zn::report::Expression::parse(QStringLiteral("主表.往来单位类别编号"));
        e.bind(ctx);
        QVERIFY(e.evaluate(ctx).isError());
    }
    auto form = NoteWindow(kA4, ThreeLines());
    form->show();
    // The layout is built only after show, so the test waits for it.
    QTRY_VERIFY(form->LaidOut() != nullptr);
    QCOMPARE(form->SEdtedt1->value(), 10);
    // Three lines are padded to the minimum: the title cell plus 10 number cells.
    QCOMPARE(NumberCells(*form->LaidOut()), 1 + 10);
    form->SEdtedt1->setValue(15);
    // Changing the spin box lays the note out again at once, without waiting.
    QCOMPARE(NumberCells(*form->LaidOut()), 1 + 15);
    QCOMPARE(form->LaidOut()->pages.size(), size_t(1));
    QVERIFY(MatchesGolden(*form->LaidOut(), QStringLiteral("a4_3lines_min15.txt")));
    // Closing the window stores the minimum under the kind plus template name plus MinNum.
    form->reject();
    QCOMPARE(ReadIniInteger(QStringLiteral("ShdMba4送货单MinNum"),
                            QStringLiteral("FrmSonHuoDanDaYin"), ZtInfo().IniFile, 0),
             15);

    // Per template: the other one keeps the default; the same one comes back with 15.
    form = NoteWindow(kHalf, ThreeLines());
    form->show();
    QTRY_VERIFY(form->LaidOut() != nullptr);
    QCOMPARE(form->SEdtedt1->value(), 10);
    form->reject();
    form = NoteWindow(kA4, ThreeLines());
    form->show();
    QTRY_VERIFY(form->LaidOut() != nullptr);
    QCOMPARE(form->SEdtedt1->value(), 15);
}

void TstPrinting::longNoteRunsOverPages()
{
    // 40 lines of 12.80.
    auto form = NoteWindow(kA4, ManyLines(40));
    // 40 × 12.80 = 512.00, so the header total matches the lines.
    form->CdsZb = NoteHeader(51200);
    QVERIFY(form->ShowReport());
    const zn::report::Document& doc = *form->LaidOut();
    QVERIFY(doc.pages.size() >= 2);
    // Every line printed once plus the column title on each page; the total on the last page.
    QCOMPARE(NumberCells(doc), 40 + int(doc.pages.size()));
    const QString dump = zn::report::DumpDocument(doc);
    const QStringList total = dump.split(u'\n').filter(QStringLiteral("合计金额（大写）"));
    QCOMPARE(total.size(), 1);
    // Dump lines begin with their page number, so the total sits on the last page.
    QVERIFY(total.first().startsWith(QString::number(doc.pages.size()) + u' '));
    QVERIFY(MatchesGolden(doc, QStringLiteral("a4_40lines.txt")));

    auto half = NoteWindow(kHalf, ManyLines(40));
    half->CdsZb = NoteHeader(51200);
    QVERIFY(half->ShowReport());
    QVERIFY(MatchesGolden(*half->LaidOut(), QStringLiteral("half_40lines.txt")));
}

void TstPrinting::exportsEveryFormat()
{
    auto form = NoteWindow(kA4, ThreeLines());
    QVERIFY(form->ShowReport());
    QTemporaryDir out;
    using F = TFrmDaYinBase::ExportFormat;
    const QList<std::pair<F, QString>> cases{
        {F::ExXls, QStringLiteral("note.xlsx")},  {F::ExXml, QStringLiteral("note.xml")},
        {F::ExPdf, QStringLiteral("note.pdf")},   {F::ExJpg, QStringLiteral("note.jpg")},
        {F::ExHtml, QStringLiteral("note.html")}, {F::ExRtf, QStringLiteral("note.rtf")}};
    for (const auto& [format, file] : cases) {
        QString error;
        // The extension comes from the format when the name lacks it.
        QVERIFY2(form->ExportTo(format, out.filePath(QStringLiteral("note")), &error),
                 qPrintable(error));
        // The file gets the format's extension, e.g. note.xlsx for ExXls.
        QVERIFY2(QFileInfo(out.filePath(file)).size() > 0, qPrintable(file));
    }
    QFile xml(out.filePath(QStringLiteral("note.xml")));
    QVERIFY(xml.open(QIODevice::ReadOnly));
    // The XML export is a SpreadsheetML workbook.
    QVERIFY(xml.readAll().contains("urn:schemas-microsoft-com:office:spreadsheet"));

    // Reading the PDF back shows that the number, customer and capital amount are present as text.
    const QString text = PdfText(out.filePath(QStringLiteral("note.pdf")));
    QVERIFY2(text.contains(QStringLiteral("SHD-20240306-0002")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("华南建材有限公司")));
    QVERIFY(text.contains(QStringLiteral("壹仟贰佰叁拾肆元伍角陆分")));
    // No export raised a message box.
    QVERIFY(boxes->texts().isEmpty());
}

void TstPrinting::loadFailure()
{
    auto form = NoteWindow(kA4, ThreeLines());
    // A missing file fails both preview and direct print.
    form->MuBanFile = AppInfo().AppPath + QStringLiteral("missing.fr3");
    QVERIFY(!form->ShowReport());
    QVERIFY(!form->ZhiJieDaYin());
    QFile broken(AppInfo().AppPath + QStringLiteral("broken.fr3"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // Truncated XML fails at load just as a missing file does.
    broken.write("<report version=\"1\"><page");
    broken.close();
    form->MuBanFile = broken.fileName();
    QVERIFY(!form->ShowReport());
    const QString message = QStringLiteral("载入模板文件失败！请重试。错误号：200909051434");
    // One identical box for each of the three failed loads, all with the same error number.
    QCOMPARE(boxes->texts(), (QStringList{message, message, message}));
}

void TstPrinting::directPrintToPdf()
{
    QTemporaryDir out;
    auto form = NoteWindow(kHalf, ThreeLines());
    // With the PDF printer current, direct print writes this file.
    form->PdfFileName = out.filePath(QStringLiteral("direct.pdf"));
    QVERIFY(form->ZhiJieDaYin());
    // Direct print leaves the window hidden.
    QVERIFY(!form->isVisible());
    const QString text = PdfText(form->PdfFileName);
    QVERIFY2(text.contains(QStringLiteral("SHD-20240306-0002")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("壹仟贰佰叁拾肆元伍角陆分")));
}

void TstPrinting::printButtonPrintsAndCloses()
{
    QTemporaryDir out;
    auto form = NoteWindow(kA4, ThreeLines());
    form->PdfFileName = out.filePath(QStringLiteral("button.pdf"));
    form->show();
    QTRY_VERIFY(form->LaidOut() != nullptr);
    QVERIFY(form->btn3->isEnabled());
    // Zoom text is trimmed and read as a number: " 150 %" sets 150, and the combo is rewritten as
    // "150%".
    form->ApplyZoomText(QStringLiteral(" 150 %"));
    QCOMPARE(form->Preview->zoom(), 150);
    QCOMPARE(form->Cbb1->currentText(), QStringLiteral("150%"));
    // Text without a number leaves the zoom unchanged.
    form->ApplyZoomText(QStringLiteral("大"));
    QCOMPARE(form->Preview->zoom(), 150);
    // btn2 prints, sets HasPrinted and closes the window.
    form->btn2->click();
    QVERIFY(form->HasPrinted);
    QVERIFY(!form->isVisible());
    QVERIFY(QFileInfo(form->PdfFileName).size() > 0);
}

void TstPrinting::flowPreviewsAndCancels()
{
    // Cancelled: nothing opens.
    TemplateChoice cancelled;
    // A default-constructed choice makes PrintDanJu return false, as does an unknown class name
    // given a valid preview choice.
    QVERIFY(!PrintDanJu(*dm, nullptr, QStringLiteral("TFrmSonHuoDanDaYin"), cancelled, NoteHeader(),
                        ThreeLines()));
    QVERIFY(!PrintDanJu(*dm, nullptr, QStringLiteral("TFrmUnknown"),
                        TemplateChoice{MbXzYl, kNoteKind, kA4, TemplateFile(kNoteKind, kA4)},
                        NoteHeader(), ThreeLines()));

    EnsureTemplateFolder(kNoteKind);
    const TemplateChoice preview{MbXzYl, kNoteKind, kA4, TemplateFile(kNoteKind, kA4)};
    int pages = 0;
    // The preview window is modal; the callback waits for its layout, counts its pages and rejects
    // it so PrintDanJu can return.
    whenModal<TFrmSonHuoDanDaYin>([&pages](TFrmSonHuoDanDaYin* w) {
        QTRY_VERIFY(w->LaidOut() != nullptr);
        pages = w->Preview->pageCount();
        w->reject();
    });
    QVERIFY(PrintDanJu(*dm, nullptr, QStringLiteral("TFrmSonHuoDanDaYin"), preview, NoteHeader(),
                       ThreeLines()));
    // Three lines fit on one page.
    QCOMPARE(pages, 1);
}

void TstPrinting::bothDefaultsRender()
{
    for (const QString& name : {kA4, kHalf}) {
        auto form = NoteWindow(name, ThreeLines());
        QVERIFY(form->ShowReport());
        const QString dump = zn::report::DumpDocument(*form->LaidOut());
        // Faults of a template show as error texts in place of values.
        QVERIFY2(!dump.contains(QStringLiteral("错误")) && !dump.contains(QStringLiteral("未知")),
                 qPrintable(dump));
        QCOMPARE(form->LaidOut()->pages.size(), size_t(1));
        // The number as its rule made it: a rule whose prefix is "No." must not read "No. No.".
        QVERIFY2(!dump.contains(QStringLiteral("No. ")), qPrintable(dump));
        // The note number ends its dump line, after a single space.
        QVERIFY(dump.contains(QStringLiteral(" SHD-20240306-0002\n")));
        // With ZELMOR_TEMPLATE_PNG naming a folder, each template is also exported there as PDF
        // and PNG for inspection.
        const QString png = qEnvironmentVariable("ZELMOR_TEMPLATE_PNG");
        if (!png.isEmpty()) {
            QString error;
            QVERIFY(form->ExportTo(TFrmDaYinBase::ExPdf, png + u'/' + name + QStringLiteral(".pdf"),
                                   &error));
            QVERIFY(zn::report::ExportDocument(*form->LaidOut(),
                                               png + u'/' + name + QStringLiteral(".png")));
        }
    }
}

void TstPrinting::reportWindows_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("alias");  // a caption of the kind's columns
    QTest::newRow("reconciliation") << "TFrmSonHuoDanJuDuiZangDaYin"
                                    << "送货单对账打印"
                                    << "主表"
                                    << "单据编号";
    QTest::newRow("lines") << "TFrmSonHuoMinXiDaYin"
                           << "送货明细打印"
                           << "明细表"
                           << "商品名称";
    // Rows with an empty alias skip the caption check.
    QTest::newRow("by customer") << "TFrmXiaoSouMinXiTonJiAnKehuDaYin"
                                 << "销售明细情况客户报表"
                                 << "主表"
                                 << "";
    QTest::newRow("overall by handler") << "TFrmXiaoSouZenTiTonJiDanYinAnJinSouRen"
                                        << "销售整体情况报表打印"
                                        << "主表"
                                        << "";
}

void TstPrinting::reportWindows()
{
    QFETCH(QString, className);
    QFETCH(QString, caption);
    QFETCH(QString, rows);
    QFETCH(QString, alias);
    std::unique_ptr<TFrmDaYinBase> form = CreateDaYinForm(className, *dm, nullptr);
    // Each report window here must derive from TFrmBaoBiaoDaYinBase.
    auto* report = dynamic_cast<TFrmBaoBiaoDaYinBase*>(form.get());
    QVERIFY(report != nullptr);
    QCOMPARE(report->windowTitle(), caption);
    QVERIFY(report->Zbzd.ColCount() > 0);
    if (!alias.isEmpty())
        QVERIFY(TFrmDaYinBase::AliasesOf(report->Zbzd).contains(alias));
    // Only dataset names and indexes are checked below, so any packet serves for Cds1.
    report->Cds1 = NoteHeader();
    zn::report::DataContext ctx;
    report->FillContext(ctx);
    // Rows come first under the name from the data row, then 统计条件, then 系统设置; 从表 is absent.
    QCOMPARE(ctx.dataSetIndex(rows), 0);
    QCOMPARE(ctx.dataSetIndex(QStringLiteral("统计条件")), 1);
    QCOMPARE(ctx.dataSetIndex(QStringLiteral("系统设置")), 2);
    QCOMPARE(ctx.dataSetIndex(QStringLiteral("从表")), -1);
    // Reports have no lines: their line functions are unknown and give 0.
    auto e = zn::report::Expression::parse(QStringLiteral("f最少打印行()"));
    e.bind(ctx);
    QCOMPARE(e.evaluate(ctx).toText(), QStringLiteral("0"));
}

void TstPrinting::everyKindRendersItsDefaults()
{
    // Every kind must ship at least one template, and every one of them must render.
    for (const QString& kind : PrintKinds()) {
        const QStringList names = ListTemplates(kind);
        QVERIFY2(!names.isEmpty(), qPrintable(kind));
        for (const QString& name : names) {
            const QString what = kind + u'/' + name;
            std::unique_ptr<TFrmDaYinBase> form =
                CreateDaYinForm(PrintClassOfKind(kind), *dm, nullptr);
            QVERIFY2(form != nullptr, qPrintable(what));
            form->MuBanLeiXin = kind;
            form->MuBanMin = name;
            form->MuBanFile = TemplateFile(kind, name);
            auto* report = dynamic_cast<TFrmBaoBiaoDaYinBase*>(form.get());
            // Report windows get three generated rows and the conditions; note windows get the
            // delivery-note header and lines.
            if (report != nullptr) {
                report->Cds1 = ReportRows(report->Zbzd, 3);
                report->CdsTonJiTiaoJian = Conditions();
            } else {
                auto* note = dynamic_cast<TFrmDanJuDaYinBase*>(form.get());
                QVERIFY(note != nullptr);
                note->CdsZb = NoteHeader();
                note->CdsCb = ThreeLines();
            }
            QVERIFY2(form->ShowReport(), qPrintable(what));
            const QString dump = zn::report::DumpDocument(*form->LaidOut());
            QVERIFY2(
                !dump.contains(QStringLiteral("错误")) && !dump.contains(QStringLiteral("未知")),
                qPrintable(what + u'\n' + dump));
            QCOMPARE(form->LaidOut()->pages.size(), size_t(1));
            const QString png = qEnvironmentVariable("ZELMOR_TEMPLATE_PNG");
            if (!png.isEmpty())
                QVERIFY(zn::report::ExportDocument(
                    *form->LaidOut(), png + u'/' + kind + u'-' + name + QStringLiteral(".png")));
            // Notes stop here; the checks below apply to reports only.
            if (report == nullptr)
                continue;
            // The title, the conditions by caption, every row and the totals (1 + 2 + 3 times
            // 100.25; the average of the totals is 1).
            QVERIFY2(dump.contains(QStringLiteral("泽摩五金商行")), qPrintable(what));
            QVERIFY2(dump.contains(QStringLiteral("2011年2月1日 至 2011年2月28日")),
                     qPrintable(dump));
            // The customer condition text is required only of views with more than 8 columns and
            // of the kinds named here.
            if (report->Zbzd.ColInfos.size() > 8 || kind.contains(QStringLiteral("Jsr")) ||
                kind.endsWith(QStringLiteral("AnRMb")) || kind.endsWith(QStringLiteral("AnYMb")) ||
                kind.endsWith(QStringLiteral("AnNMb")) || kind == u"XsMxtjAnSpMb")
                QVERIFY2(dump.contains(QStringLiteral("名称包含“建材”")), qPrintable(what));
            QVERIFY2(dump.contains(QStringLiteral("合计")), qPrintable(what));
            // 601.50 is the column total of the three rows: 100.25 + 200.50 + 300.75.
            QVERIFY2(dump.contains(QStringLiteral("601.50")), qPrintable(what + u'\n' + dump));
            if (kind.startsWith(QStringLiteral("XsMxtj")))
                QVERIFY2(dump.contains(QStringLiteral(" 1.00\n")), qPrintable(what + u'\n' + dump));
        }
    }
}

void TstPrinting::rendererMatchesTheWindow_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::newRow("note") << "ShdMb" << kA4;
    QTest::newRow("half page") << "ShdMb" << kHalf;
    QTest::newRow("lines reconciliation") << "ShMxTjMb"
                                          << "送货明细对账表";
    QTest::newRow("overall by customer") << "XstjAnKhMb"
                                         << "销售整体情况客户报表";
}

// The command-line renderer with --kind lays a template out exactly as the kind's print window
// does from the same data packets.
void TstPrinting::rendererMatchesTheWindow()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    std::unique_ptr<TFrmDaYinBase> form = CreateDaYinForm(PrintClassOfKind(kind), *dm, nullptr);
    QVERIFY(form != nullptr);
    EnsureTemplateFolder(kind);
    form->MuBanLeiXin = kind;
    form->MuBanMin = name;
    form->MuBanFile = TemplateFile(kind, name);
    QStringList packets;
    // Each dataset is set on the window and also written as an XML packet, passed to the renderer
    // as --dataset name=file, so both start from the same data.
    const auto give = [&](const QString& dataset, const MemDataSet& data) {
        *form->DataSetNamed(dataset) = data;
        const QString file = home->filePath(dataset + QStringLiteral(".xml"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(zn::data::toXmlPacket(data).toUtf8());
        packets << QStringLiteral("--dataset") << dataset + u'=' + file;
    };
    // 系统设置 comes from the window's own CdsXtsz, so the renderer gets the same company data.
    give(QStringLiteral("系统设置"), form->CdsXtsz);
    if (auto* report = dynamic_cast<TFrmBaoBiaoDaYinBase*>(form.get())) {
        // Reports name their row dataset by ZbName and get four rows here.
        give(report->ZbName, ReportRows(report->Zbzd, 4));
        give(QStringLiteral("统计条件"), Conditions());
    } else {
        give(QStringLiteral("主表"), NoteHeader());
        give(QStringLiteral("从表"), ThreeLines());
        auto* note = dynamic_cast<TFrmDanJuDaYinBase*>(form.get());
        // Signals are blocked so setting 12 emits nothing; ShowReport then lays out with it, and
        // the renderer gets the same value as 最少条目数.
        const QSignalBlocker quiet(note->SEdtedt1);
        note->SEdtedt1->setValue(12);
        packets << QStringLiteral("--var") << QStringLiteral("最少条目数=12");
    }
    QVERIFY(form->ShowReport());
    const QString out = home->filePath(QStringLiteral("out.txt"));
    QProcess p;
    // ZN_REPORT_PROGRAM is the renderer's path given by the build; render writes the text dump of
    // the laid-out document to --out.
    p.start(QStringLiteral(ZN_REPORT_PROGRAM),
            QStringList{QStringLiteral("render"), QStringLiteral("--template"), form->MuBanFile,
                        QStringLiteral("--kind"), kind, QStringLiteral("--out"), out} +
                packets);
    QVERIFY(p.waitForFinished(120000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The whole dump must match character for character.
    QCOMPARE(QString::fromUtf8(f.readAll()), zn::report::DumpDocument(*form->LaidOut()));
}

void TstPrinting::rendererRefusesWhatNoWindowHas()
{
    EnsureTemplateFolder(kNoteKind);
    const QString file = TemplateFile(kNoteKind, kA4);
    const QString packet = home->filePath(QStringLiteral("rows.xml"));
    {
        QFile f(packet);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(zn::data::toXmlPacket(NoteHeader()).toUtf8());
    }
    // Each case pairs bad arguments with the error text the renderer must print: an unknown kind,
    // a dataset the kind lacks, and a minimum outside 1 to 50.
    const struct {
        QStringList args;
        const char* says;
    } cases[] = {
        {{QStringLiteral("--kind"), QStringLiteral("NoSuchMb")}, "未知的模板类型 NoSuchMb"},
        {{QStringLiteral("--kind"), kNoteKind, QStringLiteral("--dataset"),
          QStringLiteral("统计条件=") + packet},
         "模板类型 ShdMb 没有数据集“统计条件”"},
        {{QStringLiteral("--kind"), kNoteKind, QStringLiteral("--var"),
          QStringLiteral("最少条目数=80")},
         "最少条目数应为 1 到 50 的整数"},
    };
    for (const auto& c : cases) {
        QProcess p;
        p.start(QStringLiteral(ZN_REPORT_PROGRAM),
                QStringList{QStringLiteral("render"), QStringLiteral("--template"), file,
                            QStringLiteral("--out"), home->filePath(QStringLiteral("x.pdf"))} +
                    c.args);
        QVERIFY(p.waitForFinished(120000));
        // Every refusal exits with code 1 and writes no output file.
        QCOMPARE(p.exitCode(), 1);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(err.contains(QString::fromUtf8(c.says)), qPrintable(err));
        QVERIFY(!QFileInfo::exists(home->filePath(QStringLiteral("x.pdf"))));
    }
}

void TstPrinting::previewScreenshot()
{
    const QString dir = qEnvironmentVariable("ZELMOR_SCREENSHOTS");
    if (dir.isEmpty())
        QSKIP("pictures only with ZELMOR_SCREENSHOTS");
    auto form = NoteWindow(kHalf, ThreeLines());
    // Clears any window state so the resize below sets the window's size.
    form->setWindowState(Qt::WindowNoState);
    form->resize(1180, 820);
    form->show();
    QTRY_VERIFY(form->LaidOut() != nullptr);
    form->Preview->fitWidth();
    // Gives the preview a moment to repaint after fitting its width.
    QTest::qWait(100);
    QDir().mkpath(dir);
    QVERIFY(form->grab().save(QDir(dir).filePath(QStringLiteral("note-print.png"))));
}

QTEST_MAIN(TstPrinting)
#include "tst_printing.moc"
