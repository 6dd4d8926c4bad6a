#pragma once

#include <cstdint>
#include <optional>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "client/core/editorbase.h"
#include "shared/tcols_vk.h"

class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace zn::client {

// The editor of one document: the flow of showing, loading, checking, saving (one remote
// call with the serial and number placeholders), auditing and printing after the save; the
// modes, the follow-up (close, or clear and go on adding) and Enter are TEditorBase's.
// Everything about a kind's fields is the subclass's: it fills Body() and the hooks (those of
// TEditorBase, SetSaveSql, SetCmdSql, ChuShiUi and SaveOptions). Copy-add is no mode here.
class TFrmDanJuXinXiBase : public TEditorBase {
    Q_OBJECT
public:
    explicit TFrmDanJuXinXiBase(TDm1& dm, QWidget* parent = nullptr);
    ~TFrmDanJuXinXiBase() override;

    // ---- set by the opener, with DanJuXianShiFangShi (view unless set) and CmdFormHwnd
    QString fLSH;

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
    QPushButton* btnBaoCun = nullptr;      // "保存"
    QPushButton* btnBaoCunSh = nullptr;    // "保存/审核"
    QPushButton* btnBaoCunShDy = nullptr;  // "保存/审核/打印", "打印" in view mode
    QPushButton* btnQuXiao = nullptr;      // "取消"
    QRadioButton* RBtnBiaoQian = nullptr;  // "标签窗口"
    QRadioButton* RBtnDuiHua = nullptr;    // "对话窗口"

    // ---- what the kind fills in besides TEditorBase's hooks
    virtual QStringList SetSaveSql() = 0;
    virtual QStringList SetCmdSql() = 0;
    virtual bool ChuShiUi() = 0;

    // ---- the flow
    bool SaveToDb() override;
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

    void OnShown() final;
    bool FirstLoad() final;
    void OnEditorClosing() final;
    // The kind's own options, kept when the editor closes (before the line layout is saved).
    virtual void SaveOptions() {}
    void keyPressEvent(QKeyEvent* event) override;

    // The texts of the edits and the dates, then the kind's OtherEnteredValues.
    QStringList EnteredValues() const final;
    // What else the kind's user enters (its lines).
    virtual QStringList OtherEnteredValues() const { return {}; }
    // A new number for the next note.
    bool StartNewRecord() override { return DrawNewNumber(); }

private:
    void BuildUi();
    // The save stands; the audit after it failed (also for a missing right or no reply text).
    void ReportAuditFailure(const QString& error);
    bool DrawNewNumber();

    QVBoxLayout* fBody = nullptr;
    QHBoxLayout* fBottom = nullptr;
    bool fShown = false;
};

// Opens the document editor editorClass in mode for lsh from a list: a dialog owned by the list,
// or a page of the main window, as the editor was last left ("IsShowModal" in editorSection).
void OpenDanJuXinXi(TFrmBase& list, const QString& editorClass, const QString& editorSection,
                    std::uint8_t mode, const QString& lsh);

}  // namespace zn::client
