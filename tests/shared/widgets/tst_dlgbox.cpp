/*
 * Tests the input box layout and the message helpers. A box is either answered by a handler set
 * with setBoxHandler, which records each call as a Shown entry, or shown for real and answered by
 * whenModal. whenModal must be armed before the blocking call, because that call returns only once
 * the box is closed. Each test that installs a handler clears it again with
 * setBoxHandler(nullptr), so realBoxes gets real QMessageBox windows.
 */
#include <functional>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "shared/widgets/my_dlgbox.h"
#include "testsupport.h"

namespace {

// Runs the action on the next modal window once it is up, while the caller sits in exec().
void whenModal(std::function<void(QWidget*)> action)
{
    // Parented to the application so it outlives the calling scope; it polls every 10 ms until a
    // visible modal widget exists.
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible())
            return;
        // Stopping before the action runs means it runs at most once, even if it spins its own
        // event loop.
        timer->deleteLater();
        timer->stop();
        action(modal);
    });
    timer->start(10);
}

QRect childGeometry(const QWidget& parent, const char* name)
{
    // An absent child gives an empty rectangle, so the geometry comparisons fail instead of
    // dereferencing null.
    const auto* w = parent.findChild<QWidget*>(QString::fromLatin1(name));
    return w ? w->geometry() : QRect();
}

// One call seen by the box handler: its kind, window caption and text.
struct Shown {
    BoxKind kind;
    QString caption;
    QString text;
};

}  // namespace

class TstDlgBox : public QObject {
    Q_OBJECT
private slots:
    void inputBoxGeometry_data();
    void inputBoxGeometry();
    void inputBoxMaskAndLength();
    void inputTextOkCopiesTheText();
    void inputTextCancelKeepsTheText();
    void boxesThroughTheHook();
    void plainMessageCarriesTheInformationCaption();
    void errorBoxWritesTheLog();
    void realBoxes_data();
    void realBoxes();
};

void TstDlgBox::inputBoxGeometry_data()
{
    QTest::addColumn<QString>("prompt");
    QTest::newRow("short") << QStringLiteral("请输入密码：");
    QTest::newRow("wrapped") << QStringLiteral(
        "请输入新的帐套名称，名称不能与已有的帐套重复，"
        "也不能为空，最长三十个字。");
    // An empty prompt must still leave a label of nonzero height.
    QTest::newRow("empty") << QString();
}

