// The server console on a real data folder, serving on the loopback.

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "../serverfixture.h"
#include "platform/grid/datagrid.h"
#include "server/console/consoleicons.h"
#include "server/console/consoleprompter.h"
#include "server/console/tfrmzucuangkou.h"
#include "server/zangtaoguanli.h"
#include "shared/inicaozuo.h"
#include "shared/widgets/my_dlgbox.h"
#include "testsupport.h"
#include "whenmodal.h"

using namespace zn::server;

namespace {

// How long, in milliseconds, the loopback client waits for its connection to the console's
// service.
constexpr int kPatienceMs = 10000;

// Plays the administrator in the modal dialogs the console opens: each dialog, once its own
// event loop runs, gets the next step. A dialog nobody expected is cancelled and noted.
class ModalScript : public QObject {
public:
    using Step = std::function<void(QDialog&)>;

    // Filtering on the application sees the Show event of every object, so dialogs created deep
    // inside the console are caught with no reference to them. The destructor removes the filter
    // so a later test's dialogs are not played by a destroyed script.
    ModalScript() { qApp->installEventFilter(this); }
    ~ModalScript() override { qApp->removeEventFilter(this); }

    // A step at show runs as the dialog shows, before its loop runs: for dialogs that may end
    // by themselves.
    void add(Step step, bool atShow = false) { m_steps.push_back({std::move(step), atShow}); }
    // True once every added step has been taken by a dialog; tests check it to prove that each
    // expected dialog really appeared.
    bool allPlayed() const { return m_steps.empty(); }
    // Window titles of modal dialogs that showed when no step was left; cleanup fails the test
    // when this list is not empty.
    QStringList unexpected;

protected:
    // Only Show events of modal QDialogs are played. Returning false lets every event, including
    // that Show, reach its target unchanged.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (event->type() == QEvent::Show && dialog != nullptr && dialog->isModal())
            play(dialog);
        return false;
    }

private:
    // Steps are taken in the order they were added, one per modal dialog shown. A step marked at
    // show runs at once, inside the Show event. Any other step, or the cancel of an unexpected
    // dialog, is queued so that it runs from the dialog's own event loop after exec has started.
    void play(QDialog* dialog)
    {
        Step step;
        if (!m_steps.empty()) {
            const bool atShow = m_steps.front().atShow;
            step = std::move(m_steps.front().step);
            m_steps.pop_front();
            if (atShow)
                return step(*dialog);
        }
        // The step is captured by value because its deque entry is already popped. An empty step
        // means no step was left, so the dialog is noted and rejected.
        QMetaObject::invokeMethod(
            dialog,
            [this, dialog, step] {
                if (step)
                    return step(*dialog);
                unexpected << dialog->windowTitle();
                dialog->reject();
            },
            Qt::QueuedConnection);
    }

    // One scripted step and whether it runs at show or from the dialog's loop.
    struct Planned {
        Step step;
        bool atShow;
    };
    std::deque<Planned> m_steps;
};

