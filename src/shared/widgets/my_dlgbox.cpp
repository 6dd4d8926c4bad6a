/*
 * Routes every message box through showBox, which picks one of three paths: a hook installed by
 * setBoxHandler, a real QMessageBox on the GUI thread of a QApplication, or a warning-log line
 * with a default answer. The hook is shared state behind a mutex. showBox copies it out before
 * calling, so the lock is not held while the hook runs and the hook may itself call setBoxHandler.
 * InputText and InputBox provide the text-entry dialog, which is laid out by fixed pixel geometry
 * rather than by a layout.
 */
#include "shared/widgets/my_dlgbox.h"

#include <algorithm>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMutex>
#include <QPushButton>
#include <QScreen>
#include <QThread>

#include "shared/vkerror.h"

namespace {

QMutex& handlerMutex()
{
    // Function-local statics are built on first use, and the language makes that initialization
    // thread-safe.
    static QMutex mutex;
    return mutex;
}

BoxHandler& handlerSlot()
{
    static BoxHandler handler;
    return handler;
}

BoxHandler currentHandler()
{
    const QMutexLocker lock(&handlerMutex());
    // Copying under the lock means a concurrent setBoxHandler cannot destroy the function while it
    // is being called.
    return handlerSlot();
}

bool canShowWidgets()
{
    const auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // Widgets need a QApplication, not a bare QCoreApplication, and its GUI thread; failing either
    // check sends the box to the log.
    return app != nullptr && QThread::currentThread() == app->thread();
}

// Every box that tells or asks carries this one caption; only the error box has its own.
QString infoCaption()
{
    return QStringLiteral("友情提示：");
}

void setButtonText(QMessageBox& box, QMessageBox::StandardButton which, const QString& text)
{
    // button() is null for a button the box lacks, such as Yes on an OK box, so each rename is
    // guarded.
    if (QAbstractButton* b = box.button(which))
        b->setText(text);
}

int execMessageBox(BoxKind kind, const QString& caption, const QString& text)
{
    const bool yesNo = kind == BoxKind::YesNo;
    // Only Error shows an icon; YesNo gets Yes and No, and every other kind gets just OK.
    QMessageBox box(kind == BoxKind::Error ? QMessageBox::Critical : QMessageBox::NoIcon, caption,
                    text, yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok);
    // exec() makes it application modal; QMessageBox::setWindowModality would drop the flag.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    setButtonText(box, QMessageBox::Ok, QStringLiteral("确定"));
    setButtonText(box, QMessageBox::Yes, QStringLiteral("是"));
    setButtonText(box, QMessageBox::No, QStringLiteral("否"));
    box.exec();
    if (!yesNo)
        return kIdOk;
    // Anything other than a click on the Yes button counts as kIdNo.
    return box.clickedButton() == box.button(QMessageBox::Yes) ? kIdYes : kIdNo;
}

// The one place every message box goes through.
int showBox(BoxKind kind, const QString& caption, const QString& text)
{
    if (const BoxHandler handler = currentHandler())
        return handler(kind, caption, text);
    if (canShowWidgets())
        return execMessageBox(kind, caption, text);
    qWarning("%s %s", qUtf8Printable(caption), qUtf8Printable(text));
    // A question answers No here, so a caller acts only on an explicit Yes.
    return kind == BoxKind::YesNo ? kIdNo : kIdOk;
}

}  // namespace

BoxHandler setBoxHandler(BoxHandler handler)
{
    const QMutexLocker lock(&handlerMutex());
    // The previous hook is handed back, so a caller can put it back once it is done.
    return std::exchange(handlerSlot(), std::move(handler));
}

void ShowInfo(const QString& text)
{
    showBox(BoxKind::Info, infoCaption(), text);
}

void ShowMessage(const QString& text)
{
    // Shows the same box as ShowInfo.
    showBox(BoxKind::Info, infoCaption(), text);
}

