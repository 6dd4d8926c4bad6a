/*
 * Builds and reads the conditions panel of the statistics windows: a date range with a
 * quick-period list, switches for settlement and audit, the partner and handler groups made by
 * BuildGroup, and the product group. The Set…CtrlState methods enable only the controls that the
 * ticked boxes and chosen radios make relevant. The pick buttons open a record picker or the
 * category chooser and store the chosen code and subtree set in members that Conditions later
 * copies. SetUp fills the quick-period list and chooses how dates snap, and the generate button is
 * forwarded as generateRequested so the caller can read Conditions.
 */
#include "client/statistics/tonjitiaojianpanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "client/basicdata/frmfenleixuanze.h"
#include "client/core/picker.h"
#include "client/core/sujumukuai.h"

namespace zn::client {

namespace {

// The order of the relation lists. RelationBox starts on "等于".
const QStringList kRelations{QStringLiteral("包含"), QStringLiteral("不包含"),
                             QStringLiteral("等于"), QStringLiteral("不等于")};

QComboBox* RelationBox(QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->addItems(kRelations);
    box->setCurrentText(QStringLiteral("等于"));
    return box;
}

// A category is always compared by equality (or by its subtree), so this box shows "等于" and is
// disabled.
QComboBox* FixedRelation(QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->addItem(QStringLiteral("等于"));
    box->setEnabled(false);
    return box;
}

QPushButton* PickButton(const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setFixedWidth(28);
    return b;
}

QDateEdit* DateBox(QWidget* parent)
{
    auto* d = new QDateEdit(parent);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return d;
}

// Writes the text back only when trimming changed it; the same holds for Upper below.
void Trim(QLineEdit* e)
{
    const QString t = e->text().trimmed();
    if (t != e->text())
        e->setText(t);
}

void Upper(QLineEdit* e)
{
    const QString t = e->text().toUpper();
    if (t != e->text())
        e->setText(t);
}

}  // namespace

TonJiTiaoJianPanel::TonJiTiaoJianPanel(TDm1& dm, QWidget* parent) : QWidget(parent), fDm(dm)
{
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);

    auto* dates = new QGroupBox(QStringLiteral("业务日期"), this);
    auto* dg = new QGridLayout(dates);
    dtpQ = DateBox(dates);
    dtpZ = DateBox(dates);
    cbb3 = new QComboBox(dates);
    dg->addWidget(new QLabel(QStringLiteral("起日"), dates), 0, 0);
    dg->addWidget(dtpQ, 0, 1);
    dg->addWidget(cbb3, 0, 2, 2, 1, Qt::AlignVCenter);
    dg->addWidget(new QLabel(QStringLiteral("止日"), dates), 1, 0);
    dg->addWidget(dtpZ, 1, 1);
    page->addWidget(dates);

    auto* states = new QGroupBox(this);
    auto* sg = new QGridLayout(states);
    ChkZangKuan = new QCheckBox(QStringLiteral("账款状态"), states);
    CbbZangKuan = new QComboBox(states);
    CbbZangKuan->addItems({QStringLiteral("已结清"), QStringLiteral("未结清")});
    ChkSenHe = new QCheckBox(QStringLiteral("审核状态"), states);
    CbbSenHe = new QComboBox(states);
    CbbSenHe->addItems({QStringLiteral("已审核"), QStringLiteral("未审核")});
    sg->addWidget(ChkZangKuan, 0, 0);
    sg->addWidget(CbbZangKuan, 0, 1);
    sg->addWidget(ChkSenHe, 1, 0);
    sg->addWidget(CbbSenHe, 1, 1);
    page->addWidget(states);
    // The settlement and audit lists start disabled and follow their check boxes.
    for (auto [box, list] : {std::pair{ChkZangKuan, CbbZangKuan}, std::pair{ChkSenHe, CbbSenHe}}) {
        list->setEnabled(false);
        connect(box, &QCheckBox::toggled, list, &QWidget::setEnabled);
    }