// Every message box's text, answered from a list (no when it runs out).
class Boxes {
public:
    // Yes/no boxes take the next queued answer, and no once the list is empty. A test that queues
    // too few answers therefore takes the refusing path instead of waiting. Every other kind of
    // box is answered OK.
    Boxes()
    {
        setBoxHandler([this](BoxKind kind, const QString&, const QString& text) {
            shown << text;
            if (kind != BoxKind::YesNo)
                return kIdOk;
            if (answers.empty())
                return kIdNo;
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }
    // Clearing the handler leaves no lambda holding a pointer to a destroyed Boxes; copies are
    // deleted for the same reason, since the handler captures this.
    ~Boxes() { setBoxHandler(nullptr); }
    Boxes(const Boxes&) = delete;
    Boxes& operator=(const Boxes&) = delete;

    QStringList shown;
    std::deque<int> answers;
};

// What the input box showed, and whether the console stayed on top of it.
struct Prompt {
    // Keeps the console so the step can read its stay-on-top flag while the input box is still
    // open. consoleOnTop starts true, so a check that the flag was dropped fails if the step never
    // ran.
    explicit Prompt(const QWidget* watched) : console(watched) {}
    const QWidget* console;
    QString label;
    QString text;
    bool consoleOnTop = true;
};

// Types the answer into the input box (a null answer cancels it).
ModalScript::Step answerInput(const QString& answer, Prompt* seen)
{
    // The label, the prefilled text and the console's flag are read before anything is typed, so
    // they are what the box itself showed. A null answer rejects the box. Any other answer, even
    // all blanks, is typed and confirmed with OK.
    return [answer, seen](QDialog& box) {
        auto* edit = box.findChild<QLineEdit*>(QStringLiteral("edtInput"));
        seen->label = box.findChild<QLabel*>(QStringLiteral("lblPrompt"))->text();
        seen->text = edit->text();
        seen->consoleOnTop = seen->console->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        if (answer.isNull())
            return box.reject();
        edit->setText(answer);
        box.findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
    };
}

// Fills the account-set dialog and clicks OK; the dialog's own validation decides whether it
// closes.
ModalScript::Step fillZangTao(const QString& name, const QString& folder, const QString& remark)
{
    return [=](QDialog& dialog) {
        dialog.findChild<QLineEdit*>(QStringLiteral("Edtztm"))->setText(name);
        dialog.findChild<QLineEdit*>(QStringLiteral("EdtZtwjj"))->setText(folder);
        dialog.findChild<QLineEdit*>(QStringLiteral("EdtBeiZu"))->setText(remark);
        dialog.findChild<QPushButton*>(QStringLiteral("BtnOk"))->click();
    };
}

// Chooses path in the file dialog.
ModalScript::Step chooseFile(const QString& path)
{
    return [path](QDialog&) { zn::test::whenFileDialog(path); };
}

// What the progress dialog of long work showed.
struct LongWorkSeen {
    QString title;
    QString heading;
    bool busyBar = false;
};

// Notes the progress dialog; it closes by itself when the work ends.
ModalScript::Step watchLongWork(LongWorkSeen* seen)
{
    // Meant to run at show, since the progress dialog closes by itself when the work ends and a
    // queued step could arrive after that. busyBar is true only when the bar exists with range 0
    // to 0, which is Qt's indeterminate busy indicator.
    return [seen](QDialog& dialog) {
        seen->title = dialog.windowTitle();
        seen->heading = dialog.findChild<QLabel*>(QStringLiteral("LblTitle"))->text();
        const auto* bar = dialog.findChild<QProgressBar*>(QStringLiteral("PbBusy"));
        seen->busyBar = bar != nullptr && bar->minimum() == 0 && bar->maximum() == 0;
    };
}

// Reads DataPort from the FrmZuCuangKou section. It gives -1 when the key is absent, which tests
// use to prove the console wrote no port.
int settingsPort(const QString& iniFile)
{
    return ReadIniInteger(QStringLiteral("DataPort"), QStringLiteral("FrmZuCuangKou"), iniFile, -1);
}

// The data folder, the boxes, the dialogs and the console of one test.
struct Bench {
    // Members are destroyed in reverse order: prompter and console go first, then the script and
    // the box handler, and the data folder goes last. paths is built from data, so data must be
    // declared before it.
    zn::test::DataFolder data;
    TServerPaths paths{data.path()};
    Boxes boxes;
    ModalScript script;
    std::unique_ptr<TFrmZuCuangKou> console;
    std::unique_ptr<ConsolePrompter> prompter;

    // Shows the console, which starts the service: on any free port unless told to take the
    // port of Set.Ini (-1).
    TFrmZuCuangKou& open(int portOverride = 0)
    {
        // The service listens on the loopback only. Showing the console is what starts it, so a
        // failed start already shows its box inside open.
        console = std::make_unique<TFrmZuCuangKou>(
            ConsoleSettings{data.path(), portOverride, QHostAddress(QHostAddress::LocalHost)});
        console->show();
        return *console;
    }
    // The console's prompter of the account-set actions, its next progress dialog watched.
    ConsolePrompter& longWorkPrompter(LongWorkSeen* seen)
    {
        // The prompter needs the console and the log file, so the console is opened first. Its
        // progress dialog is watched at show because it ends on its own.
        open();
        prompter = std::make_unique<ConsolePrompter>(console.get(), paths.LogFile);
        script.add(watchLongWork(seen), true);
        return *prompter;
    }
    template <typename T>
    T* find(const char* name) const
    {
        return console->findChild<T*>(QLatin1String(name));
    }
    QString state() const { return find<QLabel>("LblState")->text(); }
    int port() const { return find<QSpinBox>("SpnPort")->value(); }
    void click(const char* name) const { find<QPushButton>(name)->click(); }
    bool onTop() const { return console->windowFlags().testFlag(Qt::WindowStaysOnTopHint); }
    zn::grid::DataGrid* grid() const
    {
        // Every call switches the tab widget to its second page before looking up the grid, so the
        // grid is on the page shown.
        find<QTabWidget>("PageControl1")->setCurrentIndex(1);
        return find<zn::grid::DataGrid>("DbgrdZangTao");
    }
    int rows() const { return grid()->dataSet()->rowCount(); }
    // The shown texts of the grid's column of a field, if it has that caption.
    QStringList column(const char* field, const QString& caption) const
    {
        // The result is empty when the field is missing or its column has a different caption, so
        // one comparison checks both the caption and the cells. For example, with sets in shop01
        // and shop02, column("ZTDIR", "文件夹") gives {"shop01", "shop02"}.
        const zn::data::MemDataSet* ds = grid()->dataSet();
        const int f = ds->fieldIndex(QLatin1String(field));
        if (grid()->columnCaption(QLatin1String(field)) != caption || f < 0)
            return {};
        QStringList cells;
        for (int r = 0; r < ds->rowCount(); ++r)
            cells << ds->displayText(r, f);
        return cells;
    }
};

// Icons are compared through 40×40 images so that two icons match by their pixels.
QImage picture(const QIcon& icon)
{
    return icon.pixmap(QSize(40, 40)).toImage();
}

// The start of the box shown when the service cannot listen; the error text is appended after it.
const QString kStartFailed = QStringLiteral("服务启动失败！请检查端口是否被占用。错误信息：\r\n");

}  // namespace

class TstZuCuangKou : public QObject {
    Q_OBJECT
private slots:
    // Each test function gets a new bench, with its own data folder, box handler and script.
    void init() { m_bench = std::make_unique<Bench>(); }
    // Fails the test when a modal dialog showed with no step for it, naming the titles, and then
    // tears the bench down.
    void cleanup()
    {
        QVERIFY2(m_bench->script.unexpected.isEmpty(),
                 qPrintable(m_bench->script.unexpected.join(QLatin1Char(','))));
        m_bench.reset();
    }