int AskYesNo(const QString& text)
{
    return showBox(BoxKind::YesNo, infoCaption(), text);
}

void ShowErrorAndLog(const QString& text, const QString& detail, const QString& logPath,
                     qint64 errorNumber)
{
    // The number follows the text directly: text "X" with number 5 shows X, then 错误号为：, then 5.
    showBox(BoxKind::Error, QStringLiteral("软件出错："),
            text % u"错误号为：" % QString::number(errorNumber));
    try {
        // The box is shown before logging, so a failed log write cannot keep it from appearing; a
        // VkError from the log becomes a warning only.
        WriteErrorLog(detail, logPath, errorNumber);
    } catch (const VkError& e) {
        qWarning("%s", qUtf8Printable(e.text()));
    }
}

bool InputText(const QString& prompt, QString& text, QChar mask, int maxLength)
{
    // Checked here rather than left to showBox: the input dialog ignores the box hook, so without
    // a usable screen it returns false even when a hook is set.
    if (!canShowWidgets())
        return false;
    InputBox box(prompt, text, mask, maxLength);
    if (box.exec() != QDialog::Accepted)
        return false;
    // text is written only on OK, so after Cancel the caller's string stays as it was.
    text = box.text();
    return true;
}

namespace {

constexpr int kMargin = 20;
constexpr int kClientWidth = 300;
constexpr int kInnerWidth = 260;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 30;

QPushButton* addButton(QDialog* parent, const QString& caption, const QString& name, int x, int y)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // With auto-default off, a focused button does not take Enter; only OK, made default below,
    // answers it.
    button->setAutoDefault(false);
    button->setGeometry(x, y, kButtonWidth, kButtonHeight);
    return button;
}

}  // namespace

InputBox::InputBox(const QString& prompt, const QString& text, QChar mask, int maxLength,
                   QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(infoCaption());
    setModal(true);

    auto* label = new QLabel(prompt, this);
    label->setObjectName(QStringLiteral("lblPrompt"));
    label->setWordWrap(true);
    // The wrapped height at 260 px, but never less than one line of the dialog's font, so even a
    // short prompt gets a full line.
    const int labelHeight = std::max(label->heightForWidth(kInnerWidth), fontMetrics().height());
    label->setGeometry(kMargin, kMargin, kInnerWidth, labelHeight);

    m_edit = new QLineEdit(text, this);
    m_edit->setObjectName(QStringLiteral("edtInput"));
    if (!mask.isNull()) {
        m_edit->setEchoMode(QLineEdit::Password);
        // Password echo hides the text, and the style sheet replaces the hiding character with
        // mask; %1 receives the character's code as a number.
        m_edit->setStyleSheet(
            QStringLiteral("QLineEdit { lineedit-password-character: %1; }").arg(mask.unicode()));
    }
    if (maxLength > 0)
        m_edit->setMaxLength(maxLength);
    // bottom() is the last pixel row, so +1 reaches the label's edge and +10 adds the gap: a label
    // at y 20 with height 17 puts the edit at 20+17+10 = 47.
    m_edit->setGeometry(kMargin, label->geometry().bottom() + 1 + 10, kInnerWidth,
                        m_edit->sizeHint().height());
    m_edit->selectAll();

    // The same edge arithmetic as for the edit, with a 15-pixel gap.
    const int buttonTop = m_edit->geometry().bottom() + 1 + 15;
    QPushButton* ok =
        addButton(this, QStringLiteral("确定"), QStringLiteral("btnOk"), 60, buttonTop);
    QPushButton* cancel =
        addButton(this, QStringLiteral("取消"), QStringLiteral("btnCancel"), 160, buttonTop);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The height ends 20 pixels below the buttons, for example 47+h+15+30+20 for an edit of height
    // h.
    setFixedSize(kClientWidth, buttonTop + kButtonHeight + kMargin);
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    m_edit->setFocus();
}

QString InputBox::text() const
{
    return m_edit->text();
}
