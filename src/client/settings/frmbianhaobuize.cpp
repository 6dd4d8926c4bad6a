/*
 * A dialog that edits the numbering rule stored in table bhgz under RuleName. BuildControls builds
 * the fields and ties each change to RefreshShiLi, which rebuilds the sample from Rule().
 * FirstLoad calls LoadRule, which queries the row and hands it to ShowRule through
 * TBianHaoGuiZeShuJu::FromRow. BitBtn1Click sends the controls' rule back as a delete followed by
 * an insert, and closes the dialog only when the server accepts it.
 */
#include "client/settings/frmbianhaobuize.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "client/core/sujumukuai.h"
#include "platform/dataset/datapacket.h"
#include "shared/contract.h"
#include "shared/sqltext.h"
#include "shared/widgets/my_dlgbox.h"

namespace zn::client {

namespace {

// Caps the prefix edit; the sample field's minimum width assumes a prefix no longer than this.
constexpr int kPrefixLength = 6;

QComboBox* NewList(const char* name, const QStringList& items)
{
    auto* list = new QComboBox;
    list->setObjectName(QLatin1String(name));
    list->addItems(items);
    return list;
}

// Selects the item that reads value, else the item at fallback.
void SelectItem(QComboBox* list, const QString& value, int fallback)
{
    // findText matches the whole text exactly, so "4" finds only the item "4".
    const int at = list->findText(value);
    list->setCurrentIndex(at >= 0 ? at : fallback);
}

}  // namespace

TFrmBianHaoBuiZe::TFrmBianHaoBuiZe(TDm1& dm, QWidget* parent) : TFrmBase(dm, parent)
{
    setObjectName(QStringLiteral("FrmBianHaoBuiZe"));
    setWindowTitle(QStringLiteral("编号规则设置"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    BuildControls();
}

TFrmBianHaoBuiZe::~TFrmBianHaoBuiZe() = default;

void TFrmBianHaoBuiZe::BuildControls()
{
    edtBhqz = new QLineEdit;
    edtBhqz->setObjectName(QStringLiteral("edtBhqz"));
    edtBhqz->setMaxLength(kPrefixLength);
    // The item texts double as the values. Rule() compares currentText and ShowRule searches by
    // text, so these lists must hold exactly the digit counts the rule allows.
    cbbNws = NewList("cbbNws", {QStringLiteral("2"), QStringLiteral("4")});
    cbbYws = NewList("cbbYws", {QStringLiteral("0"), QStringLiteral("2")});
    cbbRws = NewList("cbbRws", {QStringLiteral("0"), QStringLiteral("2")});
    cbbSxhws = NewList("cbbSxhws", {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                    QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")});
    edtSl = new QLineEdit;
    edtSl->setObjectName(QStringLiteral("edtSl"));
    edtSl->setReadOnly(true);

    auto* group = new QGroupBox;
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto* form = new QFormLayout(group);
    form->addRow(QStringLiteral("编号前缀"), edtBhqz);
    form->addRow(QStringLiteral("年位数"), cbbNws);
    form->addRow(QStringLiteral("月位数"), cbbYws);
    form->addRow(QStringLiteral("日位数"), cbbRws);
    form->addRow(QStringLiteral("顺序号位数"), cbbSxhws);
    form->addRow(QStringLiteral("示例"), edtSl);

    BitBtn1 = new QPushButton(QStringLiteral("保存"));
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);
    BitBtn2 = new QPushButton(QStringLiteral("取消"));
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* main = new QVBoxLayout(this);
    main->addWidget(group);
    main->addLayout(buttons);
    // Room for the longest sample: a 6-character prefix, 8 date digits, 6 running digits.
    edtSl->setMinimumWidth(edtSl->fontMetrics().horizontalAdvance(QString(20, QLatin1Char('0'))) +
                           12);
    // The dialog takes its layout's size hint and cannot be resized.
    main->setSizeConstraint(QLayout::SetFixedSize);

    // Every edit of the prefix or a list recomputes the sample at once.
    connect(edtBhqz, &QLineEdit::textChanged, this, &TFrmBianHaoBuiZe::RefreshShiLi);
    for (QComboBox* list : {cbbNws, cbbYws, cbbRws, cbbSxhws})
        connect(list, &QComboBox::currentIndexChanged, this, &TFrmBianHaoBuiZe::RefreshShiLi);
    connect(BitBtn1, &QPushButton::clicked, this, &TFrmBianHaoBuiZe::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

bool TFrmBianHaoBuiZe::FirstLoad()
{
    return LoadRule();
}

bool TFrmBianHaoBuiZe::LoadRule()
{
    QStringList result;
    {
        // The busy scope ends with this block, before the controls are filled.
        const BusyScope busy = Busy();
        if (!Dm().dmGetSj2(
                {QStringLiteral("select * from bhgz where STM = ") + zn::sql::Quoted(RuleName)},
                result, busy.TiShi(), QxNone))
            return false;
    }
    zn::data::MemDataSet ds;
    // When no packet comes back, ds stays empty and FromRow returns the defaults.
    if (!result.isEmpty())
        zn::data::fromXmlPacket(result.first(), ds);
    ShowRule(TBianHaoGuiZeShuJu::FromRow(ds));
    return true;
}

void TFrmBianHaoBuiZe::ShowRule(const TBianHaoGuiZeShuJu& rule)
{
    edtBhqz->setText(rule.qz);
    SelectItem(cbbNws, QString::number(rule.Nws), 0);
    SelectItem(cbbYws, QString::number(rule.Yws), 0);
    SelectItem(cbbRws, QString::number(rule.Rws), 0);
    const int serial = rule.Sxhws - 1;
    // The list holds 1 to 6 at indexes 0 to 5. Sxhws 3 selects index 2; 0 or 7 falls back to index
    // 2, which is 3 digits.
    cbbSxhws->setCurrentIndex(serial >= 0 && serial < cbbSxhws->count() ? serial : 2);
    // Setting a control to the value it already has emits no signal, so the sample is refreshed
    // here explicitly.
    RefreshShiLi();
}

TBianHaoGuiZeShuJu TFrmBianHaoBuiZe::Rule() const
{
    TBianHaoGuiZeShuJu rule;
    rule.qz = edtBhqz->text();
    // Any text but "2" reads as 4; the same pattern maps the month and day lists to 2 or 0.
    rule.Nws = cbbNws->currentText() == QLatin1String("2") ? 2 : 4;
    rule.Yws = cbbYws->currentText() == QLatin1String("2") ? 2 : 0;
    rule.Rws = cbbRws->currentText() == QLatin1String("2") ? 2 : 0;
    // Index 0 is "1", so the index plus one is the digit count.
    rule.Sxhws = cbbSxhws->currentIndex() + 1;
    return rule;
}

void TFrmBianHaoBuiZe::RefreshShiLi()
{
    // The sample always uses the current date, so it changes with the day the dialog is used.
    edtSl->setText(Rule().ShiLi(QDate::currentDate()));
}

bool TFrmBianHaoBuiZe::BitBtn1Click()
{
    const TBianHaoGuiZeShuJu rule = Rule();
    // Quoted once here and used in both statements.
    const QString stm = zn::sql::Quoted(RuleName);
    TCommandInfo cmd;
    cmd.MessageID = -1;  // nobody keeps the rule
    QString reStr;
    bool ok = false;
    {
        const BusyScope busy = Busy();
        // Both statements go in one call: the delete removes any rule stored under STM, then the
        // insert writes the new one. The defaults store bhw "4203".
        ok = Dm().dmExcSql(
            {QStringLiteral("delete from bhgz where STM = ") + stm,
             QStringLiteral("insert into bhgz (qz,bhw,STM) values (") + zn::sql::Quoted(rule.qz) +
                 QLatin1Char(',') + zn::sql::Quoted(rule.Bhw()) + QLatin1Char(',') + stm +
                 QLatin1Char(')')},
            {}, reStr, busy.TiShi(), cmd, QxBianHaoGuiZe);
    }
    // On failure the dialog stays open with the user's values, so they can try again.
    if (!ok) {
        ShowInfo(QStringLiteral("修改单据编号规则失败！") + reStr);
        return false;
    }
    ShowInfo(QStringLiteral("单据编号规则修改成功！"));
    // Closes the dialog with an accepted result only after the server confirmed the save.
    accept();
    return true;
}

}  // namespace zn::client