    void startsServingWhenFirstShown();
    void portFromSettings();
    void startFailsOnATakenPort();
    void portChange_data();
    void portChange();
    void portChangeRefusedWhileRunning();
    void closeQuestion_data();
    void closeQuestion();
    void hideWithoutTrayMinimises();
    void accountSetList();
    void deleteRefusedWhileRunning();
    void createThroughTheDialog();
    void deleteTheSelectedSet();
    void longWorkKeepsTheConsoleResponsive();
    void longWorkFailureReachesTheAction();
    void backupAndRestoreWhileRunning();

private:
    std::unique_ptr<Bench> m_bench;
};

// Opening alone starts the service without any box. The button shows the picture of the action it
// offers (the stop frames while running), and the window icon shows the current state. Equal
// minimum and maximum sizes mean the console cannot be resized.
void TstZuCuangKou::startsServingWhenFirstShown()
{
    Bench& b = *m_bench;
    TFrmZuCuangKou& console = b.open();
    QVERIFY(b.boxes.shown.isEmpty());
    QVERIFY(console.IsRunning());
    QCOMPARE(console.windowTitle(), QStringLiteral("ZelmorNote 送货单 V2011.02.27"));
    QCOMPARE(b.find<QLabel>("LblVersion")->text(), QStringLiteral("网络版服务端 V2011.02.27"));
    QCOMPARE(b.state(), QStringLiteral("服务运行中。"));
    QCOMPARE(b.find<QPushButton>("BtnStartStop")->text(), QStringLiteral("停止服务"));
    QVERIFY(b.onTop());
    QVERIFY(console.minimumSize() == console.maximumSize());
    // The button's picture is its action's, the window's the state's.
    QCOMPARE(picture(b.find<QPushButton>("BtnStartStop")->icon()), picture(StoppedFrames()[0]));
    QCOMPARE(picture(console.windowIcon()), picture(RunningFrames()[0]));

    // The click stops the service at once and swaps the button's and the window's pictures.
    b.click("BtnStartStop");
    QVERIFY(!console.IsRunning());
    QCOMPARE(b.state(), QStringLiteral("服务已停止。"));
    QCOMPARE(b.find<QPushButton>("BtnStartStop")->text(), QStringLiteral("开启服务"));
    QCOMPARE(picture(b.find<QPushButton>("BtnStartStop")->icon()), picture(RunningFrames()[0]));
    QCOMPARE(picture(console.windowIcon()), picture(StoppedFrames()[0]));
}

// Port 3306 is probed first and the test skips when something else holds it. The probe is closed
// before the console listens. The -1 override makes the console take the port written to the
// settings, and a real client then connects to it.
void TstZuCuangKou::portFromSettings()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 3306))
        QSKIP("port 3306 is taken on this machine");
    probe.close();
    Bench& b = *m_bench;
    QVERIFY(WriteDataPort(b.paths.IniFile, 3306));
    TFrmZuCuangKou& console = b.open(-1);
    // On failure the message lists any boxes shown, such as the start-failure text.
    QVERIFY2(console.IsRunning(), qPrintable(b.boxes.shown.join(QLatin1Char('\n'))));
    QCOMPARE(b.port(), 3306);
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, 3306);
    QVERIFY(client.waitForConnected(kPatienceMs));
}