    BuildGroup(WangLai, QStringLiteral("往来单位"), QStringLiteral("单位名称"),
               QStringLiteral("单位分类"));
    page->addWidget(WangLai.frame);
    BuildGroup(JinSouRen, QStringLiteral("经手人"), QStringLiteral("员工姓名"),
               QStringLiteral("员工分类"));
    page->addWidget(JinSouRen.frame);

    SpFrame = new QGroupBox(this);
    auto* pg = new QGridLayout(SpFrame);
    ChkSangPin = new QCheckBox(QStringLiteral("商品资料"), SpFrame);
    RbSangPin = new QRadioButton(QStringLiteral("商品"), SpFrame);
    RbSangPin->setChecked(true);
    ChkPinMin = new QCheckBox(QStringLiteral("品名"), SpFrame);
    CbbPinMin = RelationBox(SpFrame);
    EdtPinMin = new QLineEdit(SpFrame);
    ChkXinHao = new QCheckBox(QStringLiteral("型号"), SpFrame);
    CbbXinHao = RelationBox(SpFrame);
    EdtXinHao = new QLineEdit(SpFrame);
    BtnSangPin = PickButton(QStringLiteral(">"), SpFrame);
    RbSpFenLei = new QRadioButton(QStringLiteral("商品分类"), SpFrame);
    CbbSpFenLei = FixedRelation(SpFrame);
    EdtSpFlPath = new QLineEdit(SpFrame);
    EdtSpFlPath->setReadOnly(true);
    BtnSpFenLei = PickButton(QStringLiteral(">"), SpFrame);
    ChkSpHanZiLei = new QCheckBox(QStringLiteral("含子分类"), SpFrame);
    pg->addWidget(ChkSangPin, 0, 0, 1, 4);
    pg->addWidget(RbSangPin, 1, 0);
    pg->addWidget(BtnSangPin, 1, 3);
    pg->addWidget(ChkPinMin, 2, 0);
    pg->addWidget(CbbPinMin, 2, 1);
    pg->addWidget(EdtPinMin, 2, 2, 1, 2);
    pg->addWidget(ChkXinHao, 3, 0);
    pg->addWidget(CbbXinHao, 3, 1);
    pg->addWidget(EdtXinHao, 3, 2, 1, 2);
    pg->addWidget(RbSpFenLei, 4, 0);
    pg->addWidget(CbbSpFenLei, 4, 1);
    pg->addWidget(EdtSpFlPath, 4, 2);
    pg->addWidget(BtnSpFenLei, 4, 3);
    pg->addWidget(ChkSpHanZiLei, 5, 1, 1, 3);
    pg->setColumnStretch(2, 1);
    page->addWidget(SpFrame);
    // Each product switch re-runs SetSangPinZiLiaoCtrlState. All five are buttons, so the
    // qobject_cast never fails.
    for (QObject* sender : {static_cast<QObject*>(ChkSangPin), static_cast<QObject*>(RbSangPin),
                            static_cast<QObject*>(RbSpFenLei), static_cast<QObject*>(ChkPinMin),
                            static_cast<QObject*>(ChkXinHao)})
        connect(qobject_cast<QAbstractButton*>(sender), &QAbstractButton::toggled, this,
                &TonJiTiaoJianPanel::SetSangPinZiLiaoCtrlState);
    connect(BtnSangPin, &QPushButton::clicked, this, &TonJiTiaoJianPanel::PickProduct);
    // The chosen category's code and set are kept in SpFlCode and SpFlSet, while only the path is
    // shown.
    connect(BtnSpFenLei, &QPushButton::clicked, this,
            [this] { PickCategory(SpFlCode, SpFlSet, EdtSpFlPath, QStringLiteral("spfl")); });
    connect(WangLai.namePick, &QPushButton::clicked, this, [this] {
        PickName(WangLai, QStringLiteral("TFrmWangLaiDanWeiGuanLi"), QStringLiteral("dwmc"));
    });
    connect(WangLai.categoryPick, &QPushButton::clicked, this, [this] {
        PickCategory(WangLai.code, WangLai.set, WangLai.path, QStringLiteral("wldwfl"));
    });
    connect(JinSouRen.namePick, &QPushButton::clicked, this, [this] {
        PickName(JinSouRen, QStringLiteral("TFrmYuanGonZiLiaoGuanLi"), QStringLiteral("ygxm"));
    });
    connect(JinSouRen.categoryPick, &QPushButton::clicked, this, [this] {
        PickCategory(JinSouRen.code, JinSouRen.set, JinSouRen.path, QStringLiteral("ygfl"));
    });

