/*
 * The base of the single-record editors holds what all of them share. ApplyMode sets the title,
 * visibility and read-only state from DanJuXianShiFangShi. MarkUnmodified keeps a snapshot of
 * EnteredValues, which IsModified compares against. FollowUp either clears the fields for another
 * new record or closes. keyPressEvent turns Enter into moving on, using the pickers, buttons and
 * own-Enter controls registered by subclasses. The "go on adding" checkbox is stored as a setting
 * under its own object name: it is read in ApplyMode and written in OnClosing.
 */
#include "client/core/editorbase.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "shared/widgets/my_dlgbox.h"

namespace zn::client {

namespace {

const QString kAfterSaveAddKey = QStringLiteral("chkAfterSaveAdd");

bool Within(const QWidget* control, const QWidget* focus)
{
    // True for the control itself and for any widget inside it, such as the line edit of an
    // editable combo box.
    return control == focus || control->isAncestorOf(focus);
}

}  // namespace

TEditorBase::TEditorBase(TDm1& dm, QWidget* parent) : TFrmBase(dm, parent)
{
    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont = lblTitle->font();
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    lblTitle->setAlignment(Qt::AlignCenter);
    chkAfterSaveAdd = new QCheckBox(QStringLiteral("保存后不关闭继续添加新记录"), this);
    // The object name doubles as the setting key used by ApplyMode and OnClosing.
    chkAfterSaveAdd->setObjectName(kAfterSaveAddKey);
}

TEditorBase::~TEditorBase() = default;

bool TEditorBase::IsNew() const
{
    return DanJuXianShiFangShi == ModeAdd || DanJuXianShiFangShi == ModeCopyAdd;
}

QPushButton* TEditorBase::NewButton(const QString& name, const QString& caption)
{
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

// ---- mode

void TEditorBase::HideInView(QWidget* control)
{
    fHiddenInView.append(control);
}

bool TEditorBase::ApplyMode(const QString& caption)
{
    // Read on every ApplyMode; it is ticked when nothing has been saved yet.
    chkAfterSaveAdd->setChecked(ReadSetting(kAfterSaveAddKey, true));
    // Copy-add in a family with AllowsCopyAdd false reaches the last branch and is reported as an
    // unknown mode.
    const bool copyAdd = DanJuXianShiFangShi == ModeCopyAdd && AllowsCopyAdd;
    if (DanJuXianShiFangShi == ModeAdd || copyAdd) {
        setWindowTitle(caption + QStringLiteral(" @ 添加"));
    } else if (DanJuXianShiFangShi == ModeView) {
        setWindowTitle(caption + QStringLiteral(" @ 查看"));
        for (QWidget* w : std::as_const(fHiddenInView))
            w->hide();
        chkAfterSaveAdd->hide();
        // Called after the save buttons are hidden.
        SetSelfReadOnly();
    } else if (DanJuXianShiFangShi == ModeModify) {
        setWindowTitle(caption + QStringLiteral(" @ 修改"));
        chkAfterSaveAdd->hide();
    } else {
        ShowInfo(QStringLiteral("载入参数选项错误！"));
        return false;
    }
    return true;
}

void TEditorBase::OnClosing()
{
    WriteSetting(kAfterSaveAddKey, chkAfterSaveAdd->isChecked());
    OnEditorClosing();
}

// ---- saving

void TEditorBase::FollowUp()
{
    // If StartNewRecord refuses, the editor closes just as when the option is off.
    if (IsNew() && chkAfterSaveAdd->isChecked()) {
        DelSelfText();
        if (StartNewRecord()) {
            // The cleared form becomes the new baseline, so it does not count as modified.
            MarkUnmodified();
            return;
        }
    }
    CloseAfterSave();
}

TCommandInfo TEditorBase::SaveCommand(const QString& view) const
{
    TCommandInfo cmd;
    // Add and copy-add both send the added command, and modify sends changed. In view mode nothing
    // is saved.
    cmd.MessageID = DanJuXianShiFangShi == ModeModify ? CmdRecordChanged : CmdRecordAdded;
    cmd.Par1 = WireValue(view);
    cmd.CtrlFormHandle = CmdFormHwnd;
    return cmd;
}

// ---- changes

void TEditorBase::MarkUnmodified()
{
    fUnmodified = EnteredValues();
}

bool TEditorBase::IsModified() const
{
    // fUnmodified stays empty until the first MarkUnmodified, so IsModified is false before the
    // record is shown.
    return DanJuXianShiFangShi != ModeView && fUnmodified && EnteredValues() != *fUnmodified;
}

bool TEditorBase::ConfirmDiscard() const
{
    // The question is asked only when there are changes. Any answer other than yes keeps them.
    return !IsModified() || AskYesNo(QStringLiteral("数据已修改，是否放弃修改？")) == kIdYes;
}

// ---- Enter

void TEditorBase::AddPickerEdit(QLineEdit* edit, std::function<void()> pick)
{
    fPickerEdits.append({edit, std::move(pick)});
}

void TEditorBase::AddEnterButton(QWidget* control, QAbstractButton* button)
{
    fEnterButtons.append({control, button});
}

void TEditorBase::AddOwnEnter(QWidget* control)
{
    fOwnEnter.append(control);
}

bool TEditorBase::MoveOn(QWidget* focus)
{
    // Own-Enter controls are checked first, then empty picker edits, then button controls, and
    // last comes moving to the next child.
    for (const QWidget* own : std::as_const(fOwnEnter)) {
        if (Within(own, focus))
            return false;
    }
    for (const PickerEdit& p : std::as_const(fPickerEdits)) {
        // A filled picker edit falls through to the button and next-field rules.
        if (p.edit == focus && p.edit->text().isEmpty()) {
            p.pick();
            return true;
        }
    }
    for (const auto& [control, button] : std::as_const(fEnterButtons)) {
        if (control == focus) {
            // A hidden button still takes Enter, so Enter does nothing rather than moving on.
            if (!button->isHidden())
                button->click();
            return true;
        }
    }
    focusNextChild();
    return true;
}

void TEditorBase::keyPressEvent(QKeyEvent* event)
{
    // Controls leave Enter to their window; with a modifier it is no moving on.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Only the keypad modifier is allowed, so numpad Enter counts. Shift+Enter or Ctrl+Enter goes
    // to TFrmBase.
    if (enter && !(event->modifiers() & ~Qt::KeypadModifier) && MoveOn(focusWidget())) {
        event->accept();
        return;
    }
    TFrmBase::keyPressEvent(event);
}

}  // namespace zn::client