// Listening on port 0 takes a free port that `taken` keeps holding, so the console's listen on it
// must fail. One box shows the prefix and a non-empty error. The state reads stopped, and the spin
// box still shows the port it tried.
void TstZuCuangKou::startFailsOnATakenPort()
{
    QTcpServer taken;
    QVERIFY(taken.listen(QHostAddress::LocalHost, 0));
    Bench& b = *m_bench;
    QVERIFY(WriteDataPort(b.paths.IniFile, taken.serverPort()));
    TFrmZuCuangKou& console = b.open(-1);
    QCOMPARE(b.boxes.shown.size(), 1);
    QVERIFY(b.boxes.shown[0].startsWith(kStartFailed));
    QVERIFY(b.boxes.shown[0].size() > kStartFailed.size());
    QVERIFY(!console.IsRunning());
    QCOMPARE(b.state(), QStringLiteral("服务已停止。"));
    QCOMPARE(b.find<QPushButton>("BtnStartStop")->text(), QStringLiteral("开启服务"));
    QCOMPARE(b.port(), int(taken.serverPort()));
}

// Rejected answers: 0 and 65536 lie outside 1..65535, and letters and fractions are not integers.
// " 3306 " is accepted after trimming. An all-blank answer, like a cancel, changes nothing and
// shows no box.
void TstZuCuangKou::portChange_data()
{
    QTest::addColumn<QString>("answer");  // null: cancelled
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<int>("newPort");  // 0: unchanged
    const QString refusal = QStringLiteral("端口号只能为1-65535之间的整数!");
    QTest::newRow("zero") << QStringLiteral("0") << refusal << 0;
    QTest::newRow("above the range") << QStringLiteral("65536") << refusal << 0;
    QTest::newRow("letters") << QStringLiteral("abc") << refusal << 0;
    QTest::newRow("fraction") << QStringLiteral("1687.5") << refusal << 0;
    QTest::newRow("blanks around") << QStringLiteral(" 3306 ") << QString() << 3306;
    QTest::newRow("highest") << QStringLiteral("65535") << QString() << 65535;
    QTest::newRow("blank") << QStringLiteral("   ") << QString() << 0;
    QTest::newRow("cancelled") << QString() << QString() << 0;
}