    LblZuoFei = new QLabel(QStringLiteral("已作废的单据不列入统计"), this);
    LblZuoFei->setStyleSheet(QStringLiteral("color: #c00000;"));
    page->addWidget(LblZuoFei);
    BtnSengCen = new QPushButton(QStringLiteral("生成报表"), this);
    BtnSengCen->setMinimumHeight(30);
    page->addWidget(BtnSengCen);
    page->addStretch(1);
    connect(BtnSengCen, &QPushButton::clicked, this, &TonJiTiaoJianPanel::generateRequested);

    // textActivated fires only on a user's choice. SetUp applies its initial period itself.
    connect(cbb3, &QComboBox::textActivated, this, &TonJiTiaoJianPanel::ApplyQuickPeriod);
    connect(dtpQ, &QDateEdit::editingFinished, this, &TonJiTiaoJianPanel::SnapDates);
    connect(dtpZ, &QDateEdit::editingFinished, this, &TonJiTiaoJianPanel::SnapDates);
    // In MonthsOnChange mode every date change snaps at once, and the other modes snap only when
    // editing finishes. SnapDates blocks the date signals while writing, so it does not trigger
    // itself again.
    const auto onChange = [this] {
        if (fSnap == Snap::MonthsOnChange)
            SnapDates();
    };
    connect(dtpQ, &QDateEdit::dateChanged, this, onChange);
    connect(dtpZ, &QDateEdit::dateChanged, this, onChange);

    // Applies the initial enabling for the unticked boxes.
    SetWangLaiDanWeiCtrlState();
    SetJinSouRenCtrlState();
    SetSangPinZiLiaoCtrlState();
}

// g must be a member of the panel (WangLai or JinSouRen), because the toggled handlers keep a
// reference to it.
void TonJiTiaoJianPanel::BuildGroup(Group& g, const QString& title, const QString& nameRadio,
                                    const QString& categoryRadio)
{
    g.frame = new QGroupBox(this);
    auto* grid = new QGridLayout(g.frame);
    g.box = new QCheckBox(title, g.frame);
    g.byName = new QRadioButton(nameRadio, g.frame);
    g.byName->setChecked(true);
    g.relation = RelationBox(g.frame);
    g.name = new QLineEdit(g.frame);
    g.namePick = PickButton(QStringLiteral(">"), g.frame);
    g.byCategory = new QRadioButton(categoryRadio, g.frame);
    g.categoryRelation = FixedRelation(g.frame);
    g.path = new QLineEdit(g.frame);
    g.path->setReadOnly(true);
    g.categoryPick = PickButton(QStringLiteral(">"), g.frame);
    g.children = new QCheckBox(QStringLiteral("含子分类"), g.frame);
    grid->addWidget(g.box, 0, 0, 1, 4);
    grid->addWidget(g.byName, 1, 0);
    grid->addWidget(g.relation, 1, 1);
    grid->addWidget(g.name, 1, 2);
    grid->addWidget(g.namePick, 1, 3);
    grid->addWidget(g.byCategory, 2, 0);
    grid->addWidget(g.categoryRelation, 2, 1);
    grid->addWidget(g.path, 2, 2);
    grid->addWidget(g.categoryPick, 2, 3);
    grid->addWidget(g.children, 3, 1, 1, 3);
    grid->setColumnStretch(2, 1);
    for (QAbstractButton* b :
         {static_cast<QAbstractButton*>(g.box), static_cast<QAbstractButton*>(g.byName),
          static_cast<QAbstractButton*>(g.byCategory)})
        connect(b, &QAbstractButton::toggled, this, [this, &g] { SetGroupState(g); });
}

