/*
 * Implements the shared editor for one basic-data record. The constructor builds the common
 * controls and layout. A kind adds its rows with AddEdit, AddPrice, AddChoice and AddDate, and
 * each of these records a Binding of column, control and FieldKind. LoadOnShow puts the
 * handed-over category in place and applies the mode; outside add, FillCtrls reads one row through
 * ReadProc and writes each bound column into its control. Saving turns the bindings into SQL
 * literals in SaveColumns order, builds one insert or update plus a re-read query, and runs both
 * through the data module under the add or the modify right.
 */
#include "client/basicdata/frmjibenziliaoxinxibase.h"

#include <exception>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "client/basicdata/frmfenleixuanze.h"
#include "client/basicdata/recordsql.h"
#include "client/basicdata/ttreeviewzenqiang.h"
#include "client/core/clientcontext.h"
#include "client/core/sujumukuai.h"
#include "platform/dataset/decimal.h"
#include "platform/dataset/memdataset.h"
#include "shared/contract.h"
#include "shared/gonyoumukuai.h"
#include "shared/sqltext.h"
#include "shared/widgets/formhelpers.h"
#include "shared/widgets/my_dlgbox.h"

namespace zn::client {

namespace {

// The lowest date of a picker that may be empty; it stands for no date and shows nothing.
const QDate kNoDate(1900, 1, 1);

// A date picker that may hold no date: its lowest date stands for none and shows empty. Delete
// or Backspace over the whole text empties it; its calendar opens on today's month rather than
// on that stand-in day.
class OptionalDateEdit : public QDateEdit {
public:
    OptionalDateEdit()
    {
        // Qt shows the special value text whenever the date equals the minimum, so setting the
        // minimum to kNoDate and the date to kNoDate makes a fresh picker look empty.
        setMinimumDate(kNoDate);
        setSpecialValueText(QStringLiteral(" "));
        setDate(kNoDate);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // The base call runs first, so the page turn below happens after the base's own handling
        // of the press; the null check skips the turn when no calendar widget is returned.
        QDateEdit::mousePressEvent(event);
        if (date() == minimumDate() && calendarWidget() != nullptr) {
            const QDate today = QDate::currentDate();
            calendarWidget()->setCurrentPage(today.year(), today.month());
        }
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        // Erasing is taken over only when the whole text is selected; deleting part of the text
        // still edits the date sections as usual.
        const bool erase = event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace;
        if (erase && !isReadOnly() && lineEdit()->selectedText() == lineEdit()->text()) {
            setDate(minimumDate());
            // Accepting and returning keeps the base from also handling the key.
            event->accept();
            return;
        }
        QDateEdit::keyPressEvent(event);
    }
};

// A value that already holds a Decimal is used as it is; any other value goes through its text,
// and text that does not parse gives a default-constructed Decimal.
zn::data::Decimal DecimalOf(const QVariant& v)
{
    if (v.metaType() == QMetaType::fromType<zn::data::Decimal>())
        return v.value<zn::data::Decimal>();
    return zn::sql::ParseNumber(v.toString()).value_or(zn::data::Decimal());
}

QLineEdit* Edit(const QString& name, int maxLength)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    // A maxLength of zero or less keeps Qt's default limit, as for the path, code and price edits.
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    return edit;
}

// The category picker of every editor: the choice dialog on the kind's category table.
bool ChooseWithDialog(QWidget* owner, TDm1& dm, const QString& flTb, const QString& selected,
                      QString& path, QString& code)
{
    // The dialog runs modally on the stack, and the choice is read from HadSelected, not from
    // exec()'s result.
    TfrmFenLeiXuanZe dialog(dm, owner);
    dialog.FlTb = flTb;
    dialog.SelectedFenLei = selected;
    dialog.exec();
    if (!dialog.HadSelected)
        return false;
    // The tree's current item when the dialog closes supplies both the path and the code.
    const QTreeWidgetItem* node = dialog.tv1->currentItem();
    path = TTreeViewZenQiang::GetNodePath(node);
    code = TTreeViewZenQiang::NodeCode(node);
    return true;
}

}  // namespace

