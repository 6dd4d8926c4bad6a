// The account-set dialog and the file filters of the console's administration.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "server/console/consoleprompter.h"
#include "server/console/tfrmzangtaoxinxi.h"
#include "shared/widgets/my_dlgbox.h"

using namespace zn::server;

namespace {

// Looks the edit up by object name among all of the dialog's descendants, not only its direct
// children; the result is null when no child has that name.
QLineEdit* edit(const QDialog& dialog, const char* name)
{
    return dialog.findChild<QLineEdit*>(QLatin1String(name));
}

}  // namespace

class TstZangTaoXinXi : public QObject {
    Q_OBJECT
private slots:
    void texts();
    void okButton_data();
    void okButton();
    void cancelSavesNothing();
    void fileFilter_data();
    void fileFilter();
};

// A freshly built dialog has the expected title. Each listed text must appear on some label, in
// any order. Both buttons have their captions, and the dialog reports no save before OK is ever
// clicked.
void TstZangTaoXinXi::texts()
{
    const TFrmZangTaoXinXi dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("账套信息"));
    QStringList labels;
    for (const QLabel* l : dialog.findChildren<QLabel*>())
        labels << l->text();
    // The raw UTF-8 text doubles as the failure message, so the output names whichever label text
    // is missing.
    for (const char* text :
         {"账套信息", "账套名", "账套文件夹名", "文件夹名只能为数字和字组组合！", "账套备注"})
        QVERIFY2(labels.contains(QString::fromUtf8(text)), text);
    QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("BtnOk"))->text(),
             QStringLiteral("确定"));
    QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("BtnCancel"))->text(),
             QStringLiteral("取消"));
    QVERIFY(!dialog.HadSave());
}

// Each row gives the three typed texts and the one box text expected (null when accepted). It also
// gives what the dialog's record holds afterwards. All three fields are trimmed and the folder is
// lower-cased even on refusal: " Shop01 " is kept as "shop01", "Shop-01" as "shop-01", and a name
// of two blanks as an empty name.
void TstZangTaoXinXi::okButton_data()
{
    QTest::addColumn<QStringList>("typed");  // name, folder, remark
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QStringList>("kept");
    QTest::newRow("accepted") << QStringList{" 一号店 ", " Shop01 ", " 总店 "} << QString()
                              << QStringList{"一号店", "shop01", "总店"};
    QTest::newRow("no name") << QStringList{"  ", "shop01", ""}
                             << QStringLiteral("账套名不能为空！") << QStringList{"", "shop01", ""};
    QTest::newRow("no folder") << QStringList{"一号店", " ", ""}
                               << QStringLiteral("账套文件夹不能为空！")
                               << QStringList{"一号店", "", ""};
    QTest::newRow("hyphen") << QStringList{"一号店", "Shop-01", ""}
                            << QStringLiteral(
                                   "账套文件夹只能使用a-z字母加0-9数字组成，大小写不限！")
                            << QStringList{"一号店", "shop-01", ""};
}

// The handler records each box's text and answers OK, so no box blocks the click. It is cleared
// before the checks so no later code reaches a lambda capturing this function's locals.
void TstZangTaoXinXi::okButton()
{
    QFETCH(QStringList, typed);
    QFETCH(QString, refusal);
    QFETCH(QStringList, kept);
    QStringList shown;
    setBoxHandler([&](BoxKind, const QString&, const QString& text) {
        shown << text;
        return kIdOk;
    });
    TFrmZangTaoXinXi dialog;
    dialog.show();
    edit(dialog, "Edtztm")->setText(typed[0]);
    edit(dialog, "EdtZtwjj")->setText(typed[1]);
    edit(dialog, "EdtBeiZu")->setText(typed[2]);
    // Validation runs inside the click. An accepted dialog hides and reports a save; a refused one
    // raises exactly one box and stays visible.
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("BtnOk")), Qt::LeftButton);
    setBoxHandler(nullptr);

    // The dialog shows exactly one box on refusal and none on acceptance.
    QCOMPARE(shown, refusal.isEmpty() ? QStringList() : QStringList{refusal});
    QCOMPARE(dialog.HadSave(), refusal.isEmpty());
    QCOMPARE(dialog.isVisible(), !refusal.isEmpty());
    const TZangTaoXinXi info = dialog.ZangTaoXinXi();
    QCOMPARE((QStringList{info.Ztm, info.Ztwjj, info.BeiZu}), kept);
}

// Both required fields hold text that would be accepted, so the test shows that Cancel alone
// accounts for the missing save.
void TstZangTaoXinXi::cancelSavesNothing()
{
    TFrmZangTaoXinXi dialog;
    dialog.show();
    edit(dialog, "Edtztm")->setText(QStringLiteral("一号店"));
    edit(dialog, "EdtZtwjj")->setText(QStringLiteral("shop01"));
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("BtnCancel")), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QVERIFY(!dialog.HadSave());
}

// The input is pipe-separated pairs of a description and its patterns. The output is Qt's
// "description (patterns)" entries joined by ";;". For example, "数据库|*.mdb; *.fdb" becomes "数据库
// (*.mdb *.fdb)": the "; " between patterns turns into a single space. An empty filter gives an
// empty string.
void TstZangTaoXinXi::fileFilter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("qt");
    QTest::newRow("backup") << QStringLiteral("备份文件(.VkBak)|*.VkBak")
                            << QStringLiteral("备份文件(.VkBak) (*.VkBak)");
    QTest::newRow("two entries, two patterns")
        << QStringLiteral("数据库|*.mdb; *.fdb|所有文件|*.*")
        << QStringLiteral("数据库 (*.mdb *.fdb);;所有文件 (*.*)");
    QTest::newRow("empty") << QString() << QString();
}

void TstZangTaoXinXi::fileFilter()
{
    QFETCH(QString, filter);
    QFETCH(QString, qt);
    QCOMPARE(QtFileFilter(filter), qt);
}

QTEST_MAIN(TstZangTaoXinXi)
#include "tst_zangtaoxinxi.moc"