// Signals of the period list are blocked while it is refilled. The initial period is then applied
// directly; an unknown name leaves the dates unchanged.
void TonJiTiaoJianPanel::SetUp(PeriodList periods, const QString& initialPeriod, Snap snap)
{
    fPeriods = periods;
    fSnap = snap;
    const QSignalBlocker quiet(cbb3);
    cbb3->clear();
    cbb3->addItems(QuickPeriodNames(periods));
    cbb3->setCurrentText(initialPeriod);
    ApplyQuickPeriod(initialPeriod);
}

// A group hidden here reports visible = false in Conditions, so it is neither checked nor filtered
// on.
void TonJiTiaoJianPanel::SetGroupsVisible(bool partner, bool handler, bool product)
{
    WangLai.frame->setVisible(partner);
    JinSouRen.frame->setVisible(handler);
    SpFrame->setVisible(product);
}

// The period is worked out from Today(). The date signals are blocked, so a quick period is not
// snapped.
void TonJiTiaoJianPanel::ApplyQuickPeriod(const QString& name)
{
    const std::optional<DatePeriod> period = QuickPeriod(fPeriods, name, Today());
    if (!period)
        return;
    const QSignalBlocker q1(dtpQ);
    const QSignalBlocker q2(dtpZ);
    dtpQ->setDate(period->start);
    dtpZ->setDate(period->end);
}

// Snap::Years uses WholeYears, and every other snapping mode uses WholeMonths. Both dates are
// replaced with the result.
void TonJiTiaoJianPanel::SnapDates()
{
    if (fSnap == Snap::None)
        return;
    const DatePeriod now{dtpQ->date(), dtpZ->date()};
    const DatePeriod whole = fSnap == Snap::Years ? WholeYears(now) : WholeMonths(now);
    const QSignalBlocker q1(dtpQ);
    const QSignalBlocker q2(dtpZ);
    dtpQ->setDate(whole.start);
    dtpZ->setDate(whole.end);
}

// An unticked group disables everything but its own box. Otherwise only the row of the chosen
// radio is enabled.
void TonJiTiaoJianPanel::SetGroupState(Group& g)
{
    const bool on = g.box->isChecked();
    const bool byName = on && g.byName->isChecked();
    const bool byCategory = on && g.byCategory->isChecked();
    g.byName->setEnabled(on);
    g.byCategory->setEnabled(on);
    g.relation->setEnabled(byName);
    g.name->setEnabled(byName);
    g.namePick->setEnabled(byName);
    g.path->setEnabled(byCategory);
    g.categoryPick->setEnabled(byCategory);
    g.children->setEnabled(byCategory);
}

void TonJiTiaoJianPanel::SetWangLaiDanWeiCtrlState()
{
    SetGroupState(WangLai);
}

void TonJiTiaoJianPanel::SetJinSouRenCtrlState()
{
    SetGroupState(JinSouRen);
}

// The pick button follows only the group box, so it stays enabled in category mode. The name and
// model edits also need their own boxes.
void TonJiTiaoJianPanel::SetSangPinZiLiaoCtrlState()
{
    const bool on = ChkSangPin->isChecked();
    const bool byProduct = on && RbSangPin->isChecked();
    const bool byCategory = on && RbSpFenLei->isChecked();
    RbSangPin->setEnabled(on);
    RbSpFenLei->setEnabled(on);
    BtnSangPin->setEnabled(on);
    ChkPinMin->setEnabled(byProduct);
    ChkXinHao->setEnabled(byProduct);
    CbbPinMin->setEnabled(byProduct && ChkPinMin->isChecked());
    EdtPinMin->setEnabled(byProduct && ChkPinMin->isChecked());
    CbbXinHao->setEnabled(byProduct && ChkXinHao->isChecked());
    EdtXinHao->setEnabled(byProduct && ChkXinHao->isChecked());
    EdtSpFlPath->setEnabled(byCategory);
    BtnSpFenLei->setEnabled(byCategory);
    ChkSpHanZiLei->setEnabled(byCategory);
}