TFrmJiBenZiLiaoXinXiBase::TFrmJiBenZiLiaoXinXiBase(TDm1& dm, QWidget* parent)
    : TEditorBase(dm, parent)
{
    // The fixed-size hint, together with SetFixedSize below, keeps the window at its layout's
    // size.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    QFont titleFont = lblTitle->font();
    titleFont.setPointSize(titleFont.pointSize() + 6);
    lblTitle->setFont(titleFont);

    EdtJianMa = Edit(QStringLiteral("EdtJianMa"), 50);
    EdtLbPath = Edit(QStringLiteral("EdtLbPath"), 0);
    // The path is read-only, so it changes only through the chooser, together with the hidden code
    // edit that holds the category code saved as lbbh.
    EdtLbPath->setReadOnly(true);
    btnLb = new QToolButton;
    btnLb->setObjectName(QStringLiteral("btnLb"));
    btnLb->setText(QStringLiteral(">>"));
    edtLbbh = Edit(QStringLiteral("edtLbbh"), 0);
    edtLbbh->setVisible(false);
    edtBz = Edit(QStringLiteral("edtBz"), 50);
    btnSave = NewButton(QStringLiteral("btnSave"), QStringLiteral("保存"));
    btnCancel = NewButton(QStringLiteral("btnCancel"), QStringLiteral("取消"));
    for (QPushButton* b : {btnSave, btnCancel})
        b->setMinimumSize(80, 28);
    HideInView(btnSave);
    // Enter in the remark saves; elsewhere it moves on.
    AddEnterButton(edtBz, btnSave);

    // These bindings come before any kind's own, so FillCtrls, DelSelfText and EnteredValues visit
    // them first. A bound column is saved only if the kind lists it in SaveColumns.
    Bind(QStringLiteral("jm"), EdtJianMa, FieldKind::Text);
    Bind(QStringLiteral("lbpath"), EdtLbPath, FieldKind::Text);
    Bind(QStringLiteral("lbbh"), edtLbbh, FieldKind::Category);
    Bind(QStringLiteral("bz"), edtBz, FieldKind::Text);

    // The grid starts empty; kinds add their rows in their constructors, and rows show in call
    // order.
    fFields = new QGridLayout;
    fFields->setHorizontalSpacing(10);
    fFields->setColumnMinimumWidth(1, 260);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chkAfterSaveAdd);
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(20, 12, 20, 12);
    main->setSpacing(12);
    main->addWidget(lblTitle);
    main->addLayout(fFields);
    // The hidden code edit is added to the layout so that it is parented to the dialog while it
    // stays unseen.
    main->addWidget(edtLbbh);
    main->addLayout(buttons);
    main->setSizeConstraint(QLayout::SetFixedSize);

    // FlTb is read when the chooser runs, not when this lambda is made, so the table that SetKind
    // sets later is the one used.
    ChooseCategory = [this](const QString& selected, QString& path, QString& code) {
        return ChooseWithDialog(this, Dm(), FlTb, selected, path, code);
    };
    connect(btnLb, &QToolButton::clicked, this, &TFrmJiBenZiLiaoXinXiBase::PickCategory);
    connect(btnSave, &QPushButton::clicked, this, &TFrmJiBenZiLiaoXinXiBase::Save);
    // Cancel goes through the overridden reject, which can keep the dialog open.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmJiBenZiLiaoXinXiBase::~TFrmJiBenZiLiaoXinXiBase() = default;

// ---- building

void TFrmJiBenZiLiaoXinXiBase::AddRow(const QString& caption, QWidget* control)
{
    // Each row is added after the current rows: the label, right-aligned, in column 0 and the
    // control in column 1.
    const int row = fFields->rowCount();
    auto* label = new QLabel(caption);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    fFields->addWidget(label, row, 0);
    fFields->addWidget(control, row, 1);
}

void TFrmJiBenZiLiaoXinXiBase::Bind(const QString& column, QWidget* control, FieldKind kind)
{
    // Duplicates are not checked. Find returns the first match, so a column bound twice is saved
    // from its first binding, while FillCtrls fills both.
    fBindings.append({column, control, kind});
}

