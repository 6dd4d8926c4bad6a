/*
 * Edits the one-row settings table xtsz. One tab holds the company details, the other the decimal
 * places and three auto-remember flags. OnShown fills the controls from XtszInfo(), and ShowXtsz
 * and Xtsz map the same TXtszInfo fields onto the controls and back. btn1Click trims the texts,
 * reads them back and sends SaveSql's delete and insert with command CmdXtszChanged under
 * QxXiTonSeZhi. Only when the server accepts does it store the values in XtszInfo() and accept the
 * dialog.
 */
#include "client/settings/frmxitonsezhi.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "client/core/clientcontext.h"
#include "client/core/sujumukuai.h"
#include "shared/contract.h"
#include "shared/sqltext.h"
#include "shared/widgets/formhelpers.h"
#include "shared/widgets/my_dlgbox.h"

namespace zn::client {

namespace {

// The upper bound of the three decimal spin boxes, so each decimal count runs from 0 to 4.
constexpr int kMaxDecimals = 4;

QLineEdit* NewEdit(const char* name, int maxLength)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(QLatin1String(name));
    // QLineEdit cuts a longer text at the limit, so a stored value longer than this is shown cut.
    // The next save then writes the cut value.
    edit->setMaxLength(maxLength);
    return edit;
}

QSpinBox* NewSpin(const char* name)
{
    auto* spin = new QSpinBox;
    spin->setObjectName(QLatin1String(name));
    // QSpinBox clamps setValue into its range, so a stored 6 would show as 4 and be saved as 4.
    spin->setRange(0, kMaxDecimals);
    spin->setMinimumWidth(80);
    return spin;
}

QCheckBox* NewCheck(const char* name, const QString& caption)
{
    auto* box = new QCheckBox(caption);
    box->setObjectName(QLatin1String(name));
    return box;
}

// Gives the flag as an unquoted 1 or 0 for the insert statement.
QString Flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

}  // namespace