void TstDlgBox::inputBoxGeometry()
{
    QFETCH(QString, prompt);
    const InputBox box(prompt, QStringLiteral("abc"), QChar(), 0);
    const QRect label = childGeometry(box, "lblPrompt");
    const QRect edit = childGeometry(box, "edtInput");
    const QRect ok = childGeometry(box, "btnOk");
    const QRect cancel = childGeometry(box, "btnCancel");

    QCOMPARE(box.windowTitle(), QStringLiteral("友情提示："));
    QVERIFY(box.isModal());
    QVERIFY(box.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Worked layout: 20 px margins in a 300 px box leave 260 for the label and the edit. The
    // buttons sit at x 60 and 160, each 80 wide, leaving 20 between them and 60 on each side.
    // bottom() is the last pixel row, so bottom() + 1 + 10 makes a 10 px gap.
    QCOMPARE(box.width(), 300);
    QCOMPARE(label.topLeft(), QPoint(20, 20));
    QVERIFY(label.width() <= 260);
    QVERIFY(label.height() > 0);
    QCOMPARE(edit, QRect(20, label.bottom() + 1 + 10, 260, edit.height()));
    QCOMPARE(ok, QRect(60, edit.bottom() + 1 + 15, 80, 30));
    QCOMPARE(cancel, QRect(160, ok.top(), 80, 30));
    QCOMPARE(box.height(), ok.bottom() + 1 + 20);

    const auto* line = box.findChild<QLineEdit*>();
    // The preset text starts fully selected, so typing replaces it.
    QCOMPARE(line->selectedText(), QStringLiteral("abc"));
    QCOMPARE(line->echoMode(), QLineEdit::Normal);
    QVERIFY(box.findChild<QPushButton*>(QStringLiteral("btnOk"))->isDefault());
}

void TstDlgBox::inputBoxMaskAndLength()
{
    // A mask character switches the edit to password echo, and the length becomes its maximum.
    const InputBox masked(QStringLiteral("密码："), QString(), QLatin1Char('*'), 6);
    const auto* edit = masked.findChild<QLineEdit*>();
    QCOMPARE(edit->echoMode(), QLineEdit::Password);
    QCOMPARE(edit->maxLength(), 6);

    const InputBox open(QStringLiteral("名称："), QString(), QChar(), 0);
    // A length of 0 leaves QLineEdit's default maximum.
    QCOMPARE(open.findChild<QLineEdit*>()->maxLength(), QLineEdit().maxLength());
}

void TstDlgBox::inputTextOkCopiesTheText()
{
    // Armed before InputText, which blocks in exec() until the click closes the box.
    whenModal([](QWidget* box) {
        box->findChild<QLineEdit*>()->setText(QStringLiteral("新帐套"));
        QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
    });
    QString text = QStringLiteral("旧");
    // OK returns true and writes the edited text back through the reference.
    QVERIFY(InputText(QStringLiteral("名称："), text));
    QCOMPARE(text, QStringLiteral("新帐套"));
}

void TstDlgBox::inputTextCancelKeepsTheText()
{
    whenModal([](QWidget* box) {
        box->findChild<QLineEdit*>()->setText(QStringLiteral("改过"));
        QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("btnCancel")),
                          Qt::LeftButton);
    });
    QString text = QStringLiteral("旧");
    // Cancel returns false and leaves the caller's text as it was.
    QVERIFY(!InputText(QStringLiteral("名称："), text));
    QCOMPARE(text, QStringLiteral("旧"));
}

void TstDlgBox::boxesThroughTheHook()
{
    QList<Shown> shown;
    // Captured by reference, so changing it between calls changes the handler's answer for YesNo
    // boxes; every other kind gets kIdOk.
    int answer = kIdYes;
    const BoxHandler before = setBoxHandler([&](BoxKind k, const QString& c, const QString& t) {
        shown.append({k, c, t});
        return k == BoxKind::YesNo ? answer : kIdOk;
    });
    // No handler is installed when the test starts.
    QVERIFY(!before);
    ShowInfo(QStringLiteral("保存成功！"));
    QCOMPARE(AskYesNo(QStringLiteral("确定删除吗？")), kIdYes);
    answer = kIdNo;
    QCOMPARE(AskYesNo(QStringLiteral("确定删除吗？")), kIdNo);
    // Clearing returns the handler it replaced, which is non-empty here.
    QVERIFY(setBoxHandler(nullptr));

    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown[0].kind, BoxKind::Info);
    QCOMPARE(shown[0].caption, QStringLiteral("友情提示："));
    QCOMPARE(shown[0].text, QStringLiteral("保存成功！"));
    QCOMPARE(shown[1].kind, BoxKind::YesNo);
    QCOMPARE(shown[1].caption, QStringLiteral("友情提示："));
}

void TstDlgBox::plainMessageCarriesTheInformationCaption()
{
    QList<Shown> shown;
    setBoxHandler([&](BoxKind k, const QString& c, const QString& t) {
        shown.append({k, c, t});
        return kIdOk;
    });
    const QString before = QGuiApplication::applicationDisplayName();
    // The display name is set only for this call and restored before the checks.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("ZelmorNoteClient"));
    ShowMessage(QStringLiteral("到服务器的连接被断开！"));
    QGuiApplication::setApplicationDisplayName(before);
    setBoxHandler(nullptr);

    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].kind, BoxKind::Info);
    // One caption for every box that tells: not the program's English name.
    QCOMPARE(shown[0].caption, QStringLiteral("友情提示："));
    QCOMPARE(shown[0].text, QStringLiteral("到服务器的连接被断开！"));
}

