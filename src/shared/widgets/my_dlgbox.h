#pragma once

#include <functional>
#include <QDialog>
#include <QString>

#include "shared/errorlog.h"

class QLineEdit;

// Buttons the boxes return, with the numbers callers compare against.
constexpr int kIdOk = 1;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

enum class BoxKind { Info, YesNo, Error };

// Replaces the message boxes, for tests and for programs without a screen: when set, it is
// called instead of showing a box and returns the button pressed. Returns the previous hook.
// Without a hook, a box that cannot be shown (no QApplication, or a call off the GUI thread)
// goes to the warning log and answers OK or No.
using BoxHandler = std::function<int(BoxKind kind, const QString& caption, const QString& text)>;
BoxHandler setBoxHandler(BoxHandler handler);

// All boxes are modal and stay on top. The boxes that tell or ask, and the input box, are
// captioned "友情提示："; the error box "软件出错：".
void ShowInfo(const QString& text);
// The plain box: text and OK.
void ShowMessage(const QString& text);
// kIdYes or kIdNo.
int AskYesNo(const QString& text);
// The box shows text + "错误号为：" + number; the detail goes to the log. A log that cannot be
// written is reported to the warning log, not to the caller: this runs inside error handlers.
void ShowErrorAndLog(const QString& text, const QString& detail, const QString& logPath,
                     qint64 errorNumber);

// The input box: prompt, edit with the current text (all selected), OK and Cancel. A null mask
// shows the text, a maxLength of 0 is unlimited. OK copies the text back and returns true;
// otherwise the text stays. False without showing anything when no box can be shown.
bool InputText(const QString& prompt, QString& text, QChar mask = QChar(), int maxLength = 0);

// The window of InputText, laid out by fixed geometry: client width 300, prompt at (20, 20)
// at most 260 wide, the edit 10 below it, the 80x30 buttons 15 below the edit, 20 below them.
class InputBox : public QDialog {
    Q_OBJECT
public:
    InputBox(const QString& prompt, const QString& text, QChar mask, int maxLength,
             QWidget* parent = nullptr);
    QString text() const;

private:
    QLineEdit* m_edit = nullptr;
};