TFrmXiTonSeZhi::TFrmXiTonSeZhi(TDm1& dm, QWidget* parent) : TFrmBase(dm, parent)
{
    setObjectName(QStringLiteral("FrmXiTonSeZhi"));
    setWindowTitle(QStringLiteral("系统设置"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    BuildControls();
}

TFrmXiTonSeZhi::~TFrmXiTonSeZhi() = default;

void TFrmXiTonSeZhi::BuildControls()
{
    // The save and cancel buttons sit in the white header next to the title, not below the tabs.
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("pnlTop"));
    header->setAutoFillBackground(true);
    header->setStyleSheet(QStringLiteral("#pnlTop { background: white; }"));
    auto* title = new QLabel(QStringLiteral("    系统设置"));
    title->setStyleSheet(QStringLiteral("QLabel { font-size: 16px; font-weight: bold; }"));
    btn1 = new QPushButton(QStringLiteral("保存"));
    btn1->setObjectName(QStringLiteral("btn1"));
    btn1->setAutoDefault(false);
    btn2 = new QPushButton(QStringLiteral("取消"));
    btn2->setObjectName(QStringLiteral("btn2"));
    btn2->setAutoDefault(false);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->addWidget(title, 1);
    headerRow->addWidget(btn1);
    headerRow->addWidget(btn2);

    edtGsmc = NewEdit("edtGsmc", 50);
    edtLxdz = NewEdit("edtLxdz", 60);
    edtLxr = NewEdit("edtLxr", 10);
    edtLxdh = NewEdit("edtLxdh", 30);
    edtCz = NewEdit("edtCz", 20);
    edtYb = NewEdit("edtYb", 6);
    EdtWangZan = NewEdit("EdtWangZan", 50);
    edtDzyx = NewEdit("edtDzyx", 30);
    auto* company = new QGroupBox(QStringLiteral("使用单位信息"));
    company->setObjectName(QStringLiteral("GroupBox1"));
    auto* companyForm = new QFormLayout(company);
    companyForm->addRow(QStringLiteral("公司名称"), edtGsmc);
    companyForm->addRow(QStringLiteral("联系地址"), edtLxdz);
    companyForm->addRow(QStringLiteral("联系人"), edtLxr);
    companyForm->addRow(QStringLiteral("联系电话"), edtLxdh);
    companyForm->addRow(QStringLiteral("传真"), edtCz);
    companyForm->addRow(QStringLiteral("邮编"), edtYb);
    companyForm->addRow(QStringLiteral("公司网站"), EdtWangZan);
    companyForm->addRow(QStringLiteral("电子邮件"), edtDzyx);
    auto* userPage = new QWidget;
    userPage->setObjectName(QStringLiteral("TabSheet1"));
    auto* userColumn = new QVBoxLayout(userPage);
    userColumn->addWidget(company);
    userColumn->addStretch();

    seDjxsw = NewSpin("seDjxsw");
    seSlxs = NewSpin("seSlxs");
    seJexs = NewSpin("seJexs");
    ChkSangPinMin = NewCheck("ChkSangPinMin", QStringLiteral("自动记住新商品"));
    ChkYuanGon = NewCheck("ChkYuanGon", QStringLiteral("自动记住新员工"));
    ChkWangLaiDanWei = NewCheck("ChkWangLaiDanWei", QStringLiteral("自动记住新往来单位"));
    auto* decimals = new QFormLayout;
    decimals->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    decimals->addRow(QStringLiteral("单价小数位"), seDjxsw);
    decimals->addRow(QStringLiteral("数量小数位"), seSlxs);
    decimals->addRow(QStringLiteral("金额小数位"), seJexs);
    auto* hint =
        new QLabel(QStringLiteral("建议只在账套初建时修改小数位数, 如在账套内已有送货记录\n"
                                  "的情况下修改小数位数, 将会影响已存在单据的计算精度."));
    hint->setObjectName(QStringLiteral("lblTiShi"));
    hint->setStyleSheet(QStringLiteral("QLabel { color: red; }"));
    auto* numberPage = new QWidget;
    numberPage->setObjectName(QStringLiteral("TabSheet2"));
    auto* numberColumn = new QVBoxLayout(numberPage);
    numberColumn->addLayout(decimals);
    numberColumn->addSpacing(8);
    numberColumn->addWidget(ChkSangPinMin);
    numberColumn->addWidget(ChkYuanGon);
    numberColumn->addWidget(ChkWangLaiDanWei);
    numberColumn->addSpacing(8);
    numberColumn->addWidget(hint);
    numberColumn->addStretch();

    pgc1 = new QTabWidget;
    pgc1->setObjectName(QStringLiteral("pgc1"));
    pgc1->addTab(userPage, QStringLiteral("用户信息设置"));
    pgc1->addTab(numberPage, QStringLiteral("数字精度设置"));

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    main->addWidget(header);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(10, 10, 10, 10);
    body->addWidget(pgc1);
    main->addLayout(body, 1);
    setFixedSize(460, 420);

    connect(btn1, &QPushButton::clicked, this, &TFrmXiTonSeZhi::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &QDialog::reject);
}

// Each time the dialog shows, HasSave is reset and the controls are refilled from the client's
// current settings. Edits left from an earlier cancel are discarded this way.
void TFrmXiTonSeZhi::OnShown()
{
    HasSave = false;
    ShowXtsz(XtszInfo());
}

void TFrmXiTonSeZhi::ShowXtsz(const TXtszInfo& x)
{
    seDjxsw->setValue(x.DanJiaXiaoSu);
    seSlxs->setValue(x.SuLiangXiaoSu);
    seJexs->setValue(x.JinEXiaoSu);
    edtGsmc->setText(x.GonSiMin);
    edtLxdz->setText(x.GonSiDiZhi);
    edtLxr->setText(x.LianXiRen);
    edtLxdh->setText(x.DianHua);
    edtCz->setText(x.CuanZen);
    edtYb->setText(x.YouBian);
    EdtWangZan->setText(x.WangZan);
    edtDzyx->setText(x.YouJian);
    ChkSangPinMin->setChecked(x.ZiDonJiSangPin);
    ChkYuanGon->setChecked(x.ZiDonJiYuanGon);
    ChkWangLaiDanWei->setChecked(x.ZiDonJiKeHu);
}

// Reads the controls as they stand, with no checks. The decimal range and the text lengths are
// enforced by the controls themselves.
TXtszInfo TFrmXiTonSeZhi::Xtsz() const
{
    TXtszInfo x;
    x.DanJiaXiaoSu = seDjxsw->value();
    x.SuLiangXiaoSu = seSlxs->value();
    x.JinEXiaoSu = seJexs->value();
    x.GonSiMin = edtGsmc->text();
    x.GonSiDiZhi = edtLxdz->text();
    x.LianXiRen = edtLxr->text();
    x.DianHua = edtLxdh->text();
    x.CuanZen = edtCz->text();
    x.YouBian = edtYb->text();
    x.WangZan = EdtWangZan->text();
    x.YouJian = edtDzyx->text();
    x.ZiDonJiSangPin = ChkSangPinMin->isChecked();
    x.ZiDonJiYuanGon = ChkYuanGon->isChecked();
    x.ZiDonJiKeHu = ChkWangLaiDanWei->isChecked();
    return x;
}

QStringList TFrmXiTonSeZhi::SaveSql(const TXtszInfo& x)
{
    // The order must match the column list below: three decimals, seven quoted texts from
    // QuotedList (gsm to wz), three flags, then yj. That is 3 + 7 + 3 + 1 = 14 columns. Example:
    // decimals 2, 3, 2 with flags on, off, on give "2,3,2,<seven texts>,1,0,1,<yj>".
    const QStringList values{
        QString::number(x.DanJiaXiaoSu),
        QString::number(x.SuLiangXiaoSu),
        QString::number(x.JinEXiaoSu),
        zn::sql::QuotedList(
            {x.GonSiMin, x.GonSiDiZhi, x.LianXiRen, x.DianHua, x.CuanZen, x.YouBian, x.WangZan}),
        Flag(x.ZiDonJiSangPin),
        Flag(x.ZiDonJiYuanGon),
        Flag(x.ZiDonJiKeHu),
        zn::sql::Quoted(x.YouJian),
    };
    // The delete comes first, so after both statements the table holds only this row.
    return {QStringLiteral("delete from xtsz"),
            QStringLiteral("insert into xtsz(djxsw, slxsw, jexsw, gsm, gsdz, lxr, dh, cz, yb, wz, "
                           "zdjxsp, zdjxyg, zdjxwldw, yj) values (") +
                values.join(QLatin1Char(',')) + QLatin1Char(')')};
}

bool TFrmXiTonSeZhi::btn1Click()
{
    // Texts are trimmed in the controls before they are read, so the saved values and the values
    // on screen agree.
    TrimFormTexts(this);
    const TXtszInfo settings = Xtsz();
    TCommandInfo cmd;
    cmd.MessageID = CmdXtszChanged;
    QString reStr;
    bool ok = false;
    {
        const BusyScope busy = Busy();
        ok = Dm().dmExcSql(SaveSql(settings), {QStringLiteral("select * from xtsz")}, reStr,
                           busy.TiShi(), cmd, QxXiTonSeZhi);
    }
    // On failure the dialog stays open, HasSave stays false and the client keeps its old settings.
    if (!ok) {
        ShowInfo(QStringLiteral("系统设置保存失败!") + reStr);
        return false;
    }
    HasSave = true;
    // The client's settings change only after the server has accepted them, so it never holds
    // values that were not saved.
    XtszInfo() = settings;
    accept();
    return true;
}

}  // namespace zn::client
