#pragma once

#include <cstdint>
#include <functional>
#include <QList>
#include <QString>
#include <QStringList>

#include "client/core/editorbase.h"
#include "client/core/formregistry.h"
#include "client/core/sujumukuai.h"
#include "shared/contract.h"
#include "shared/tcols_vk.h"

class QComboBox;
class QDateEdit;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace zn::client {

// The editor of one basic-data record (product, partner, employee) in four modes. The base
// holds the whole behaviour: showing, reading the record, checking, the statements (from
// recordsql.h), saving with its sync command; TEditorBase adds the modes, "save and add
// another" and Enter. A kind builds its controls in its constructor, binding each to its
// column, and sets its tables, columns and texts in ChuShiZhi.
//
// Opened by the basic-data list (or the menu for a new record): set DanJuXianShiFangShi,
// IDValue (view, copy-add, modify), CmdFormHwnd, CurentLbbh and CurentLbPath (add, copy-add),
// fIsShowModal, call ChuShiZhi, exec(). The result reaches the lists as a sync command only.
class TFrmJiBenZiLiaoXinXiBase : public TEditorBase {
    Q_OBJECT
public:
    explicit TFrmJiBenZiLiaoXinXiBase(TDm1& dm, QWidget* parent = nullptr);
    ~TFrmJiBenZiLiaoXinXiBase() override;

    // The record shown; add and copy-add put the new id here when saving.
    QString IDValue;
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
    // Cancelling (the button, Esc, the close box) asks first when something was changed.
    void reject() override;

    // The kinds fill configuration only: these work from the bindings and the tables.
    bool FillCtrls() final;
    bool BeforeSaveCheck() final;
    bool SaveToDb() final;
    // One insert or update; empty (after telling the user) in a mode that saves nothing.
    void SetSaveSql(QStringList& Sql);
    // The re-read query of the saved record for the sync command.
    void SetCmdSql(QStringList& Sql);
    void SetSelfReadOnly() final;
    // Texts empty, the price 0, a choice its first item, dates their defaults. The category
    // stays, as a context of the work.
    void DelSelfText() final;

    // Controls every kind has.
    QLineEdit* EdtJianMa = nullptr;
    QLineEdit* EdtLbPath = nullptr;
    QToolButton* btnLb = nullptr;
    QLineEdit* edtLbbh = nullptr;
    QLineEdit* edtBz = nullptr;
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

    // ---- what a kind sets in ChuShiZhi, through SetKind
    struct Kind {
        const char* sName;
        const char* caption;
        const char* table;       // the record table, which the lists show as well
        const char* categories;  // its category table
        QxPosition rights;       // the first of its positions (QxBasicDataFrom)
        TLbzdSetProcedure columns;
        const char* readProc;
        const char* saveColumns;  // blank-separated, in the order of the statements
        const char* emptyName;
    };
    void SetKind(const Kind& kind);
    QString Caption;
    // "fun_spxq": the procedure that reads one record with its category path.
    QString ReadProc;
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

    bool FirstLoad() final;
    bool StartNewRecord() final;
    void CloseAfterSave() final { accept(); }
    QStringList EnteredValues() const final;

private:
    void AddRow(const QString& caption, QWidget* control);
    void Bind(const QString& column, QWidget* control, FieldKind kind);
    const Binding* Find(const QString& column) const;
    QString Literal(const Binding& b) const;
    void ShowSaveFailure(const QString& reStr);
    QString PriceText(const QString& typed) const;
    // What a new record shows in this field.
    void ResetField(const Binding& b);
    bool IsCategory(const Binding& b) const;

    QGridLayout* fFields = nullptr;
    QList<Binding> fBindings;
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
