#pragma once

#include <cstdint>
#include <functional>
#include <QList>
#include <QString>
#include <QStringList>

#include "client/core/basefrm.h"
#include "client/core/formregistry.h"
#include "client/core/sujumukuai.h"
#include "shared/tcols_vk.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace zn::client {

// The editor of one basic-data record (product, partner, employee) in four modes. The base
// holds the whole behaviour: showing, reading the record, checking, composing the statements,
// saving with its sync command, and "save and add another". A kind builds its controls in its
// constructor, binding each to its column, and sets its tables, statements and texts in
// ChuShiZhi.
//
// Opened by the basic-data list (or the menu for a new record): set DanJuXianShiFangShi,
// IDValue (view, copy-add, modify), CmdFormHwnd, CurentLbbh and CurentLbPath (add, copy-add),
// fIsShowModal, call ChuShiZhi, exec(). The result reaches the lists as a sync command only.
class TFrmJiBenZiLiaoXinXiBase : public TFrmBase {
    Q_OBJECT
public:
    enum : std::uint8_t { ModeView = 1, ModeAdd = 2, ModeCopyAdd = 3, ModeModify = 4 };

    explicit TFrmJiBenZiLiaoXinXiBase(TDm1& dm, QWidget* parent = nullptr);
    ~TFrmJiBenZiLiaoXinXiBase() override;

    std::uint8_t DanJuXianShiFangShi = 0;
    // The record shown; add and copy-add put the new id here when saving.
    QString IDValue;
    std::uint32_t CmdFormHwnd = 0;
    QString CurentLbbh;
    QString CurentLbPath;
    // Only for the re-read query of the sync command.
    TCols_vk Lbzd;
    TLbzdSetProcedure LbzdSetPro;
    QString ZlTb;
    QString ZlSt;
    std::uint8_t ZlTjQx = 0;
    std::uint8_t ZlXgQx = 0;
    // The category table the ">>" button offers.
    QString FlTb;

    // The category choice behind ">>": selected is the code to preselect; true with the chosen
    // path and code when the user confirmed. The choice dialog unless replaced.
    using TCategoryChooser =
        std::function<bool(const QString& selected, QString& path, QString& code)>;
    TCategoryChooser ChooseCategory;

    // What showing does: the hand-off values, the saved option, the mode, then the record.
    // False when the dialog must close (a wrong mode, a record that cannot be read).
    bool LoadOnShow();
    // What "保存" does; true when the record was saved.
    bool Save();
    // What ">>" does.
    void PickCategory();
    // Whether a field differs from what the record (or a new record) showed when it was loaded
    // or last saved. Never in view mode.
    bool IsModified() const;
    // Cancelling (the button, Esc, the close box) asks first when something was changed.
    void reject() override;

    virtual bool FillCtrls();
    virtual bool BeforeSaveCheck();
    // One insert or update; empty (after telling the user) in a mode that saves nothing.
    virtual void SetSaveSql(QStringList& Sql);
    // The re-read query of the saved record for the sync command.
    virtual void SetCmdSql(QStringList& Sql);
    virtual void SetSelfReadOnly();
    // Empties the record's own fields for the next new record: texts empty, the price 0, a
    // choice its first item, dates their defaults. The category stays, as a context of the work.
    virtual void DelSelfText();

    // A new record's id: the local time as yyyymmddhhnnsszzz.
    static QString NewId();

    // Controls every kind has.
    QLabel* lblTitle = nullptr;
    QLineEdit* EdtJianMa = nullptr;
    QLineEdit* EdtLbPath = nullptr;
    QToolButton* btnLb = nullptr;
    QLineEdit* edtLbbh = nullptr;
    QLineEdit* edtBz = nullptr;
    QCheckBox* chkAfterSaveAdd = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    // How a control holds its column's value.
    enum class FieldKind {
        Text,          // the edit's text, quoted
        Price,         // a decimal shown and saved with the unit-price decimals, unquoted
        Choice,        // a drop-down list's text, quoted; an unknown stored value shows the first
        Date,          // a date picker, saved as 'yyyy-m-d'
        OptionalDate,  // a date picker that may be empty: saved as null then
        Category,      // the hidden code edit: null when empty
    };
    struct Binding {
        QString column;
        QWidget* control = nullptr;
        FieldKind kind = FieldKind::Text;
    };

    // ---- what a kind sets in ChuShiZhi besides the public fields
    QString Caption;
    // "fun_spxq": the procedure that reads one record with its category path.
    QString ReadProc;
    // The insert up to its values: "insert into spzl(Id, ...) values (".
    QString InsertHead;
    // The columns after the id in the order of the insert and of the update.
    QStringList SaveColumns;
    QString EmptyNameText;
    // Whether a passed check moves the focus to the short-code edit.
    bool FocusJianMaAfterCheck = false;

    // ---- building the controls, in the order they appear; each binds its column
    QLineEdit* AddEdit(const QString& name, const QString& caption, int maxLength,
                       const QString& column);
    QLineEdit* AddPrice(const QString& name, const QString& caption, const QString& column);
    QComboBox* AddChoice(const QString& name, const QString& caption, const QStringList& items,
                         const QString& column);
    // A new record shows today, or no date at all when emptyByDefault.
    QDateEdit* AddDate(const QString& name, const QString& caption, const QString& column,
                       bool emptyByDefault = false);
    // The rows of the controls the base made.
    void AddJianMaRow();
    void AddCategoryRow();
    void AddBzRow();
    // The edit whose empty text refuses the save.
    QLineEdit* NameEdit = nullptr;

    bool FirstLoad() override;
    void OnClosing() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void AddRow(const QString& caption, QWidget* control);
    void Bind(const QString& column, QWidget* control, FieldKind kind);
    const Binding* Find(const QString& column) const;
    QString Literal(const Binding& b) const;
    bool SaveToDb();
    void ShowSaveFailure(const QString& reStr);
    QString PriceText(const QString& typed) const;
    // What a new record shows in this field.
    void ResetField(const Binding& b);
    bool IsCategory(const Binding& b) const;
    QStringList FieldValues() const;
    void KeepLoadedValues();

    QGridLayout* fFields = nullptr;
    QList<Binding> fBindings;
    // The fields as loaded or last saved; empty before the record is on the screen.
    QStringList fLoaded;
};

// The factory the form registry takes for an editor class.
template <class T>
QDialog* CreateXinXi(const FormRequest& r)
{
    TDm1* dm = r.dm != nullptr ? r.dm : Dm1();
    if (dm == nullptr)
        return nullptr;
    auto* form = new T(*dm, r.owner);
    if (r.displayMode != 0)
        form->DanJuXianShiFangShi = static_cast<std::uint8_t>(r.displayMode);
    form->CmdFormHwnd = r.cmdFormHandle;
    return form;
}

// Opens the editor registered under className as a basic-data list hands a record over: owned
// by owner, the hand-off values set, ChuShiZhi run, shown modally and freed afterwards. False
// when the class has no editor registered.
bool ShowXinXi(const QString& className, QWidget* owner, TDm1& dm, int mode, const QString& id,
               const QString& lbbh, const QString& lbPath, std::uint32_t cmdFormHandle);

}  // namespace zn::client