// The service is stopped first because the port cannot change while it runs. The box is prefilled
// with the current port. The console drops stay-on-top while the box is open and regains it
// afterwards. The settings receive the port only when it is accepted and otherwise still read -1.
void TstZuCuangKou::portChange()
{
    QFETCH(QString, answer);
    QFETCH(QString, refusal);
    QFETCH(int, newPort);
    Bench& b = *m_bench;
    TFrmZuCuangKou& console = b.open();
    b.click("BtnStartStop");
    QVERIFY(!console.IsRunning());
    const int before = b.port();

    Prompt prompt(&console);
    b.script.add(answerInput(answer, &prompt));
    b.click("BtnChangePort");
    QVERIFY(b.script.allPlayed());
    QCOMPARE(prompt.label, QStringLiteral("请输入新的端口号, 范围为1-65535"));
    QCOMPARE(prompt.text, QString::number(before));
    QVERIFY(!prompt.consoleOnTop);
    QVERIFY(b.onTop());
    QCOMPARE(b.boxes.shown, refusal.isEmpty() ? QStringList() : QStringList{refusal});
    QCOMPARE(b.port(), newPort != 0 ? newPort : before);
    QCOMPARE(settingsPort(b.paths.IniFile), newPort != 0 ? newPort : -1);
}

// A refusal keeps the service running, the port and the settings unchanged, and the console on
// top.
void TstZuCuangKou::portChangeRefusedWhileRunning()
{
    Bench& b = *m_bench;
    TFrmZuCuangKou& console = b.open();
    const int before = b.port();
    b.click("BtnChangePort");
    QCOMPARE(b.boxes.shown, QStringList{QStringLiteral("请先停止服务, 然后再更改端口")});
    QVERIFY(console.IsRunning());
    QCOMPARE(b.port(), before);
    QCOMPARE(settingsPort(b.paths.IniFile), -1);
    QVERIFY(b.onTop());
}

// The tray row hides the console first, showing that the question is asked even when the window is
// not visible.
void TstZuCuangKou::closeQuestion_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");
    QTest::newRow("no") << QStringLiteral("BtnQuit") << kIdNo << false;
    QTest::newRow("yes") << QStringLiteral("BtnQuit") << kIdYes << true;
    QTest::newRow("tray menu, hidden") << QStringLiteral("tray") << kIdYes << true;
}

// Only a yes stops the service, hides the console and emits closed once; a no leaves it running
// and shown.
void TstZuCuangKou::closeQuestion()
{
    QFETCH(QString, how);
    QFETCH(int, answer);
    QFETCH(bool, closes);
    Bench& b = *m_bench;
    TFrmZuCuangKou& console = b.open();
    const QSignalSpy closed(&console, &TFrmZuCuangKou::closed);
    // Only one answer is queued, so any second yes/no box would be answered no.
    b.boxes.answers = {answer};
    if (how == QLatin1String("tray")) {
        console.hide();
        console.TrayQuitClick();
    } else {
        b.click(qPrintable(how));
    }
    QCOMPARE(b.boxes.shown, QStringList{QStringLiteral("确定要退出本软件吗？")});
    QCOMPARE(console.isVisible(), !closes);
    QCOMPARE(console.IsRunning(), !closes);
    QCOMPARE(closed.count(), closes ? 1 : 0);
    QCOMPARE(b.state(), closes ? QStringLiteral("服务已停止。") : QStringLiteral("服务运行中。"));
}

// The tray toggle hides and shows the console. After BtnHide the test accepts either a minimised
// or a hidden window. The toggle then brings it back un-minimised, still on top and still serving.
void TstZuCuangKou::hideWithoutTrayMinimises()
{
    Bench& b = *m_bench;
    TFrmZuCuangKou& console = b.open();
    console.TrayToggleClick();
    QVERIFY(!console.isVisible());
    console.TrayToggleClick();
    QVERIFY(console.isVisible());
    b.click("BtnHide");
    QVERIFY(console.isMinimized() || !console.isVisible());
    console.TrayToggleClick();
    QVERIFY(console.isVisible() && !console.isMinimized());
    QVERIFY(b.onTop());
    QVERIFY(console.IsRunning());
}

