/*
 * Implements the console's prompter. Each question, message, account-set dialog and file dialog
 * goes through onConsoleThread: a worker thread that asks blocks until the console's thread has
 * shown the dialog and returned the answer, and a call already on that thread runs directly.
 * RunLong starts the work on a fresh QThread and shows a modal busy dialog that refuses to close.
 * It then spins a local event loop until the thread finishes, and stage texts reach the dialog as
 * queued calls. An exception from the work is carried back and rethrown on the calling thread.
 * QtFileFilter converts pipe-separated filters to Qt's form.
 */
#include "server/console/consoleprompter.h"

#include <exception>
#include <memory>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QLabel>
#include <QProgressBar>
#include <QStringList>
#include <QThread>
#include <QVBoxLayout>
#include <type_traits>

#include "server/console/tfrmzangtaoxinxi.h"
#include "shared/widgets/my_dlgbox.h"

namespace zn::server {

namespace {

// Runs call on the console's thread and returns its result; from a worker it waits for it.
template <typename Call>
auto onConsoleThread(Call call) -> std::invoke_result_t<Call>
{
    // With no application object, or when already on the application's thread, the call runs
    // inline; a blocking queued call from that same thread would deadlock.
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() == app->thread())
        return call();
    // BlockingQueuedConnection posts the lambda to the application object's thread and blocks this
    // worker until it has run.
    if constexpr (std::is_void_v<std::invoke_result_t<Call>>) {
        QMetaObject::invokeMethod(app, call, Qt::BlockingQueuedConnection);
    } else {
        // The result lives on the worker's stack, so the lambda may capture it by reference
        // because the worker waits until the lambda returns; the result type must be
        // default-constructible.
        std::invoke_result_t<Call> result{};
        QMetaObject::invokeMethod(
            app, [&] { result = call(); }, Qt::BlockingQueuedConnection);
        return result;
    }
}

// The busy bar and the stage of long work; it cannot be closed before the work ends.
class LongWorkDialog : public QDialog {
public:
    LongWorkDialog(QWidget* parent, const QString& title) : QDialog(parent)
    {
        setObjectName(QStringLiteral("DlgLongWork"));
        setWindowTitle(title);
        // With CustomizeWindowHint only the listed hints apply, so the title bar offers no close
        // button.
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        setModal(true);
        auto* heading = new QLabel(title, this);
        heading->setObjectName(QStringLiteral("LblTitle"));
        heading->setStyleSheet(QStringLiteral("font-weight: bold;"));
        m_stage = new QLabel(QStringLiteral("请稍候…"), this);
        m_stage->setObjectName(QStringLiteral("LblStage"));
        m_stage->setWordWrap(true);
        auto* bar = new QProgressBar(this);
        bar->setObjectName(QStringLiteral("PbBusy"));
        // A range of 0 to 0 makes the bar an endless busy indicator rather than a percentage.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(heading);
        layout->addWidget(m_stage);
        layout->addWidget(bar);
        setMinimumWidth(360);
    }
    void setStage(const QString& stage) { m_stage->setText(stage); }
    void finish()
    {
        m_finished = true;
        hide();
    }
    // Escape arrives here; until finish() has set m_finished it is swallowed, so the dialog stays
    // up while the work runs.
    void reject() override
    {
        if (m_finished)
            QDialog::reject();
    }

protected:
    // A close from the window system is ignored in the same way until finish().
    void closeEvent(QCloseEvent* event) override
    {
        if (!m_finished)
            event->ignore();
    }

private:
    QLabel* m_stage;
    bool m_finished = false;
};

}  // namespace

ConsolePrompter::ConsolePrompter(QWidget* parent, const QString& logFile)
    : m_parent(parent), m_logFile(logFile)
{
}

bool ConsolePrompter::InputPassword(const QString& prompt, QString& text)
{
    // Passes an asterisk to InputText so that the typed text is masked.
    return onConsoleThread([&] { return InputText(prompt, text, QLatin1Char('*')); });
}

bool ConsolePrompter::Ask(const QString& question)
{
    // Only a Yes answer gives true; any other result of the box gives false.
    return onConsoleThread([&] { return AskYesNo(question) == kIdYes; });
}

void ConsolePrompter::Info(const QString& text)
{
    onConsoleThread([&] { ShowInfo(text); });
}

void ConsolePrompter::Error(const QString& text, const QString& detail, qint64 errorNumber)
{
    onConsoleThread([&] { ShowErrorAndLog(text, detail, m_logFile, errorNumber); });
}

bool ConsolePrompter::EditZangTao(TZangTaoXinXi& info)
{
    return onConsoleThread([&] {
        // The dialog is built, run and destroyed on the console's thread; info is written only
        // after OK accepted the input, so a cancel leaves it untouched.
        TFrmZangTaoXinXi dialog(m_parent);
        dialog.exec();
        if (!dialog.HadSave())
            return false;
        info = dialog.ZangTaoXinXi();
        return true;
    });
}

bool ConsolePrompter::ChooseSaveFile(const QString& title, const QString& filter, QString& path)
{
    return onConsoleThread([&] {
        // An empty name from the dialog becomes false; path is overwritten in either case.
        path = QFileDialog::getSaveFileName(m_parent, title, QString(), QtFileFilter(filter));
        return !path.isEmpty();
    });
}

bool ConsolePrompter::ChooseOpenFile(const QString& title, const QString& filter, QString& path)
{
    return onConsoleThread([&] {
        path = QFileDialog::getOpenFileName(m_parent, title, QString(), QtFileFilter(filter));
        return !path.isEmpty();
    });
}

// A loop of its own keeps the console painting and answering the worker's questions until the
// worker has ended, whatever becomes of the dialog meanwhile (a console hidden to the tray takes
// it along).
void ConsolePrompter::RunLong(
    const QString& title,
    const std::function<void(const std::function<void(const QString&)>&)>& work)
{
    LongWorkDialog dialog(m_parent, title);
    // Runs on the worker thread: the stage is copied into a queued call, so the label is only
    // touched on the dialog's thread, in the order the stages arrive.
    const auto progress = [&dialog](const QString& stage) {
        QMetaObject::invokeMethod(
            &dialog, [&dialog, stage] { dialog.setStage(stage); }, Qt::QueuedConnection);
    };
    // An exception cannot cross the thread boundary by itself; the worker stores it here, and it
    // is rethrown once the thread has ended.
    std::exception_ptr failure;
    const std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            work(progress);
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    // This loop, not the dialog, decides when RunLong returns: it quits on the thread's finished
    // signal, and meanwhile it serves the worker's blocking prompts and queued stage texts.
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    // Set before the start, so Busy() is already true for as long as the work can run.
    m_busy = true;
    worker->start();
    dialog.show();
    loop.exec();
    // wait() ensures the thread body has fully returned before the dialog, failure and the lambdas
    // on this stack go out of scope.
    worker->wait();
    // Only now may the dialog close; it is hidden here and destroyed when RunLong returns.
    dialog.finish();
    m_busy = false;
    if (failure)
        std::rethrow_exception(failure);
}

// Example: "Backups|*.fbk; *.gbk|All|*.*" splits into four parts, and the pairs give "Backups
// (*.fbk *.gbk)" and "All (*.*)", joined by ";;". A last text without patterns is dropped by the i
// + 1 bound, and empty patterns between semicolons are skipped.
QString QtFileFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
            patterns << p.trimmed();
        entries << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    }
    return entries.join(QStringLiteral(";;"));
}

}  // namespace zn::server