const TFrmJiBenZiLiaoXinXiBase::Binding* TFrmJiBenZiLiaoXinXiBase::Find(const QString& column) const
{
    // Matching ignores case, so a saved column "DJ" finds the binding "dj"; with no match the
    // result is null and the column is saved as null.
    for (const Binding& b : fBindings) {
        if (b.column.compare(column, Qt::CaseInsensitive) == 0)
            return &b;
    }
    return nullptr;
}

QLineEdit* TFrmJiBenZiLiaoXinXiBase::AddEdit(const QString& name, const QString& caption,
                                             int maxLength, const QString& column)
{
    QLineEdit* edit = Edit(name, maxLength);
    AddRow(caption, edit);
    Bind(column, edit, FieldKind::Text);
    return edit;
}

QLineEdit* TFrmJiBenZiLiaoXinXiBase::AddPrice(const QString& name, const QString& caption,
                                              const QString& column)
{
    QLineEdit* edit = Edit(name, 0);
    edit->setAlignment(Qt::AlignRight);
    AddRow(caption, edit);
    Bind(column, edit, FieldKind::Price);
    // When editing finishes, the typed text is reformatted to the unit-price decimals; text that
    // does not parse becomes the formatted default value.
    connect(edit, &QLineEdit::editingFinished, this,
            [this, edit] { edit->setText(PriceText(edit->text())); });
    return edit;
}

QComboBox* TFrmJiBenZiLiaoXinXiBase::AddChoice(const QString& name, const QString& caption,
                                               const QStringList& items, const QString& column)
{
    auto* combo = new QComboBox;
    combo->setObjectName(name);
    // The first item is what a new record shows and what an unknown stored value falls back to.
    combo->addItems(items);
    AddRow(caption, combo);
    Bind(column, combo, FieldKind::Choice);
    return combo;
}

QDateEdit* TFrmJiBenZiLiaoXinXiBase::AddDate(const QString& name, const QString& caption,
                                             const QString& column, bool emptyByDefault)
{
    // Each bound kind matches its control's class, and the static_casts in FillCtrls, Literal and
    // ResetField rely on that: OptionalDate always goes with an OptionalDateEdit that starts
    // empty.
    QDateEdit* date = emptyByDefault ? new OptionalDateEdit : new QDateEdit(QDate::currentDate());
    date->setObjectName(name);
    date->setCalendarPopup(true);
    date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    AddRow(caption, date);
    Bind(column, date, emptyByDefault ? FieldKind::OptionalDate : FieldKind::Date);
    return date;
}

void TFrmJiBenZiLiaoXinXiBase::AddJianMaRow()
{
    AddRow(QStringLiteral("简码"), EdtJianMa);
}

void TFrmJiBenZiLiaoXinXiBase::AddCategoryRow()
{
    // The path edit and the ">>" button share one row inside a box without margins.
    auto* box = new QWidget;
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(2);
    line->addWidget(EdtLbPath);
    line->addWidget(btnLb);
    AddRow(QStringLiteral("类别"), box);
}

void TFrmJiBenZiLiaoXinXiBase::AddBzRow()
{
    AddRow(QStringLiteral("备注"), edtBz);
}

void TFrmJiBenZiLiaoXinXiBase::SetKind(const Kind& kind)
{
    sName = QString::fromUtf8(kind.sName);
    Caption = QString::fromUtf8(kind.caption);
    setWindowTitle(Caption);
    // The save statements use ZlTb, while the re-read query and the sync command use ZlSt; both
    // name the kind's record table.
    ZlTb = ZlSt = QString::fromUtf8(kind.table);
    FlTb = QString::fromUtf8(kind.categories);
    const QxBasicData qx = QxBasicDataFrom(kind.rights);
    ZlTjQx = qx.ZlTjQx;
    ZlXgQx = qx.ZlXgQx;
    LbzdSetPro = kind.columns;
    ReadProc = QString::fromUtf8(kind.readProc);
    // The list is split at each single blank, and the pieces keep the order the insert and update
    // statements expect.
    SaveColumns = QString::fromUtf8(kind.saveColumns).split(u' ');
    EmptyNameText = QString::fromUtf8(kind.emptyName);
}

// ---- showing

