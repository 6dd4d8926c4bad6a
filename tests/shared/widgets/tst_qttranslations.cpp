// Qt's own dialogs and buttons speak Chinese once the programs have loaded Qt's translations.

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "shared/widgets/qttranslations.h"

namespace {

// True when the text holds at least one Han character, so a translated label passes whatever its
// exact wording; the pattern is static so it is compiled once for all rows.
bool IsChinese(const QString& text)
{
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    return han.match(text).hasMatch();
}

}  // namespace

class TstQtTranslations : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void standardButtons_data();
    void standardButtons();
    void fileDialog_data();
    void fileDialog();
};

void TstQtTranslations::initTestCase()
{
    // A missing catalog fails here once, rather than as a confusing failure in every row below.
    QVERIFY2(QFile::exists(QtTranslationsFolder() + QStringLiteral("/qtbase_zh_CN.qm")),
             "Qt's translations are missing: ./zelmor setup installs qt6-translations-l10n");
    // Loading must succeed before any box or dialog is built in the tests that follow.
    QVERIFY(LoadQtChineseTranslations());
}

void TstQtTranslations::standardButtons_data()
{
    // The button is stored as an int and cast back to QMessageBox::StandardButton in
    // standardButtons(); english is Qt's untranslated text with its mnemonic ampersand, as in
    // "&Yes".
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("english");
    QTest::newRow("Yes") << int(QMessageBox::Yes) << "&Yes";
    QTest::newRow("No") << int(QMessageBox::No) << "&No";
    QTest::newRow("Cancel") << int(QMessageBox::Cancel) << "Cancel";
    QTest::newRow("Save") << int(QMessageBox::Save) << "Save";
    QTest::newRow("OK") << int(QMessageBox::Ok) << "OK";
}

void TstQtTranslations::standardButtons()
{
    QFETCH(int, button);
    QFETCH(QString, english);
    // The report designer asks with these: "模板已修改，是否保存？" Yes / No / Cancel.
    QMessageBox box(QMessageBox::Question, QStringLiteral("设计模板"),
                    QStringLiteral("模板已修改，是否保存？"), QMessageBox::StandardButton(button));
    // The box is never shown; the button's text is read straight after construction.
    const QString text = box.button(QMessageBox::StandardButton(button))->text();
    // Checking only for Han could pass mixed text, and checking only against English could pass an
    // empty string, so both must hold; the text found becomes the failure message.
    QVERIFY2(text != english && IsChinese(text), qPrintable(text));
}

void TstQtTranslations::fileDialog_data()
{
    QTest::addColumn<QString>("label");
    // Each row holds the object name of a label inside Qt's own file dialog, found by findChild in
    // fileDialog().
    QTest::newRow("Look in") << "lookInLabel";
    QTest::newRow("File name") << "fileNameLabel";
    QTest::newRow("Files of type") << "fileTypeLabel";
}

void TstQtTranslations::fileDialog()
{
    QFETCH(QString, label);
    QFileDialog dialog(nullptr, QStringLiteral("保存Excel"));
    // With a native dialog, Qt's widget labels and buttonBox would not be there to find.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    const QString text = dialog.findChild<QLabel*>(label)->text();
    QVERIFY2(IsChinese(text), qPrintable(text));
    const auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QVERIFY(buttons);
    // Every button in the box must carry Han text, not only the accept button.
    for (QAbstractButton* b : buttons->buttons())
        QVERIFY2(IsChinese(b->text()), qPrintable(b->text()));
}

// QTEST_MAIN creates the QApplication that the widget tests need.
QTEST_MAIN(TstQtTranslations)
#include "tst_qttranslations.moc"