void TstDlgBox::errorBoxWritesTheLog()
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("Log.txt"));
    QList<Shown> shown;
    setBoxHandler([&](BoxKind k, const QString& c, const QString& t) {
        shown.append({k, c, t});
        return kIdOk;
    });
    ShowErrorAndLog(QStringLiteral("保存失败。"), QStringLiteral("连接断开"), log, 201101261431);
    // A log that cannot be written must not escape from an error handler.
    ShowErrorAndLog(QStringLiteral("x"), QStringLiteral("y"), dir.path(), 1);
    setBoxHandler(nullptr);

    // Both calls reach the handler, including the one whose log path is a directory.
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0].kind, BoxKind::Error);
    QCOMPARE(shown[0].caption, QStringLiteral("软件出错："));
    // The box text is the message followed directly by the error number.
    QCOMPARE(shown[0].text, QStringLiteral("保存失败。错误号为：201101261431"));
    const QString text = QString::fromUtf8(zn::test::readFile(log));
    // The log entry holds the number and the detail on separate CRLF-ended lines.
    QVERIFY(text.contains(QStringLiteral(" 错误号：201101261431\r\n    错误内容：连接断开\r\n")));
}

void TstDlgBox::realBoxes_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("press");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("icon");
    const QString info = QStringLiteral("友情提示：");
    // Each row gives the box kind, the standard button to press, the expected return, the caption
    // and the icon; only the error box has an icon.
    QTest::newRow("info") << int(BoxKind::Info) << int(QMessageBox::Ok) << kIdOk << info
                          << int(QMessageBox::NoIcon);
    QTest::newRow("yes") << int(BoxKind::YesNo) << int(QMessageBox::Yes) << kIdYes << info
                         << int(QMessageBox::NoIcon);
    QTest::newRow("no") << int(BoxKind::YesNo) << int(QMessageBox::No) << kIdNo << info
                        << int(QMessageBox::NoIcon);
    QTest::newRow("error") << int(BoxKind::Error) << int(QMessageBox::Ok) << kIdOk
                           << QStringLiteral("软件出错：") << int(QMessageBox::Critical);
}

void TstDlgBox::realBoxes()
{
    QFETCH(int, kind);
    QFETCH(int, press);
    QFETCH(int, result);
    QFETCH(QString, caption);
    QFETCH(int, icon);
    QString seenCaption;
    int seenIcon = -1;
    bool onTop = false;
    QString buttonText;
    // With no handler set, a real QMessageBox opens; the action records what it shows and then
    // presses the row's button.
    whenModal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        QVERIFY(box);
        seenCaption = box->windowTitle();
        seenIcon = box->icon();
        onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint) && box->isModal();
        buttonText = box->button(QMessageBox::StandardButton(press))->text();
        box->button(QMessageBox::StandardButton(press))->click();
    });
    int got = -1;
    QTemporaryDir dir;
    switch (BoxKind(kind)) {
        case BoxKind::Info:
            // Any result of ShowInfo is unused; got is set once the box has closed.
            ShowInfo(QStringLiteral("文本")), got = kIdOk;
            break;
        case BoxKind::YesNo:
            got = AskYesNo(QStringLiteral("文本"));
            break;
        case BoxKind::Error:
            // An empty detail and a log in the temporary directory, so only the box is checked.
            ShowErrorAndLog(QStringLiteral("文本"), QString(), dir.filePath("Log.txt"), 1);
            got = kIdOk;
            break;
    }
    QCOMPARE(got, result);
    QCOMPARE(seenCaption, caption);
    QCOMPARE(seenIcon, icon);
    // Every kind of box must be modal and stay on top.
    QVERIFY(onTop);
    // Yes, No and OK must carry these fixed labels.
    const QString expectedText = press == QMessageBox::Yes  ? QStringLiteral("是")
                                 : press == QMessageBox::No ? QStringLiteral("否")
                                                            : QStringLiteral("确定");
    QCOMPARE(buttonText, expectedText);
}

QTEST_MAIN(TstDlgBox)
#include "tst_dlgbox.moc"