// The two sets are added in the reverse of the order they are shown in. The layout file gives
// ZTDIR a width of 120 where ZTM keeps 80, and its BZ section leaves the BZ column hidden. The
// first row starts selected.
void TstZuCuangKou::accountSetList()
{
    Bench& b = *m_bench;
    b.data.addAccountSet(QStringLiteral("二号店"), QStringLiteral("shop02"));
    b.data.addAccountSet(QStringLiteral("一号店"), QStringLiteral("shop01"));
    // The layout file overrides the default columns.
    QVERIFY(zn::test::writeFile(b.paths.LayoutFile,
                                "[ZTDIR]\r\nfLk=120\r\n[BZ]\r\nfXianShiFangShi=1\r\n"));
    b.open();
    QVERIFY(b.boxes.shown.isEmpty());
    const zn::grid::DataGrid* grid = b.grid();
    QCOMPARE(b.rows(), 2);
    QCOMPARE(b.column("ZTM", QStringLiteral("账套名")), (QStringList{"一号店", "二号店"}));
    QCOMPARE(b.column("ZTDIR", QStringLiteral("文件夹")), (QStringList{"shop01", "shop02"}));
    // The creation date's text of the first row is ten characters long.
    QCOMPARE(b.column("JLRQ", QStringLiteral("建立日期")).value(0).size(), 10);
    QCOMPARE(grid->columnWidth(QStringLiteral("ZTM")), 80);
    QCOMPARE(grid->columnWidth(QStringLiteral("ZTDIR")), 120);
    QVERIFY(!grid->isColumnVisible(QStringLiteral("BZ")));
    QCOMPARE(grid->column(QStringLiteral("ZTM")).alignment, Qt::AlignHCenter);
    QCOMPARE(grid->currentRow(), 0);
    // The last backup's columns, empty before the first backup, wide enough for their texts.
    QCOMPARE(b.column("BFSJ", QStringLiteral("最后备份")), (QStringList{"", ""}));
    QCOMPARE(b.column("BFDX", QStringLiteral("备份大小")), (QStringList{"", ""}));
    // Each of the two backup columns must be wider than its sample text plus 8 pixels.
    const QFontMetrics metrics = grid->fontMetrics();
    QVERIFY(grid->columnWidth(QStringLiteral("BFSJ")) >
            metrics.horizontalAdvance(QStringLiteral("2026-12-14 02:30")) + 8);
    QVERIFY(grid->columnWidth(QStringLiteral("BFDX")) >
            metrics.horizontalAdvance(QStringLiteral("1023.9 MB")) + 8);
}

// Backups and restores run while the service runs; deleting does not.
void TstZuCuangKou::deleteRefusedWhileRunning()
{
    // Btn6 is refused with the stop-first text. The set stays in the grid and its database stays
    // on disk. The console is no longer on top afterwards.
    Bench& b = *m_bench;
    b.data.addAccountSet(QStringLiteral("一号店"), QStringLiteral("shop01"));
    TFrmZuCuangKou& console = b.open();
    QCOMPARE(b.rows(), 1);
    b.click("Btn6");
    QCOMPARE(b.boxes.shown, QStringList{TZangTaoGuanLi::StopServiceFirstText()});
    QVERIFY(console.IsRunning());
    QCOMPARE(b.rows(), 1);
    QVERIFY(QFileInfo::exists(b.paths.DataDir + QStringLiteral("shop01/data.mdb")));
    // The boxes of an account-set action must not hide behind the console.
    QVERIFY(!b.onTop());
}

