#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "client/core/basefrm.h"
#include "shared/tcols_vk.h"

class QCheckBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace zn::client {

// The editor of one document: the flow of showing, loading, checking, saving (one remote
// call with the serial and number placeholders), auditing and printing after the save, and the
// follow-up (close, or clear and go on adding). Everything about a kind's fields is the
// subclass's: it fills Body() and the seven hooks.
class TFrmDanJuXinXiBase : public TFrmBase {
    Q_OBJECT
public:
    enum Mode : std::uint8_t { ModeView = 1, ModeAdd = 2, ModeEdit = 4 };

    explicit TFrmDanJuXinXiBase(TDm1& dm, QWidget* parent = nullptr);
    ~TFrmDanJuXinXiBase() override;

    // ---- set by the opener
    std::uint8_t DanJuXianShiFangShi = ModeView;
    QString fLSH;
    std::uint32_t CmdFormHwnd = 0;

    // ---- set by the subclass
    QLineEdit* fDjBhEdt = nullptr;
    TLbzdSetProcedure ZbzdSetPro, CbzdSetPro;
    TCols_vk Zbzd, Cbzd;
    QString zTbName, zStName, cTbName, cStName;
    QString QuanXianQianZui;
    QString DanJuMuBanName;
    std::uint8_t DjShQx = 0, DjDyQx = 0, DjTjQx = 0, DjXgQx = 0;
    QString DanJuDaYinClass;

    // ---- components of the base
    QLabel* lblTitle = nullptr;
    QPushButton* btnBaoCun = nullptr;      // "保存"
    QPushButton* btnBaoCunSh = nullptr;    // "保存/审核"
    QPushButton* btnBaoCunShDy = nullptr;  // "保存/审核/打印", "打印" in view mode
    QPushButton* btnQuXiao = nullptr;      // "取消"
    QCheckBox* chkAfterSaveAdd = nullptr;  // "保存后不关闭继续添加新记录"
    QRadioButton* RBtnBiaoQian = nullptr;  // "标签窗口"
    QRadioButton* RBtnDuiHua = nullptr;    // "对话窗口"

    // ---- what the kind fills in
    virtual bool FillCtrls() = 0;
    virtual bool BeforeSaveCheck() = 0;
    virtual QStringList SetSaveSql() = 0;
    virtual QStringList SetCmdSql() = 0;
    virtual bool ChuShiUi() = 0;
    virtual void SetSelfReadOnly() = 0;
    virtual void DelSelfText() = 0;

    // ---- the flow
    bool SaveToDb();
    // Audits the document just saved; false with the server's text in ErStr.
    bool DanJuSenHe(QString& ErStr);
    // True once the document was printed or shown in the print preview.
    bool DanJuDaYin(QString& ErrStr);

    // The buttons.
    void BaoCun();
    void BaoCunSenHe();
    void BaoCunSenHeDaYin();
    // "取消" (and Esc): with changes not saved, asks "数据已修改，是否放弃修改？" first.
    void QuXiao();
    // Whether anything was typed since the document was loaded, numbered or cleared.
    bool IsModified() const;

    // The header's read statement for the document lsh, which the server runs after a change
    // and sends in the sync command.
    QStringList OpenSqlFor(const QString& lsh) const;

    // The save error as the user reads it.
    static QString SaveErrorText(const QString& reply);

protected:
    // Where the subclass puts the header and the lines, and its part of the bottom bar.
    QVBoxLayout* Body() const { return fBody; }
    QHBoxLayout* BottomBar() const { return fBottom; }
    // The header's row version as loaded (edit mode), which the save carries so that a note
    // written meanwhile by someone else is not overwritten; none when unknown.
    std::optional<qint64> fLoadedVersion;

    void OnShown() override;
    bool FirstLoad() override;
    void OnClosing() override;
    void keyPressEvent(QKeyEvent* event) override;

    // What the user has entered, for telling whether it changed: the base takes the texts of
    // the edits and the dates; a kind with more (lines) adds them.
    virtual QStringList EnteredValues() const;
    // Takes the entered values as the unchanged state.
    void MarkUnmodified();

    // Enter moves to the next control, except in these: an empty picker edit opens its
    // picker (a filled one moves on), and a control that handles Enter itself keeps it.
    void AddPickerEdit(QLineEdit* edit, std::function<void()> pick);
    void AddOwnEnter(QWidget* control);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildUi();
    // After a successful save: clear and draw a new number, or close.
    void FollowUp();
    // The save stands; the audit after it failed (also for a missing right or no reply text).
    void ReportAuditFailure(const QString& error);
    bool DrawNewNumber();
    TCommandInfo SaveCommand() const;

    QVBoxLayout* fBody = nullptr;
    QHBoxLayout* fBottom = nullptr;
    bool fShown = false;
    QStringList fUnmodified;
    struct PickerEdit {
        QLineEdit* edit;
        std::function<void()> pick;
    };
    QList<PickerEdit> fPickerEdits;
    QList<QWidget*> fOwnEnter;
};

// Opens the document editor editorClass in mode for lsh from a list: a dialog owned by the list,
// or a page of the main window, as the editor was last left ("IsShowModal" in editorSection).
void OpenDanJuXinXi(TFrmBase& list, const QString& editorClass, const QString& editorSection,
                    std::uint8_t mode, const QString& lsh);

}  // namespace zn::client
