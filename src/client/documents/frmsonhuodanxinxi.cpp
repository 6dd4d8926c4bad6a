/*
 * The delivery-note editor window. BuildUi creates the header edits and registers each one, with
 * its NoteHeaderField, in fHeaderEdits, so loading and saving walk a single list. The line grid is
 * driven by LineGrid, which reports totals back through TotalChanged to ShowTotal. ChuShiZhi sets
 * the table and permission names. ChuShiUi restores the saved options and the defaults. FillCtrls
 * reads the header and lines in one query and keeps the header's row version. BeforeSaveCheck
 * validates the input. SetSaveSql builds either an insert or a version-checked update, followed by
 * the line statements.
 */
#include "client/documents/frmsonhuodanxinxi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "client/core/clientcontext.h"
#include "client/core/lbzdsetpro.h"
#include "client/core/picker.h"
#include "client/core/sujumukuai.h"
#include "client/documents/linegrid.h"
#include "client/documents/notesql.h"
#include "client/documents/tmystringgrid.h"
#include "platform/dataset/memdataset.h"
#include "shared/contract.h"
#include "shared/gonyoumukuai.h"
#include "shared/sqltext.h"
#include "shared/widgets/formhelpers.h"
#include "shared/widgets/my_dlgbox.h"
#include "shared/widgets/numberinput.h"

