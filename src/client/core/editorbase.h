#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <QList>
#include <QString>
#include <QStringList>

#include "client/core/basefrm.h"

class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zn::client {

// What every editor of one record shares, whatever the record: the mode it was opened in and
// its caption, "保存后不关闭继续添加新记录" with its saved setting, the follow-up after a save
// (clear and go on adding, or close), whether anything was changed since the record was shown,
// Enter moving on to the next field, and the sync command a save sends.
//
// The opener sets DanJuXianShiFangShi and CmdFormHwnd. A middle class (an editor of a family
// of records) builds the window around lblTitle and chkAfterSaveAdd, calls ApplyMode when it
// shows the record, and fills the hooks below; its kinds fill the middle class's own.
class TEditorBase : public TFrmBase {
    Q_OBJECT
public:
    enum Mode : std::uint8_t {
        ModeView = 1,
        ModeAdd = 2,
        ModeCopyAdd = 3,
        ModeModify = 4,
        ModeEdit = ModeModify,
    };

    ~TEditorBase() override;

    // ---- set by the opener
    std::uint8_t DanJuXianShiFangShi = 0;
    // The list that opened the editor: its own change comes back to it as such.
    std::uint32_t CmdFormHwnd = 0;

    QLabel* lblTitle = nullptr;
    QCheckBox* chkAfterSaveAdd = nullptr;  // "保存后不关闭继续添加新记录"

    // Add and copy-add: the save makes a new record.
    bool IsNew() const;
    // Whether anything was entered since the record was shown, saved or cleared for the next
    // one. Never in view mode, nor before the record is on the screen.
    bool IsModified() const;

    // ---- what the editor of a family fills in
    // Shows the record of the mode (view and modify); false when it cannot be read.
    virtual bool FillCtrls() = 0;
    // Whether what was entered may be saved; says why not.
    virtual bool BeforeSaveCheck() = 0;
    // The write of the record with its sync command; says how it ended.
    virtual bool SaveToDb() = 0;
    virtual void SetSelfReadOnly() = 0;
    // Empties the record's own fields for the next new record.
    virtual void DelSelfText() = 0;

protected:
    explicit TEditorBase(TDm1& dm, QWidget* parent = nullptr);

    // The saved "go on adding" option, then the mode: the caption caption + " @ 添加" / " @ 查看"
    // / " @ 修改" as the window title, the option and the buttons of HideInView hidden as the
    // mode wants, read-only in view mode. False (after saying so) for a mode it does not know.
    bool ApplyMode(const QString& caption);
    // A button of the editor's: it never takes Enter, which moves on (or saves from where
    // AddEnterButton says).
    QPushButton* NewButton(const QString& name, const QString& caption);
    // Buttons that save, hidden in view mode.
    void HideInView(QWidget* control);
    // Whether the family edits a copy of a record as a new one; otherwise copy-add is a mode
    // it does not know.
    bool AllowsCopyAdd = true;

    bool CheckAndSave() { return BeforeSaveCheck() && SaveToDb(); }
    // After a save: a new record with the option ticked clears the fields and goes on when
    // StartNewRecord says it may; otherwise CloseAfterSave.
    void FollowUp();
    virtual bool StartNewRecord() = 0;
    virtual void CloseAfterSave() { CloseForm(); }

    // The sync command of a save: added or changed, for the lists showing view.
    TCommandInfo SaveCommand(const QString& view) const;

    // What the user has entered, for telling whether it changed.
    virtual QStringList EnteredValues() const = 0;
    // Takes the entered values as the unchanged state.
    void MarkUnmodified();
    // True when nothing would be lost, or the user gives the changes up.
    bool ConfirmDiscard() const;

    // Enter moves to the next field, except in these: an empty picker edit opens its picker (a
    // filled one moves on), a control with a button of its own clicks it (nothing while the
    // button is hidden), and a control that handles Enter itself keeps it.
    void AddPickerEdit(QLineEdit* edit, std::function<void()> pick);
    void AddEnterButton(QWidget* control, QAbstractButton* button);
    void AddOwnEnter(QWidget* control);
    void keyPressEvent(QKeyEvent* event) override;

    // Saves the option; the family's own closing goes into OnEditorClosing.
    void OnClosing() final;
    virtual void OnEditorClosing() {}

private:
    // Handles Enter in the focused control; false when the dialog's own handling should run.
    bool MoveOn(QWidget* focus);

    std::optional<QStringList> fUnmodified;
    QList<QWidget*> fHiddenInView;
    struct PickerEdit {
        QLineEdit* edit;
        std::function<void()> pick;
    };
    QList<PickerEdit> fPickerEdits;
    QList<std::pair<QWidget*, QAbstractButton*>> fEnterButtons;
    QList<QWidget*> fOwnEnter;
};

}  // namespace zn::client