void TstZuCuangKou::createThroughTheDialog()
{
    // Btn5 asks for the password and then opens the account-set dialog, so the steps are added in
    // that order. The typed name is trimmed and the folder lower-cased. The new row comes after
    // the existing one, its database is created, and the service keeps running.
    Bench& b = *m_bench;
    b.data.addAccountSet(QStringLiteral("一号店"), QStringLiteral("shop01"));
    TFrmZuCuangKou& console = b.open();
    Prompt password(&console);
    b.script.add(answerInput(QStringLiteral("735"), &password));
    b.script.add(
        fillZangTao(QStringLiteral(" 三号店 "), QStringLiteral("Shop03"), QStringLiteral("新开")));
    b.click("Btn5");
    QVERIFY(b.script.allPlayed());
    QCOMPARE(password.label, QStringLiteral("请输入管理密码(默认密码为“735”)："));
    QCOMPARE(b.boxes.shown, QStringList{QStringLiteral("创建成功！")});
    QCOMPARE(b.column("ZTM", QStringLiteral("账套名")), (QStringList{"一号店", "三号店"}));
    QCOMPARE(b.column("ZTDIR", QStringLiteral("文件夹")), (QStringList{"shop01", "shop03"}));
    QCOMPARE(b.column("BZ", QStringLiteral("备注")).value(1), QStringLiteral("新开"));
    QVERIFY(QFileInfo::exists(b.paths.DataDir + QStringLiteral("shop03/data.mdb")));
    QVERIFY(console.IsRunning());
}

void TstZuCuangKou::deleteTheSelectedSet()
{
    // The service is stopped through StopServer, since deleting is refused while it runs. Row 1
    // selects the second set. The password and a yes to the warning remove only shop02, from the
    // grid and from disk.
    Bench& b = *m_bench;
    b.data.addAccountSet(QStringLiteral("一号店"), QStringLiteral("shop01"));
    b.data.addAccountSet(QStringLiteral("二号店"), QStringLiteral("shop02"));
    TFrmZuCuangKou& console = b.open();
    console.StopServer();
    b.grid()->setCurrentRow(1);
    Prompt password(&console);
    b.script.add(answerInput(QStringLiteral("735"), &password));
    b.boxes.answers = {kIdYes};
    b.click("Btn6");
    QVERIFY(b.script.allPlayed());
    QCOMPARE(b.boxes.shown,
             QStringList{QStringLiteral(
                 "此操作将会彻底删除所选择账套的一切数据，且不可撤消，请谨慎操作！！")});
    QCOMPARE(b.column("ZTM", QStringLiteral("账套名")), QStringList{QStringLiteral("一号店")});
    QVERIFY(!QFileInfo::exists(b.paths.DataDir + QStringLiteral("shop02")));
    QVERIFY(QFileInfo::exists(b.paths.DataDir + QStringLiteral("shop01/data.mdb")));
}