QString TFrmJiBenZiLiaoXinXiBase::PriceText(const QString& typed) const
{
    // The decimals setting is read on every call, so a changed setting affects the next format;
    // empty or unparsable text formats the default Decimal.
    return FormatDecimals(XtszInfo().DanJiaXiaoSu,
                          zn::sql::ParseNumber(typed).value_or(zn::data::Decimal()));
}

bool TFrmJiBenZiLiaoXinXiBase::LoadOnShow()
{
    // The handed-over category goes in first so add shows it; in the other modes FillCtrls then
    // overwrites it from the record.
    EdtLbPath->setText(CurentLbPath);
    edtLbbh->setText(CurentLbbh);
    for (const Binding& b : std::as_const(fBindings)) {
        if (b.kind == FieldKind::Price)
            static_cast<QLineEdit*>(b.control)->setText(PriceText(QString()));
    }
    // Lbzd is filled here because SetCmdSql needs it for the re-read query when saving.
    if (LbzdSetPro)
        LbzdSetPro(Lbzd);
    // ApplyMode may refuse the mode, and then the dialog closes. Only after it runs is the window
    // title copied into the big title label.
    if (!ApplyMode(Caption))
        return false;
    // Every mode but add reads the stored record, including copy-add, which starts from an
    // existing record.
    if (DanJuXianShiFangShi != ModeAdd && !FillCtrls())
        return false;
    lblTitle->setText(windowTitle());
    EdtJianMa->setFocus();
    // This runs last, so filling the controls does not count as a change when cancelling asks
    // about discarding.
    MarkUnmodified();
    return true;
}

bool TFrmJiBenZiLiaoXinXiBase::FirstLoad()
{
    return LoadOnShow();
}

bool TFrmJiBenZiLiaoXinXiBase::FillCtrls()
{
    QList<zn::data::MemDataSet> result;
    {
        const BusyScope busy = Busy();
        if (!Dm().dmQuery({RecordReadSql(ReadProc, IDValue)}, result, busy.TiShi(), QxNone))
            return false;
    }
    const zn::data::MemDataSet& ds = result.first();
    // Zero rows, or more than one, are both treated as a missing record.
    if (ds.rowCount() != 1) {
        ShowInfo(QStringLiteral("此记录在数据库中不存在！"));
        return false;
    }
    try {
        for (const Binding& b : std::as_const(fBindings)) {
            const int col = ds.fieldIndex(b.column);
            // A column the procedure does not return leaves its control as it was.
            if (col < 0)
                continue;
            const QVariant v = ds.value(0, col);
            switch (b.kind) {
                case FieldKind::Text:
                case FieldKind::Category:
                    static_cast<QLineEdit*>(b.control)->setText(v.toString());
                    break;
                case FieldKind::Price:
                    static_cast<QLineEdit*>(b.control)->setText(
                        FormatDecimals(XtszInfo().DanJiaXiaoSu, DecimalOf(v)));
                    break;
                case FieldKind::Choice: {
                    auto* combo = static_cast<QComboBox*>(b.control);
                    // findText gives -1 for an unknown value, and qMax turns that into the first
                    // item.
                    combo->setCurrentIndex(qMax(0, combo->findText(v.toString())));
                    break;
                }
                case FieldKind::Date:
                    // A record without the date keeps the picker's day: this picker holds no
                    // empty date.
                    if (v.toDate().isValid())
                        static_cast<QDateEdit*>(b.control)->setDate(v.toDate());
                    break;
                case FieldKind::OptionalDate:
                    // A null or invalid stored date becomes kNoDate, which shows empty.
                    static_cast<QDateEdit*>(b.control)->setDate(v.toDate().isValid() ? v.toDate()
                                                                                     : kNoDate);
                    break;
            }
        }
    } catch (const std::exception& e) {
        ShowErrorAndLog(QStringLiteral("数据读取错误!"), QString::fromLocal8Bit(e.what()),
                        AppInfo().LogFile, 201010080849);
        return false;
    }
    return true;
}

// ---- saving

bool TFrmJiBenZiLiaoXinXiBase::BeforeSaveCheck()
{
    // Trimming comes first, so a name of only blanks counts as empty. With no NameEdit, no name is
    // required.
    TrimFormTexts(this);
    if (NameEdit != nullptr && NameEdit->text().isEmpty()) {
        ShowInfo(EmptyNameText);
        NameEdit->setFocus();
        return false;
    }
    if (FocusJianMaAfterCheck)
        EdtJianMa->setFocus();
    return true;
}