namespace zn::client {

namespace {

using zn::data::Decimal;

// Settings keys written by SaveOptions and read back by ChuShiUi.
const QString kKeyRowCount = QStringLiteral("StrGrd1RowCount");
const QString kKeyWldw = QStringLiteral("ChkWldwChecked");
const QString kKeyWuLiu = QStringLiteral("ChkWuLiuXinxiChecked");
const QString kKeyPriceChoice = QStringLiteral("CbbziDonDanJiaIndex");

int AmountDecimals()
{
    // Read from the system settings on each call, so every amount text uses the current number of
    // decimals.
    return XtszInfo().JinEXiaoSu;
}

Decimal AmountOf(const QLineEdit* edit)
{
    // Text that does not parse counts as zero, so a blank or invalid amount edit adds 0 to the
    // sums.
    return zn::sql::ParseNumber(edit->text()).value_or(Decimal());
}

QString AmountText(const Decimal& value)
{
    return FormatDecimals(AmountDecimals(), value);
}

}  // namespace

TFrmSonHuoDanXinXi::TFrmSonHuoDanXinXi(TDm1& dm, QWidget* parent) : TFrmDanJuXinXiBase(dm, parent)
{
    BuildUi();
}

TFrmSonHuoDanXinXi::~TFrmSonHuoDanXinXi() = default;

void TFrmSonHuoDanXinXi::BuildUi()
{
    setWindowTitle(QStringLiteral("送货单信息"));
    setMinimumSize(900, 560);

    // Each edit of a header field holds what its column holds.
    const auto edit = [this](const char* name, const char* column) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        // The result is used without a check, so each column passed to edit must be one that
        // FindNoteHeaderField knows.
        const NoteHeaderField* field = FindNoteHeaderField(QLatin1String(column));
        // The maximum length comes from the field, so typed text fits its column.
        e->setMaxLength(field->length);
        // Registration order is the order in which FillCtrls fills the edits and SetSaveSql
        // collects their values.
        fHeaderEdits.append({field, e});
        return e;
    };
    const auto picker = [this](const char* name) {
        auto* b = new QPushButton(QStringLiteral(">>"), this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        b->setFixedWidth(32);
        return b;
    };
    const auto label = [](const char* text) {
        auto* l = new QLabel(QString::fromUtf8(text));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    const auto withButton = [](QLineEdit* e, QPushButton* b) {
        auto* row = new QHBoxLayout;
        row->setSpacing(2);
        row->addWidget(e, 1);
        row->addWidget(b);
        return row;
    };

    EdtDjbh = edit("EdtDjbh", "djbh");
    // The editor shows only the date, and saving stores dtpYeWuRiQi->date().
    dtpYeWuRiQi = new QDateTimeEdit(QDateTime::currentDateTime(), this);
    dtpYeWuRiQi->setObjectName(QStringLiteral("dtpYeWuRiQi"));
    dtpYeWuRiQi->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dtpYeWuRiQi->setCalendarPopup(true);
    EdtJinSouRen = edit("EdtJinSouRen", "jsr");
    // The handler cannot be typed; it is filled by the picker or by the current user's name.
    EdtJinSouRen->setReadOnly(true);
    btnJinSouRen = picker("btnJinSouRen");
    EdtKeHuMin = edit("EdtKeHuMin", "khmc");
    btnKeHu = picker("btnKeHu");
    EdtDdh1 = edit("EdtDdh1", "ddh");
    ChkWldw = new QCheckBox(QStringLiteral("更多信息"), this);
    ChkWldw->setObjectName(QStringLiteral("ChkWldw"));
    ChkWuLiuXinxi = new QCheckBox(QStringLiteral("使用物流信息"), this);
    ChkWuLiuXinxi->setObjectName(QStringLiteral("ChkWuLiuXinxi"));
    EdtDfdz1 = edit("EdtDfdz1", "shdz");
    EdtDflxr1 = edit("EdtDflxr1", "shr");
    EdtDfdh1 = edit("EdtDfdh1", "shdh");
    EdtCenYunDanWei = edit("EdtCenYunDanWei", "cydw");
    btnCenYun = picker("btnCenYun");
    EdtCenYunRen = edit("EdtCenYunRen", "cyr");
    EdtCenYunDianHua = edit("EdtCenYunDianHua", "cydh");
    EdtYunDanHao = edit("EdtYunDanHao", "ydhm");
    EdtYuSuFeiYon = edit("EdtYuSuFeiYon", "ysfy");
    EdtFaPiaoHaoMa = edit("EdtFaPiaoHaoMa", "fphm");
    EdtBeiZu = edit("EdtBeiZu", "bz");
    EdtDanJuJinE = edit("EdtDanJuJinE", "djje");
    // The document amount and the receivable are read-only because ShowTotal and the discount
    // handler compute them.
    EdtDanJuJinE->setReadOnly(true);
    EdtYouHuiJinE = edit("EdtYouHuiJinE", "yhje");
    EdtYinSouJinE = edit("EdtYinSouJinE", "yinsje");
    EdtYinSouJinE->setReadOnly(true);
    EdtYiSouJinE = edit("EdtYiSouJinE", "yisje");
    for (QLineEdit* e : {EdtYuSuFeiYon, EdtDanJuJinE, EdtYouHuiJinE, EdtYinSouJinE, EdtYiSouJinE})
        e->setAlignment(Qt::AlignRight);
    fDjBhEdt = EdtDjbh;

    auto* top = new QGridLayout;
    top->addWidget(label("单据编号"), 0, 0);
    top->addWidget(EdtDjbh, 0, 1);
    top->addWidget(label("业务日期"), 0, 2);
    top->addWidget(dtpYeWuRiQi, 0, 3);
    top->addWidget(label("经手人"), 0, 4);
    top->addLayout(withButton(EdtJinSouRen, btnJinSouRen), 0, 5);
    auto* checks = new QHBoxLayout;
    checks->addWidget(ChkWldw);
    checks->addWidget(ChkWuLiuXinxi);
    top->addLayout(checks, 0, 6);
    // Only the columns holding edits stretch; the label columns keep their natural width.
    for (int c : {1, 3, 5})
        top->setColumnStretch(c, 1);

    gbKeHu = new QGroupBox(this);
    gbKeHu->setObjectName(QStringLiteral("gbKeHu"));
    auto* customer = new QGridLayout(gbKeHu);
    customer->setContentsMargins(4, 2, 4, 2);
    customer->addWidget(label("客户名称"), 0, 0);
    customer->addLayout(withButton(EdtKeHuMin, btnKeHu), 0, 1, 1, 3);
    customer->addWidget(label("订单号"), 0, 4);
    customer->addWidget(EdtDdh1, 0, 5);
    // ApplyWldwLayout hides and shows row 1 of this grid by position, so any widget placed in row
    // 1 is toggled with the receiver fields.
    customer->addWidget(label("收货地址"), 1, 0);
    customer->addWidget(EdtDfdz1, 1, 1);
    customer->addWidget(label("收货人"), 1, 2);
    customer->addWidget(EdtDflxr1, 1, 3);
    customer->addWidget(label("收货电话"), 1, 4);
    customer->addWidget(EdtDfdh1, 1, 5);
    for (int c : {1, 3, 5})
        customer->setColumnStretch(c, 1);

    gbWuLiu = new QGroupBox(this);
    gbWuLiu->setObjectName(QStringLiteral("gbWuLiu"));
    auto* carrier = new QGridLayout(gbWuLiu);
    carrier->setContentsMargins(4, 2, 4, 2);
    carrier->addWidget(label("承运单位"), 0, 0);
    carrier->addLayout(withButton(EdtCenYunDanWei, btnCenYun), 0, 1);
    carrier->addWidget(label("承运人"), 0, 2);
    carrier->addWidget(EdtCenYunRen, 0, 3);
    carrier->addWidget(label("承运电话"), 0, 4);
    carrier->addWidget(EdtCenYunDianHua, 0, 5);
    carrier->addWidget(label("运单号"), 0, 6);
    carrier->addWidget(EdtYunDanHao, 0, 7);
    carrier->addWidget(label("运费"), 0, 8);
    carrier->addWidget(EdtYuSuFeiYon, 0, 9);
    for (int c : {1, 3, 5, 7})
        carrier->setColumnStretch(c, 1);

    StrGrd1 = new TMyStringGrid(this);
    StrGrd1->setObjectName(QStringLiteral("StrGrd1"));

    auto* totals = new QGridLayout;
    totals->addWidget(label("发票号码"), 0, 0);
    totals->addWidget(EdtFaPiaoHaoMa, 0, 1);
    totals->addWidget(label("备注"), 0, 2);
    totals->addWidget(EdtBeiZu, 0, 3, 1, 5);
    totals->addWidget(label("单据金额"), 1, 0);
    totals->addWidget(EdtDanJuJinE, 1, 1);
    totals->addWidget(label("优惠金额"), 1, 2);
    totals->addWidget(EdtYouHuiJinE, 1, 3);
    totals->addWidget(label("应收金额"), 1, 4);
    totals->addWidget(EdtYinSouJinE, 1, 5);
    totals->addWidget(label("已收金额"), 1, 6);
    totals->addWidget(EdtYiSouJinE, 1, 7);
    for (int c : {1, 3, 5, 7})
        totals->setColumnStretch(c, 1);

    Body()->addLayout(top);
    Body()->addWidget(gbKeHu);
    Body()->addWidget(gbWuLiu);
    Body()->addWidget(StrGrd1, 1);
    Body()->addLayout(totals);

    auto* priceGroup = new QGroupBox(QStringLiteral("自动填入单价"), this);
    priceGroup->setObjectName(QStringLiteral("grpZiDonDanJia"));
    priceGroup->setToolTip(
        QStringLiteral("从商品资料中选择相关商品时，才会自动填入单价，手写不会自动填入单价"));
    CbbZiDonDanJia = new QComboBox(priceGroup);
    CbbZiDonDanJia->setObjectName(QStringLiteral("CbbZiDonDanJia"));
    // An item's index is what the settings store and what CurrentPriceChoice hands to LineGrid, so
    // reordering these items changes the meaning of saved choices.
    CbbZiDonDanJia->addItems({QStringLiteral("单价为0"), QStringLiteral("预设单价"),
                              QStringLiteral("上次单价"), QStringLiteral("当前客户上次单价")});
    CbbZiDonDanJia->setToolTip(priceGroup->toolTip());
    auto* priceLayout = new QHBoxLayout(priceGroup);
    priceLayout->addWidget(CbbZiDonDanJia);
    BottomBar()->insertWidget(0, priceGroup);

    fLines = new LineGrid(*this, *StrGrd1, Cbzd);
    // The callbacks read the combo and the customer at the moment LineGrid calls them, so the
    // current rule and customer apply.
    fLines->CurrentPriceChoice = [this] { return CbbZiDonDanJia->currentIndex(); };
    fLines->CurrentCustomer = [this] { return EdtKeHuMin->text().trimmed(); };
    connect(fLines, &LineGrid::TotalChanged, this, &TFrmSonHuoDanXinXi::ShowTotal);

    connect(btnJinSouRen, &QPushButton::clicked, this, &TFrmSonHuoDanXinXi::PickJinSouRen);
    connect(btnKeHu, &QPushButton::clicked, this, &TFrmSonHuoDanXinXi::PickKeHu);
    connect(btnCenYun, &QPushButton::clicked, this, &TFrmSonHuoDanXinXi::PickCenYun);
    StrGrd1->SetCornerAction(QStringLiteral(">>"), [this] {
        // In view mode the corner action does nothing.
        if (DanJuXianShiFangShi != ModeView)
            fLines->EditColumns();
    });
    connect(ChkWldw, &QCheckBox::toggled, this, &TFrmSonHuoDanXinXi::ApplyWldwLayout);
    connect(ChkWuLiuXinxi, &QCheckBox::toggled, this, &TFrmSonHuoDanXinXi::ApplyWuLiuLayout);
    // Only the three editable amounts get non-negative number input.
    for (QLineEdit* e : {EdtYuSuFeiYon, EdtYouHuiJinE, EdtYiSouJinE})
        SetNumberInput(e, NumberRange::NonNegative());
    connect(EdtYuSuFeiYon, &QLineEdit::editingFinished, this,
            [this] { ReformatAmount(EdtYuSuFeiYon); });
    connect(EdtYiSouJinE, &QLineEdit::editingFinished, this,
            [this] { ReformatAmount(EdtYiSouJinE); });
    // Only a discount that passes the check recomputes the receivable as document amount minus
    // discount, e.g. 100 − 15 gives 85.
    connect(EdtYouHuiJinE, &QLineEdit::editingFinished, this, [this] {
        if (ReformatAmount(EdtYouHuiJinE))
            EdtYinSouJinE->setText(AmountText(AmountOf(EdtDanJuJinE) - AmountOf(EdtYouHuiJinE)));
    });

    AddPickerEdit(EdtJinSouRen, [this] { PickJinSouRen(); });
    AddPickerEdit(EdtKeHuMin, [this] { PickKeHu(); });
    AddPickerEdit(EdtCenYunDanWei, [this] { PickCenYun(); });
    AddOwnEnter(StrGrd1);
}

void TFrmSonHuoDanXinXi::ChuShiZhi()
{
    sName = QStringLiteral("ShdXxSname");
    ZbzdSetPro = DanJuZbzdSetPro;
    CbzdSetPro = DanJuCbzdSetPro;
    zStName = QStringLiteral("shdzbst");
    zTbName = QStringLiteral("shdzb");
    cStName = cTbName = QStringLiteral("shdcb");
    QuanXianQianZui = QStringLiteral("送货单");
    DjShQx = QxDjSenHe;
    DjDyQx = QxDjDaYin;
    DjTjQx = QxDjTianJia;
    DjXgQx = QxDjXiuGai;
    DanJuDaYinClass = QStringLiteral("TFrmSonHuoDanDaYin");
    DanJuMuBanName = QStringLiteral("ShdMb");
}

// ---------------------------------------------------------------- showing

bool TFrmSonHuoDanXinXi::ChuShiUi()
{
    // The line grid starts with the saved row count, or 8 when none is saved.
    fLines->SetRowCount(ReadSetting(kKeyRowCount, 8));
    fLines->BuildColumns();
    ChkWldw->setChecked(ReadSetting(kKeyWldw, false));
    ChkWuLiuXinxi->setChecked(ReadSetting(kKeyWuLiu, false));
    ApplyWldwLayout();
    ApplyWuLiuLayout();
    // The business date is reset to now every time ChuShiUi runs.
    dtpYeWuRiQi->setDateTime(QDateTime::currentDateTime());
    EdtJinSouRen->setText(CurrentUser().Name);
    for (QLineEdit* e : {EdtYuSuFeiYon, EdtYouHuiJinE, EdtYiSouJinE})
        e->setText(QStringLiteral("0"));
    const int choice = ReadSetting(kKeyPriceChoice, 1);
    // An out-of-range saved index falls back to 1 (预设单价). For example, a saved 7 with four items
    // gives 1.
    CbbZiDonDanJia->setCurrentIndex(choice >= 0 && choice < CbbZiDonDanJia->count() ? choice : 1);
    EdtKeHuMin->setFocus();
    return true;
}

void TFrmSonHuoDanXinXi::ApplyWldwLayout()
{
    // The receiver's row shows, and is filled in, only with "更多信息"; its values are saved
    // either way.
    const bool more = ChkWldw->isChecked();
    for (QLineEdit* e : {EdtDfdz1, EdtDflxr1, EdtDfdh1})
        e->setEnabled(more);
    // The static_cast holds because BuildUi created gbKeHu's layout as a QGridLayout.
    auto* grid = static_cast<QGridLayout*>(gbKeHu->layout());
    for (int c = 0; c < grid->columnCount(); ++c) {
        // Cells that are empty or that hold a layout are skipped; only direct widgets are hidden.
        if (QLayoutItem* item = grid->itemAtPosition(1, c); item && item->widget())
            item->widget()->setVisible(more);
    }
}

void TFrmSonHuoDanXinXi::ApplyWuLiuLayout()
{
    const bool on = ChkWuLiuXinxi->isChecked();
    gbWuLiu->setEnabled(on);
    gbWuLiu->setVisible(on);
}

void TFrmSonHuoDanXinXi::SaveOptions()
{
    fLines->TakeWidths();
    WriteSetting(kKeyWldw, ChkWldw->isChecked());
    WriteSetting(kKeyWuLiu, ChkWuLiuXinxi->isChecked());
    WriteSetting(kKeyRowCount, fLines->RowCount());
    WriteSetting(kKeyPriceChoice, CbbZiDonDanJia->currentIndex());
}

void TFrmSonHuoDanXinXi::SetSelfReadOnly()
{
    SetFormReadOnly(this);
    fLines->SetReadOnly(true);
}

void TFrmSonHuoDanXinXi::DelSelfText()
{
    // The note's own fields only: the price rule stays as chosen for the next note.
    const int choice = CbbZiDonDanJia->currentIndex();
    // The index is read before clearing and restored after, because clearing the form would also
    // reset the combo.
    ClearFormTexts(this);
    CbbZiDonDanJia->setCurrentIndex(choice);
    fLines->Clear();
    EdtJinSouRen->setText(CurrentUser().Name);
    for (QLineEdit* e : {EdtYuSuFeiYon, EdtYouHuiJinE, EdtYiSouJinE})
        e->setText(QStringLiteral("0"));
    // Recomputes the totals from the cleared lines.
    ShowTotal();
}

QStringList TFrmSonHuoDanXinXi::OtherEnteredValues() const
{
    QStringList values;
    // Starts at row 1 and column 1, so the first row and column are skipped; values are collected
    // row by row.
    for (int r = 1; r < StrGrd1->RowCount(); ++r)
        for (int c = 1; c < StrGrd1->ColCount(); ++c)
            values << StrGrd1->Cells(c, r);
    return values;
}

// ---------------------------------------------------------------- pickers

void TFrmSonHuoDanXinXi::Pick(const char* listClass, const QList<PickedField>& fields,
                              QWidget* next)
{
    // In view mode the pickers change nothing.
    if (DanJuXianShiFangShi == ModeView)
        return;
    zn::data::MemDataSet row;
    // A cancelled or empty pick leaves every edit and the focus unchanged.
    if (!PickRecord(QString::fromLatin1(listClass), this, &Dm(), row) || row.isEmpty())
        return;
    // Each pair copies one column of the picked row into its edit. For example, PickKeHu fills the
    // name, address, phone and contact.
    for (const auto& [edit, field] : fields)
        edit->setText(row.fieldValue(QLatin1String(field)).toString());
    // After a successful pick, focus moves to the next input the caller named.
    next->setFocus();
}

void TFrmSonHuoDanXinXi::PickJinSouRen()
{
    Pick("TFrmYuanGonZiLiaoGuanLi", {{EdtJinSouRen, "ygxm"}}, EdtKeHuMin);
}

void TFrmSonHuoDanXinXi::PickKeHu()
{
    Pick("TFrmWangLaiDanWeiGuanLi",
         {{EdtKeHuMin, "dwmc"}, {EdtDfdz1, "lxdz"}, {EdtDfdh1, "lxdh"}, {EdtDflxr1, "lxr"}},
         EdtDdh1);
}

void TFrmSonHuoDanXinXi::PickCenYun()
{
    Pick("TFrmWangLaiDanWeiGuanLi",
         {{EdtCenYunDanWei, "dwmc"}, {EdtCenYunDianHua, "lxdh"}, {EdtCenYunRen, "lxr"}},
         EdtYunDanHao);
}

// ---------------------------------------------------------------- amounts

QString TFrmSonHuoDanXinXi::AmountProblem(const QLineEdit* edit) const
{
    // An empty value means CheckNumber refused the text. The message is prefixed with the edit's
    // caption, e.g. "运费：" followed by the error.
    const CheckedNumber n = CheckNumber(edit->text(), NumberRange::NonNegative(), true);
    if (!n.value)
        return CaptionOf(edit) + QStringLiteral("：") + n.error;
    return {};
}

QString TFrmSonHuoDanXinXi::CaptionOf(const QLineEdit* edit) const
{
    if (edit == EdtYuSuFeiYon)
        return QStringLiteral("运费");
    if (edit == EdtYouHuiJinE)
        return QStringLiteral("优惠金额");
    // Only the three editable amounts are passed here, so any edit other than the first two is the
    // received amount.
    return QStringLiteral("已收金额");
}

bool TFrmSonHuoDanXinXi::ReformatAmount(QLineEdit* edit)
{
    // A read-only edit is not checked and counts as valid.
    if (edit->isReadOnly())
        return true;
    if (const QString problem = AmountProblem(edit); !problem.isEmpty()) {
        // Kept as typed, and the focus goes back to it for correcting.
        ShowInfo(problem);
        // The zero-delay timer runs after the current editingFinished handling has finished, so
        // the focus moved back to the edit is not immediately lost again.
        QTimer::singleShot(0, edit, [edit] {
            edit->setFocus();
            edit->selectAll();
        });
        return false;
    }
    // A valid amount is rewritten with the current amount decimals.
    edit->setText(AmountText(AmountOf(edit)));
    return true;
}

void TFrmSonHuoDanXinXi::ShowTotal()
{
    // A sum beyond what the header holds is not shown: the lines refuse it as it is typed.
    const std::optional<Decimal> total = fLines->CheckedTotal();
    // When CheckedTotal returns nothing, both computed fields are left blank.
    EdtDanJuJinE->setText(total ? AmountText(*total) : QString());
    // Receivable is total minus discount. It can fall below 0 here; BeforeSaveCheck refuses that
    // case.
    EdtYinSouJinE->setText(total ? AmountText(*total - AmountOf(EdtYouHuiJinE)) : QString());
}

// ---------------------------------------------------------------- loading

bool TFrmSonHuoDanXinXi::FillCtrls()
{
    QList<zn::data::MemDataSet> out;
    {
        // The busy scope covers only the query block, so it has ended before the not-found message
        // below is shown.
        const BusyScope busy = Busy();
        // The row version comes with the header it belongs to, in the same statement.
        if (!Dm().dmQuery(
                {NoteReadSql(Zbzd, zStName, fLSH, true), NoteReadSql(Cbzd, cStName, fLSH)}, out,
                busy.TiShi(), QxNone))
            return false;
    }
    zn::data::MemDataSet& header = out[0];
    // Both no row and more than one row are refused.
    if (header.rowCount() != 1) {
        ShowInfo(QStringLiteral("此记录在数据库中不存在！"));
        return false;
    }
    // first() positions the dataset on its single row, so the fieldValue calls below read it.
    header.first();
    fLines->LoadLines(out[1]);
    // The stored amounts, as saved, rather than what the lines add up to.
    for (const auto& [field, e] : std::as_const(fHeaderEdits)) {
        const QString value = header.fieldValue(QLatin1String(field->column)).toString();
        // Amount fields are reformatted with the current decimals, and unparsable stored text
        // shows as 0.
        e->setText(field->kind == NoteFieldKind::Amount
                       ? AmountText(zn::sql::ParseNumber(value).value_or(Decimal()))
                       : value);
    }
    dtpYeWuRiQi->setDate(header.fieldValue(QStringLiteral("ywrq")).toDate());
    const QVariant version = header.fieldValue(QStringLiteral("bbh"));
    // Reset first, so a missing or null bbh leaves no version from a previously loaded note.
    fLoadedVersion.reset();
    if (version.isValid() && !version.isNull())
        fLoadedVersion = version.toLongLong();
    return true;
}

// ---------------------------------------------------------------- saving

bool TFrmSonHuoDanXinXi::BeforeSaveCheck()
{
    TrimFormTexts(this);
    // FinishEdit ends any pending cell edit in the grid; a false result stops the save.
    if (!fLines->FinishEdit())
        return false;
    // All spaces are removed from the number, e.g. "SH 001" becomes "SH001".
    EdtDjbh->setText(EdtDjbh->text().remove(QLatin1Char(' ')));
    fLines->TrimCells();
    const auto refuse = [](const char* text) {
        ShowInfo(QString::fromUtf8(text));
        return false;
    };
    if (EdtDjbh->text().isEmpty())
        return refuse("单据编号不能为空！");
    if (EdtJinSouRen->text().isEmpty())
        return refuse("经手人不能为空！");
    if (EdtKeHuMin->text().isEmpty())
        return refuse("客户名称不能为空！");
    const QString lines = fLines->CheckLines();
    if (!lines.isEmpty()) {
        ShowInfo(lines);
        return false;
    }
    // The first amount that fails gets the message and the focus.
    for (QLineEdit* e : {EdtYuSuFeiYon, EdtYouHuiJinE, EdtYiSouJinE}) {
        if (const QString problem = AmountProblem(e); !problem.isEmpty()) {
            ShowInfo(problem);
            e->setFocus();
            return false;
        }
    }
    // The receivable of a note is never below 0.
    const Decimal amount = AmountOf(EdtDanJuJinE);
    // For example, a document amount of 100 with a discount of 120 is refused. A discount equal to
    // the amount passes and leaves a receivable of 0.
    if (amount < AmountOf(EdtYouHuiJinE)) {
        ShowInfo(QStringLiteral("优惠金额不能大于单据金额") + AmountText(amount) +
                 QStringLiteral("！"));
        EdtYouHuiJinE->setFocus();
        return false;
    }
    return true;
}

QStringList TFrmSonHuoDanXinXi::SetSaveSql()
{
    NoteHeaderValues h;
    for (const auto& [field, e] : std::as_const(fHeaderEdits))
        h.insert(QLatin1String(field->column), e->text().trimmed());
    h.insert(QStringLiteral("ywrq"), dtpYeWuRiQi->date());
    // The operator is the current user on both add and edit.
    h.insert(QStringLiteral("czy"), CurrentUser().Name);
    QStringList sql;
    QString lsh;
    if (DanJuXianShiFangShi == ModeAdd) {
        // A new note's lines are built with kSerialPlaceholder in place of the serial number it
        // does not have yet.
        lsh = QLatin1String(kSerialPlaceholder);
        sql << NewNoteHeaderSql(zTbName, h, AmountDecimals());
    } else if (DanJuXianShiFangShi == ModeEdit) {
        lsh = fLSH;
        // The note as this editor read it: a save by someone else since is refused whole.
        sql << ChangedNoteHeaderSql(zTbName, h, AmountDecimals(), fLSH, fLoadedVersion)
            << NoteLinesDeleteSql(cTbName, fLSH);
    } else {
        ShowInfo(QStringLiteral("传入参数错误，无法获得sql！"));
        return {};
    }
    QString error;
    // The lines use the same lsh as the header statements.
    const QStringList lines = fLines->InsertStatements(cTbName, lsh, &error);
    if (!error.isEmpty()) {
        // A note saved without some of its lines would be wrong without anyone knowing.
        ShowInfo(QStringLiteral("设置sql语句失败！") + error);
        return {};
    }
    // Header statements come first, then the line inserts.
    return sql + lines;
}

QStringList TFrmSonHuoDanXinXi::SetCmdSql()
{
    // OpenSqlFor receives fLSH in ModeModify and the serial placeholder in every other mode.
    return OpenSqlFor(DanJuXianShiFangShi == ModeModify ? fLSH : QLatin1String(kSerialPlaceholder));
}

}  // namespace zn::client
