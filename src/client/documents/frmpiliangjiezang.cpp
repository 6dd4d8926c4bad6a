/*
 * A dialog that collects the conditions of a batch settlement: either document numbers, or a
 * customer with a date range. BuildUi creates the widgets and wires the buttons. OnShown resets
 * the quick period to 上月 and applies it. The ">>" button fills the customer from a record picker.
 * 按条件结账 runs CheckInput and then a yes/no question, and only a Yes sets SelOk and accepts; 取消
 * rejects. The caller reads the widgets afterwards, as the header describes.
 */
#include "client/documents/frmpiliangjiezang.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "client/core/picker.h"
#include "client/core/quickperiod.h"
#include "platform/dataset/memdataset.h"
#include "shared/widgets/formhelpers.h"
#include "shared/widgets/my_dlgbox.h"

namespace zn::client {

namespace {

// Display format shared by both date editors.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

}  // namespace

TFrmPiLiangJieZang::TFrmPiLiangJieZang(TDm1& dm, QWidget* parent) : TFrmBase(dm, parent)
{
    BuildUi();
}

void TFrmPiLiangJieZang::BuildUi()
{
    sName = QStringLiteral("FrmPiLiangJieZang");
    setWindowTitle(QStringLiteral("批量结账"));

    // Generic lambda: it sets the object name and returns the same pointer with its own type, so
    // each assignment keeps its concrete widget class.
    const auto named = [](auto* w, const char* name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    lblTitle = named(new QLabel(QStringLiteral("单据批量结账"), this), "lblTitle");
    QFont titleFont = lblTitle->font();
    titleFont.setBold(true);
    // The title is 1.4 times the default point size, e.g. 9pt becomes 12.6pt.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    lblTitle->setFont(titleFont);
    lblTitle->setAlignment(Qt::AlignCenter);

    rb1 = named(new QRadioButton(QStringLiteral("按单据编号结账（输入要结账的单据编号，多个编号请以"
                                                "单个空格分隔）"),
                                 this),
                "rb1");
    EdtDjbh = named(new QLineEdit(this), "EdtDjbh");
    rb2 = named(new QRadioButton(QStringLiteral("按客户名和时间段结账"), this), "rb2");
    // rb2 starts checked, so customer-and-period is the default mode.
    rb2->setChecked(true);
    EdtKeHuMin = named(new QLineEdit(this), "EdtKeHuMin");
    btnKeHu = named(new QPushButton(QStringLiteral(">>"), this), "btnKeHu");
    // With autoDefault off, pressing Enter in an edit does not trigger this dialog button.
    btnKeHu->setAutoDefault(false);
    btnKeHu->setFixedWidth(32);
    cbbRiQi = named(new QComboBox(this), "cbbRiQi");
    // The same PeriodList::BatchSettlement is passed to QuickPeriod in ApplyQuickPeriod, so each
    // item name here is one QuickPeriod can resolve.
    cbbRiQi->addItems(QuickPeriodNames(PeriodList::BatchSettlement));
    dtpQ = named(new QDateEdit(this), "dtpQ");
    dtpZ = named(new QDateEdit(this), "dtpZ");
    for (QDateEdit* d : {dtpQ, dtpZ}) {
        d->setDisplayFormat(kDateFormat);
        d->setCalendarPopup(true);
        // Both dates start at today until OnShown applies a period.
        d->setDate(QDate::currentDate());
    }
    lblTiShi =
        named(new QLabel(QStringLiteral("批量结账将会使所有符合条件的单据的已收金额和应收金额"
                                        "相等。\n此操作仅对未作废的记录有效。"),
                         this),
              "lblTiShi");
    lblTiShi->setWordWrap(true);
    btnJieZang = named(new QPushButton(QStringLiteral("按条件结账"), this), "btnJieZang");
    btnJieZang->setAutoDefault(false);
    btnQuXiao = named(new QPushButton(QStringLiteral("取消"), this), "btnQuXiao");
    btnQuXiao->setAutoDefault(false);

    auto* customer = new QGridLayout;
    customer->addWidget(new QLabel(QStringLiteral("客户名称"), this), 0, 0);
    customer->addWidget(EdtKeHuMin, 0, 1, 1, 4);
    customer->addWidget(btnKeHu, 0, 5);
    customer->addWidget(new QLabel(QStringLiteral("业务日期范围"), this), 1, 0);
    customer->addWidget(cbbRiQi, 1, 1);
    customer->addWidget(new QLabel(QStringLiteral("起日"), this), 1, 2);
    customer->addWidget(dtpQ, 1, 3);
    customer->addWidget(new QLabel(QStringLiteral("止日"), this), 1, 4);
    customer->addWidget(dtpZ, 1, 5);
    // The 20-pixel left margin indents the customer rows under rb2; the numbers row below gets the
    // same indent under rb1.
    customer->setContentsMargins(20, 0, 0, 0);

    auto* numbers = new QHBoxLayout;
    numbers->setContentsMargins(20, 0, 0, 0);
    numbers->addWidget(EdtDjbh);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnJieZang);
    buttons->addWidget(btnQuXiao);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblTitle);
    layout->addWidget(rb1);
    layout->addLayout(numbers);
    layout->addWidget(rb2);
    layout->addLayout(customer);
    layout->addWidget(lblTiShi);
    layout->addLayout(buttons);
    // SetFixedSize ties the dialog size to the layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnJieZang, &QPushButton::clicked, this, &TFrmPiLiangJieZang::BtnJieZangClick);
    connect(btnQuXiao, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnKeHu, &QPushButton::clicked, this, &TFrmPiLiangJieZang::PickKeHu);
    // Choosing a period overwrites both dates. Dates edited by hand stay until the combo's index
    // changes again.
    connect(cbbRiQi, &QComboBox::currentIndexChanged, this, &TFrmPiLiangJieZang::ApplyQuickPeriod);
    // qOverload<> selects the no-argument setFocus. Clicking a mode's radio button moves focus
    // into that mode's edit.
    connect(rb1, &QRadioButton::clicked, EdtDjbh, qOverload<>(&QWidget::setFocus));
    connect(rb2, &QRadioButton::clicked, EdtKeHuMin, qOverload<>(&QWidget::setFocus));
}