QString TFrmJiBenZiLiaoXinXiBase::Literal(const Binding& b) const
{
    // Prices stay unquoted as formatted numbers. An empty category code and an empty optional date
    // become null. Dates are quoted with month and day without leading zeros.
    switch (b.kind) {
        case FieldKind::Text:
            return zn::sql::Quoted(static_cast<const QLineEdit*>(b.control)->text());
        case FieldKind::Category: {
            const QString code = static_cast<const QLineEdit*>(b.control)->text();
            return code.isEmpty() ? QStringLiteral("null") : zn::sql::Quoted(code);
        }
        case FieldKind::Price:
            return PriceText(static_cast<const QLineEdit*>(b.control)->text());
        case FieldKind::Choice:
            return zn::sql::Quoted(static_cast<const QComboBox*>(b.control)->currentText());
        case FieldKind::Date:
        case FieldKind::OptionalDate: {
            const QDate date = static_cast<const QDateEdit*>(b.control)->date();
            if (b.kind == FieldKind::OptionalDate && date == kNoDate)
                return QStringLiteral("null");
            return zn::sql::Quoted(date.toString(QStringLiteral("yyyy-M-d")));
        }
    }
    // This is reached only for a kind value outside the listed ones.
    return QStringLiteral("null");
}

void TFrmJiBenZiLiaoXinXiBase::SetSaveSql(QStringList& Sql)
{
    // The list is cleared first because SaveToDb reads an empty list as "nothing to save".
    Sql.clear();
    const bool isNew = IsNew();
    // Only add-type modes (IsNew) and modify build a statement; any other mode tells the user and
    // leaves the list empty.
    if (!isNew && DanJuXianShiFangShi != ModeModify) {
        ShowInfo(QStringLiteral("传入参数错误，无法获得sql！"));
        return;
    }
    QList<RecordValue> values;
    for (const QString& column : std::as_const(SaveColumns)) {
        const Binding* b = Find(column);
        // Every saved column gets a value: one without a binding is written as null.
        values.append({column, b != nullptr ? Literal(*b) : QStringLiteral("null")});
    }
    if (isNew) {
        // The new id lands in IDValue here, and the re-read query built next depends on it, so
        // SetSaveSql must run before SetCmdSql.
        IDValue = NewRecordId();
        Sql << RecordInsertSql(ZlTb, IDValue, values);
    } else {
        Sql << RecordUpdateSql(ZlTb, IDValue, values);
    }
}

void TFrmJiBenZiLiaoXinXiBase::SetCmdSql(QStringList& Sql)
{
    Sql = QStringList{RecordRereadSql(Lbzd, ZlSt, IDValue)};
}

bool TFrmJiBenZiLiaoXinXiBase::SaveToDb()
{
    const BusyScope busy = Busy();
    QStringList exeSql;
    SetSaveSql(exeSql);
    if (exeSql.isEmpty())
        return false;
    QStringList openSql;
    SetCmdSql(openSql);
    // Modify is checked against ZlXgQx; add and copy-add are checked against ZlTjQx.
    const bool modify = DanJuXianShiFangShi == ModeModify;
    QString reStr;
    if (Dm().dmExcSql(exeSql, openSql, reStr, busy.TiShi(), SaveCommand(ZlSt),
                      modify ? ZlXgQx : ZlTjQx))
        return true;
    ShowSaveFailure(reStr);
    return false;
}

void TFrmJiBenZiLiaoXinXiBase::ShowSaveFailure(const QString& reStr)
{
    // The failure is recognised from substrings of the database's error text. A foreign-key error
    // is reported as a missing category, a primary or unique key error as a duplicate, and
    // anything else gets the raw text appended.
    if (reStr.contains(QStringLiteral("FOREIGN KEY"), Qt::CaseInsensitive))
        ShowInfo(QStringLiteral("所属分类不存在！"));
    else if (reStr.contains(QStringLiteral("PRIMARY or UNIQUE KEY"), Qt::CaseInsensitive))
        ShowInfo(QStringLiteral("数据库中已存在相同记录！"));
    else
        ShowInfo(QStringLiteral("保存到数据库失败！a") + reStr);
}