// The work runs on a thread of its own: the console's events go on meanwhile, and what the work
// asks is shown on the console's thread, the answer going back to the work.
void TstZuCuangKou::longWorkKeepsTheConsoleResponsive()
{
    Bench& b = *m_bench;
    LongWorkSeen seen;
    ConsolePrompter& prompter = b.longWorkPrompter(&seen);
    b.boxes.answers = {kIdYes};
    // Atomic because the timer writes it on the console thread while the work reads it in a loop
    // on its own thread.
    std::atomic<bool> ticked{false};
    bool answer = false;
    bool workOnConsoleThread = true;
    bool busyMeanwhile = false;
    QTimer tick;
    connect(&tick, &QTimer::timeout, [&] { ticked = true; });
    // The work spins until this 1 ms timer fires, which can only happen while the console thread's
    // events go on during RunLong.
    tick.start(1);
    prompter.RunLong(QStringLiteral("正在备份账套…"), [&](const auto& progress) {
        workOnConsoleThread = QThread::currentThread() == qApp->thread();
        progress(QStringLiteral("正在复制数据库…"));
        while (!ticked)
            QThread::yieldCurrentThread();
        // Busy is read from inside the work and again after RunLong returns, so it must be true
        // only while the work runs.
        busyMeanwhile = prompter.Busy();
        answer = prompter.Ask(QStringLiteral("继续吗？"));
        prompter.Info(QStringLiteral("完成"));
    });
    QVERIFY(b.script.allPlayed());
    QVERIFY(!workOnConsoleThread);
    QVERIFY(ticked);
    QVERIFY(answer);
    QVERIFY(busyMeanwhile);
    QVERIFY(!prompter.Busy());
    QCOMPARE(b.boxes.shown, (QStringList{"继续吗？", "完成"}));
    QCOMPARE(seen.title, QStringLiteral("正在备份账套…"));
    QCOMPARE(seen.heading, QStringLiteral("正在备份账套…"));
    QVERIFY(seen.busyBar);
    // No modal widget is left after RunLong returns, so the progress dialog has closed.
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

void TstZuCuangKou::longWorkFailureReachesTheAction()
{
    LongWorkSeen seen;
    // An exception thrown by the work reaches the caller of RunLong with its message. Busy is
    // cleared afterwards all the same.
    ConsolePrompter& prompter = m_bench->longWorkPrompter(&seen);
    QString caught;
    try {
        prompter.RunLong(QStringLiteral("正在恢复账套…"),
                         [](const auto&) { throw std::runtime_error("disk gone"); });
    } catch (const std::runtime_error& e) {
        caught = QString::fromUtf8(e.what());
    }
    QCOMPARE(caught, QStringLiteral("disk gone"));
    QVERIFY(!prompter.Busy());
}

// Needs the backup engine: both run while the service serves, with the progress dialog.
void TstZuCuangKou::backupAndRestoreWhileRunning()
{
    // act queues three steps for each action: the password input, the file dialog, and the
    // progress dialog watched at show.
    Bench& b = *m_bench;
    b.data.addAccountSet(QStringLiteral("一号店"), QStringLiteral("shop01"));
    TFrmZuCuangKou& console = b.open();
    QVERIFY(console.IsRunning());
    const QString file = b.data.path() + QStringLiteral("/shop01.VkBak");
    Prompt password(&console);
    // The password, the file, then the progress of the work.
    const auto act = [&](const char* button, const QString& heading) {
        LongWorkSeen seen;
        b.script.add(answerInput(QStringLiteral("735"), &password));
        b.script.add(chooseFile(file));
        b.script.add(watchLongWork(&seen), true);
        b.click(button);
        QVERIFY(b.script.allPlayed());
        QCOMPARE(seen.heading, heading);
    };
    act("Btn8", QStringLiteral("正在备份账套…"));
    // The backup shows one result box, with no error marker in it. It writes a non-empty file and
    // fills the last backup's time (today's date first) and size.
    QCOMPARE(b.boxes.shown.size(), 1);
    QVERIFY2(!b.boxes.shown[0].contains(QStringLiteral("错误号")), qPrintable(b.boxes.shown[0]));
    QVERIFY(QFileInfo(file).size() > 0);
    QVERIFY(b.column("BFSJ", QStringLiteral("最后备份"))
                .value(0)
                .startsWith(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
    QVERIFY(!b.column("BFDX", QStringLiteral("备份大小")).value(0).isEmpty());

    // An operator added after the backup makes the data differ from it; a working restore leaves
    // only the default employee in ygzl.
    b.data.addOperator(QStringLiteral("shop01"), QStringLiteral("张三"), QString(), QString());
    b.boxes.shown.clear();
    // Two yes answers: the first question, then the second one that names the set. The third box
    // reports the result.
    b.boxes.answers = {kIdYes, kIdYes};
    act("Btn10", QStringLiteral("正在恢复账套…"));
    QCOMPARE(b.boxes.shown.value(1), QStringLiteral("请再次确认，您要将要恢复的账套名为：一号店"));
    QCOMPARE(b.boxes.shown.size(), 3);
    QVERIFY2(!b.boxes.shown[2].contains(QStringLiteral("错误号")), qPrintable(b.boxes.shown[2]));
    QCOMPARE(b.data.query(QStringLiteral("shop01/data.mdb"), QStringLiteral("select * from ygzl"))
                 .rowCount(),
             1);
    QVERIFY(console.IsRunning());
}

QTEST_MAIN(TstZuCuangKou)
#include "tst_zucuangkou.moc"