void TFrmPiLiangJieZang::OnShown()
{
    // setCurrentText emits no index change when 上月 is already current, which is why
    // ApplyQuickPeriod is called explicitly below.
    cbbRiQi->setCurrentText(QStringLiteral("上月"));
    // Also when it was "上月" already: the dates may be from another day.
    ApplyQuickPeriod();
}

void TFrmPiLiangJieZang::ApplyQuickPeriod()
{
    // fToday lets the caller fix the reference day. While it is invalid, periods count from the
    // current date.
    const QDate today = fToday.isValid() ? fToday : QDate::currentDate();
    const auto period = QuickPeriod(PeriodList::BatchSettlement, cbbRiQi->currentText(), today);
    // When QuickPeriod returns nothing for the current text, the dates stay as they are.
    if (!period)
        return;
    dtpQ->setDate(period->start);
    dtpZ->setDate(period->end);
}

void TFrmPiLiangJieZang::PickKeHu()
{
    zn::data::MemDataSet chosen;
    // A false result or an empty selection leaves the customer edit unchanged.
    if (!PickRecord(QStringLiteral("TFrmWangLaiDanWeiGuanLi"), this, &Dm(), chosen) ||
        chosen.isEmpty())
        return;
    // Only the first picked row is used. A missing dwmc column gives a negative index, and then
    // nothing is set.
    const int field = chosen.fieldIndex(QStringLiteral("dwmc"));
    if (field >= 0)
        EdtKeHuMin->setText(chosen.value(0, field).toString());
}

bool TFrmPiLiangJieZang::CheckInput()
{
    // Trimming comes first, so input made only of spaces counts as empty below.
    TrimFormTexts(this);
    // In number mode only emptiness is checked. The format of the space-separated numbers is not
    // validated here.
    if (rb1->isChecked()) {
        if (EdtDjbh->text().isEmpty()) {
            ShowInfo(QStringLiteral("单据编号不能为空！"));
            return false;
        }
        return true;
    }
    if (rb2->isChecked()) {
        if (EdtKeHuMin->text().isEmpty()) {
            ShowInfo(QStringLiteral("客户名称不能为空！"));
            return false;
        }
        // Equal dates pass; only a start date after the end date is refused.
        if (dtpQ->date() > dtpZ->date()) {
            ShowInfo(QStringLiteral("止日应该大于等于起日！"));
            return false;
        }
        return true;
    }
    // Reached only when neither radio button is checked.
    ShowInfo(QStringLiteral("请选择一个批量结账方式！"));
    return false;
}

void TFrmPiLiangJieZang::BtnJieZangClick()
{
    if (!CheckInput())
        return;
    // Any answer other than kIdYes, including closing the box, returns here and leaves the dialog
    // open.
    if (AskYesNo(QStringLiteral("执行此操作后，所有符合条件的单据，已收金额将会被修改为应收金额同等"
                                "大小，单据状态改为已结清，此操作不可撤消！！")) != kIdYes)
        return;
    // SelOk is set before accept, so the caller sees true once the dialog has closed.
    SelOk = true;
    accept();
}

}  // namespace zn::client