bool TFrmJiBenZiLiaoXinXiBase::Save()
{
    // The check and save run through the base's CheckAndSave; after a success, FollowUp continues
    // from the base.
    if (!CheckAndSave())
        return false;
    ShowMessage(QStringLiteral("保存成功！"));
    FollowUp();
    return true;
}

bool TFrmJiBenZiLiaoXinXiBase::StartNewRecord()
{
    EdtJianMa->setFocus();
    return true;
}

void TFrmJiBenZiLiaoXinXiBase::SetSelfReadOnly()
{
    SetFormReadOnly(this);
}

bool TFrmJiBenZiLiaoXinXiBase::IsCategory(const Binding& b) const
{
    // Category fields are recognised by their control, not their kind, so the path edit bound as
    // Text counts too.
    return b.control == EdtLbPath || b.control == edtLbbh;
}

void TFrmJiBenZiLiaoXinXiBase::ResetField(const Binding& b)
{
    switch (b.kind) {
        case FieldKind::Text:
        case FieldKind::Category:
            static_cast<QLineEdit*>(b.control)->clear();
            break;
        case FieldKind::Price:
            static_cast<QLineEdit*>(b.control)->setText(PriceText(QString()));
            break;
        case FieldKind::Choice:
            static_cast<QComboBox*>(b.control)->setCurrentIndex(0);
            break;
        case FieldKind::Date:
            // A plain date goes back to today, and an optional one goes back to empty.
            static_cast<QDateEdit*>(b.control)->setDate(QDate::currentDate());
            break;
        case FieldKind::OptionalDate:
            static_cast<QDateEdit*>(b.control)->setDate(kNoDate);
            break;
    }
}

void TFrmJiBenZiLiaoXinXiBase::DelSelfText()
{
    for (const Binding& b : std::as_const(fBindings)) {
        // Skipping the category fields keeps the category for the next record entered.
        if (!IsCategory(b))
            ResetField(b);
    }
}

QStringList TFrmJiBenZiLiaoXinXiBase::EnteredValues() const
{
    QStringList values;
    // One string per binding, in binding order, with dates in ISO form; a control of any other
    // class adds nothing.
    for (const Binding& b : fBindings) {
        if (auto* edit = qobject_cast<const QLineEdit*>(b.control))
            values << edit->text();
        else if (auto* combo = qobject_cast<const QComboBox*>(b.control))
            values << combo->currentText();
        else if (auto* date = qobject_cast<const QDateEdit*>(b.control))
            values << date->date().toString(Qt::ISODate);
    }
    return values;
}

void TFrmJiBenZiLiaoXinXiBase::reject()
{
    // If the user declines to discard, the dialog stays open.
    if (ConfirmDiscard())
        TEditorBase::reject();
}

void TFrmJiBenZiLiaoXinXiBase::PickCategory()
{
    QString path;
    QString code;
    // Without a chooser, or when the user cancels, both the path and the code stay as they were;
    // on confirm they change together.
    if (!ChooseCategory || !ChooseCategory(edtLbbh->text(), path, code))
        return;
    EdtLbPath->setText(path);
    edtLbbh->setText(code);
}

bool ShowXinXi(const QString& className, QWidget* owner, TDm1& dm, int mode, const QString& id,
               const QString& lbbh, const QString& lbPath, std::uint32_t cmdFormHandle)
{
    FormRequest request;
    request.owner = owner;
    request.dm = &dm;
    request.modal = true;
    request.displayMode = mode;
    request.cmdFormHandle = cmdFormHandle;
    // The callback fills the hand-off values on the created dialog and returns false if the
    // registered class is not a TFrmJiBenZiLiaoXinXiBase. The reference captures last only for
    // this call.
    return FormRegistry::ExecModal(className, request, [&](QDialog& window) {
        auto* form = qobject_cast<TFrmJiBenZiLiaoXinXiBase*>(&window);
        if (form == nullptr)
            return false;
        form->IDValue = id;
        form->CurentLbbh = lbbh;
        form->CurentLbPath = lbPath;
        return true;
    });
}

}  // namespace zn::client