// A cancelled or empty pick leaves the name unchanged. Otherwise the name comes from the first
// row; if the field is missing, the edit also stays unchanged.
void TonJiTiaoJianPanel::PickName(Group& g, const QString& listClass, const QString& field)
{
    zn::data::MemDataSet chosen;
    if (!PickRecord(listClass, window(), &fDm, chosen) || chosen.rowCount() == 0)
        return;
    const int i = chosen.fieldIndex(field);
    if (i >= 0)
        g.name->setText(chosen.value(0, i).toString());
}

// Ticks both "品名" and "型号" and sets both relations to "等于". The toggled signals then re-enable the
// controls. A field the picker lacks leaves its edit empty.
void TonJiTiaoJianPanel::PickProduct()
{
    zn::data::MemDataSet chosen;
    if (!PickRecord(QStringLiteral("TFrmSangPinZiLiaoGuanLi"), window(), &fDm, chosen) ||
        chosen.rowCount() == 0)
        return;
    ChkPinMin->setChecked(true);
    ChkXinHao->setChecked(true);
    CbbPinMin->setCurrentText(QStringLiteral("等于"));
    CbbXinHao->setCurrentText(QStringLiteral("等于"));
    const int name = chosen.fieldIndex(QStringLiteral("spmc"));
    const int model = chosen.fieldIndex(QStringLiteral("xhgg"));
    EdtPinMin->setText(name >= 0 ? chosen.value(0, name).toString() : QString());
    EdtXinHao->setText(model >= 0 ? chosen.value(0, model).toString() : QString());
}

// The current code is passed to the chooser. A cancel leaves code, set and path unchanged.
void TonJiTiaoJianPanel::PickCategory(QString& code, QString& set, QLineEdit* path,
                                      const QString& table)
{
    const std::optional<CategoryChoice> choice = ChooseCategory(fDm, window(), table, code);
    if (!choice)
        return;
    path->setText(choice->path);
    code = choice->code;
    set = choice->set;
}

// Not const: it trims every line edit under the panel in place and, with UpperNames, upper-cases
// the partner and handler names. This gives the Overall view the upper-cased values it expects.
TonJiConditions TonJiTiaoJianPanel::Conditions()
{
    for (QLineEdit* e : findChildren<QLineEdit*>())
        Trim(e);
    if (UpperNames) {
        Upper(WangLai.name);
        Upper(JinSouRen.name);
    }
    TonJiConditions c;
    c.start = dtpQ->date();
    c.end = dtpZ->date();
    // An unticked box leaves the optional empty, which means no filter and "不限" in the record.
    if (ChkZangKuan->isChecked())
        c.settled = CbbZangKuan->currentText() == u"已结清";
    if (ChkSenHe->isChecked())
        c.audited = CbbSenHe->currentText() == u"已审核";
    const auto group = [](const Group& g) {
        GroupCondition r;
        // isHidden reflects only SetGroupsVisible, so a group still counts as visible before the
        // window is shown, when isVisible would be false.
        r.visible = !g.frame->isHidden();
        r.on = g.box->isChecked();
        r.byName = g.byName->isChecked();
        r.relation = g.relation->currentText();
        r.name = g.name->text();
        r.path = g.path->text();
        r.code = g.code;
        r.set = g.set;
        // The widgets' states are copied even where they are disabled. The checks and the where
        // text rely on on, byName and nameOn to ignore the rest.
        r.withChildren = g.children->isChecked();
        return r;
    };
    c.partner = group(WangLai);
    c.handler = group(JinSouRen);
    ProductCondition& p = c.product;
    p.visible = !SpFrame->isHidden();
    p.on = ChkSangPin->isChecked();
    p.byProduct = RbSangPin->isChecked();
    p.nameOn = ChkPinMin->isChecked();
    p.nameRelation = CbbPinMin->currentText();
    p.name = EdtPinMin->text();
    p.modelOn = ChkXinHao->isChecked();
    p.modelRelation = CbbXinHao->currentText();
    p.model = EdtXinHao->text();
    p.path = EdtSpFlPath->text();
    p.code = SpFlCode;
    p.set = SpFlSet;
    p.withChildren = ChkSpHanZiLei->isChecked();
    return c;
}

}  // namespace zn::client
