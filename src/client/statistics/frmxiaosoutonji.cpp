/*
 * Implements the sales statistics reports as one class, configured by a Report entry from a fixed
 * table. Each entry names its menu entry, class, caption, settings names, print class, columns,
 * Family and By. ReportSql builds the grouped query: the ZenTi family sums note totals from
 * shdzbst, and the MinXi family sums quantities and amounts, from the lines or from each note's
 * line totals. After a load, BindSeries plots the result's rq labels on a category axis, with
 * ChartPeriods filling in empty date periods. Each numeric column is drawn as one line series,
 * with its own check box and colour box. Series colours are read from the settings in ShowKind and
 * written back in OnClosing.
 */
#include "client/statistics/frmxiaosoutonji.h"

#include <algorithm>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QPainter>
#include <QPixmap>
#include <QTabWidget>
#include <QValueAxis>
#include <QVBoxLayout>

#include "client/core/gridactions.h"
#include "client/core/lbzdsetpro.h"
#include "client/statistics/tonjitiaojian.h"
#include "platform/dataset/decimal.h"
#include "platform/grid/datagrid.h"
#include "shared/contract.h"

namespace zn::client {

namespace {

using F = TFrmXiaoSouTonJiBase::Family;
using B = TFrmXiaoSouTonJiBase::By;

// A colour the colour boxes offer: the name stored in the settings, the caption shown, and its RGB
// value.
struct NamedColour {
    const char* name;
    const char* caption;
    QRgb rgb;
};

constexpr NamedColour kColours[] = {
    {"clRed", "红色", 0xff0000},       {"clGreen", "绿色", 0x008000},
    {"clYellow", "黄色", 0xffff00},    {"clBlue", "蓝色", 0x0000ff},
    {"clMaroon", "褐红色", 0x800000},  {"clPurple", "紫色", 0x800080},
    {"clBlack", "黑色", 0x000000},     {"clNavy", "藏青色", 0x000080},
    {"clOlive", "橄榄色", 0x808000},   {"clTeal", "青色", 0x008080},
    {"clGray", "灰色", 0x808080},      {"clLime", "亮绿色", 0x00ff00},
    {"clFuchsia", "紫红色", 0xff00ff}, {"clAqua", "浅蓝色", 0x00ffff},
};

// Matches names without regard to letter case. An unknown or empty name falls back to red.
QColor ColourOf(const QString& name)
{
    for (const NamedColour& c : kColours) {
        if (name.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return QColor(c.rgb);
    }
    return QColor(Qt::red);
}

// A 14x14 icon filled with the colour and framed in dark gray. The rectangle from 0 to 13 covers
// the outermost pixels.
QIcon Swatch(QRgb rgb)
{
    QPixmap p(14, 14);
    p.fill(QColor(rgb));
    QPainter painter(&p);
    painter.setPen(Qt::darkGray);
    painter.drawRect(0, 0, 13, 13);
    return QIcon(p);
}

constexpr int kMarkerSize = 6;

// More labels than this under the chart are written over each other.
constexpr int kMaxChartLabels = 24;

double NumberOf(const QVariant& v)
{
    if (v.canConvert<zn::data::Decimal>() && v.userType() == qMetaTypeId<zn::data::Decimal>())
        return v.value<zn::data::Decimal>().toDouble();
    return v.toDouble();
}

}  // namespace

// The table is built once on the first call, so the pointers FindReport returns into it stay
// valid.
const QList<TFrmXiaoSouTonJiBase::Report>& TFrmXiaoSouTonJiBase::Reports()
{
    const auto r = [](MenuCmd entry, const char16_t* cls, const char16_t* caption,
                      const char16_t* sname, const char16_t* kind, const char16_t* print,
                      TLbzdSetProcedure cols, Family f, By by) {
        return Report{entry,
                      QString::fromUtf16(cls),
                      QString::fromUtf16(caption),
                      QString::fromUtf16(sname),
                      QString::fromUtf16(kind),
                      QString::fromUtf16(print),
                      cols,
                      f,
                      by};
    };
    // Eleven reports: the detail family by day, month, year, customer, handler and product, and
    // the overall family by the same groupings except product.
    static const QList<Report> reports{
        r(MenuCmd::MinXiAnRi, u"TFrmXiaoSouMinXiTonJiAnRi", u"销售明细情况日报表",
          u"XsMxtjAnRSName", u"XsMxtjAnRMb", u"TFrmxiaoSouMinXitonJiDaYinAnRiQi",
          XiaoSouMinXiAnRiQiZbzdSetPro, F::MinXi, B::Day),
        r(MenuCmd::MinXiAnYue, u"TFrmXiaoSouMinXiTonJiAnYue", u"销售明细情况月报表",
          u"XsMxtjAnYSName", u"XsMxtjAnYMb", u"TFrmxiaoSouMinXitonJiDaYinAnRiQi",
          XiaoSouMinXiAnRiQiZbzdSetPro, F::MinXi, B::Month),
        r(MenuCmd::MinXiAnNian, u"TFrmXiaoSouMinXiTonJiAnNian", u"销售明细情况年报表",
          u"XsMxtjAnNSName", u"XsMxtjAnNMb", u"TFrmxiaoSouMinXitonJiDaYinAnRiQi",
          XiaoSouMinXiAnRiQiZbzdSetPro, F::MinXi, B::Year),
        r(MenuCmd::MinXiAnKeHu, u"TFrmXiaoSouMinxiTonJiAnKeHu", u"销售明细情况客户报表",
          u"XsMxtjAnKhSName", u"XsMxtjAnKhMb", u"TFrmXiaoSouMinXiTonJiAnKehuDaYin",
          XiaoSouMinXiAnKeHuZbzdSetPro, F::MinXi, B::Customer),
        r(MenuCmd::MinXiAnJinSouRen, u"TFrmXiaoSouMinxiTonJiAnJinSouRen", u"销售明细情况经手人报表",
          u"XsMxtjAnJsrSName", u"XsMxtjAnJsrMb", u"TFrmXiaoSouMinXiTonJiDaYinAnJinSouRen",
          XiaoSouMinXiAnJinSouRenZbzdSetPro, F::MinXi, B::Handler),
        r(MenuCmd::MinXiAnSangPin, u"TFrmXiaoSouMinxiTonJiAnSangPin", u"销售明细统计商品报表",
          u"XsMxtjAnSpSName", u"XsMxtjAnSpMb", u"TFrmXiaoSouMinXiTonJiDaYinAnSangPin",
          XiaoSouMinXiAnSangPinZbzdSetPro, F::MinXi, B::Product),
        r(MenuCmd::ZenTiAnRi, u"TFrmXiaoSouZenTiTonJiAnRi", u"销售整体情况日报表", u"XstjAnRSName",
          u"XstjAnRMb", u"TFrmxiaoSouZenTitonJiDaYinAnRiQi", XiaoSouZenTiAnRiQiZbzdSetPro, F::ZenTi,
          B::Day),
        r(MenuCmd::ZenTiAnYue, u"TFrmXiaoSouZenTiTonJiAnYue", u"销售整体情况月报表",
          u"XstjAnYSName", u"XstjAnYMb", u"TFrmxiaoSouZenTitonJiDaYinAnRiQi",
          XiaoSouZenTiAnRiQiZbzdSetPro, F::ZenTi, B::Month),
        r(MenuCmd::ZenTiAnNian, u"TFrmXiaoSouZenTiTonJiAnNian", u"销售整体情况年报表",
          u"XstjAnNSName", u"XstjAnNMb", u"TFrmxiaoSouZenTitonJiDaYinAnRiQi",
          XiaoSouZenTiAnRiQiZbzdSetPro, F::ZenTi, B::Year),
        r(MenuCmd::ZenTiAnKeHu, u"TFrmXiaoSouZenTiTonJiAnKeHu", u"销售整体情况客户报表",
          u"XstjAnKhSName", u"XstjAnKhMb", u"TFrmXiaoSouZenTitonJiDaYinAnKeHu",
          XiaoSouZenTiAnKeHuZbzdSetPro, F::ZenTi, B::Customer),
        r(MenuCmd::ZenTiAnJinSouRen, u"TFrmXiaoSouZenTiTonJiAnJinSouRen", u"销售整体情况经手人报表",
          u"XstjAnJsrSName", u"XstjAnJsrMb", u"TFrmXiaoSouZenTiTonJiDanYinAnJinSouRen",
          XiaoSouZenTiAnJinSouRenZbzdSetPro, F::ZenTi, B::Handler),
    };
    return reports;
}

// Returns null when no report has this class name.
const TFrmXiaoSouTonJiBase::Report* TFrmXiaoSouTonJiBase::FindReport(const QString& className)
{
    for (const Report& r : Reports()) {
        if (r.className == className)
            return &r;
    }
    return nullptr;
}

bool TFrmXiaoSouTonJiBase::NeedsLines(By by, const TonJiConditions& c)
{
    // A product report always reads lines, and so does a report whose product condition is visible
    // and on. Every other report reads the note totals.
    return by == By::Product || (c.product.visible && c.product.on);
}

QString TFrmXiaoSouTonJiBase::ReportSql(Family family, By by, const TonJiConditions& c)
{
    // label becomes the rq column. group is used for both the group by and the order by.
    QString label, group;
    switch (by) {
        case By::Day:
            // By day, the date itself is both the label and the group.
            label = group = QStringLiteral("ywrq");
            break;
        case By::Month:
            label = QStringLiteral(
                "cast(extract(year from ywrq) as varchar(4)) || '年' || "
                "cast(extract(month from ywrq) as varchar(2)) || '月'");
            // Grouped and sorted on the year and month numbers, so 10月 comes after 9月, although
            // the label text alone would sort it before.
            group = QStringLiteral("extract(year from ywrq), extract(month from ywrq)");
            break;
        case By::Year:
            label = QStringLiteral("cast(extract(year from ywrq) as varchar(4)) || '年'");
            group = QStringLiteral("extract(year from ywrq)");
            break;
        // Names that differ only in letter case are one group, labelled with a name as it
        // was stored rather than in capitals; a product without a model by its name alone.
        case By::Customer:
            label = QStringLiteral("min(khmc)");
            group = QStringLiteral("upper(khmc)");
            break;
        case By::Handler:
            label = QStringLiteral("min(jsr)");
            group = QStringLiteral("upper(jsr)");
            break;
        case By::Product:
            label = QStringLiteral("min(spmc) || coalesce(' ' || min(xhgg), '')");
            group = QStringLiteral("upper(spmc), upper(xhgg)");
            break;
    }
    // By year, for example, this gives " group by extract(year from ywrq) order by extract(year
    // from ywrq) asc".
    const QString tail = QStringLiteral(" group by ") + group + QStringLiteral(" order by ") +
                         group + QStringLiteral(" asc");
    // Overall figures sum the note totals under the Overall view's where text.
    if (family == Family::ZenTi) {
        return QStringLiteral("select ") + label +
               QStringLiteral(
                   " rq, sum(djje) djze, sum(yhje) yhze, sum(yinsje) yinsze, "
                   "sum(yisje) yisze, sum(ysye) YSZYE, sum(ysfy) yfze from  shdzbst ") +
               TonJiSqlTiaoJian(c, TonJiView::Overall) + tail;
    }
    // A group whose quantities add up to zero has no average rather than failing the whole
    // report.
    const auto columns = [&label](const QString& sl, const QString& je) -> QString {
        // Gives the columns rq, zsl, pjj and zje. pjj is the total amount over the total quantity:
        // 10 units for 250 give 25.
        return QStringLiteral("select ") + label + QStringLiteral(" rq, sum(") + sl +
               QStringLiteral(") zsl, case when sum(") + sl +
               QStringLiteral(") = 0 then null else sum(") + je + QStringLiteral(") / sum(") + sl +
               QStringLiteral(") end pjj, sum(") + je + QStringLiteral(") zje ");
    };
    // The line query and the note query both use the Lines view's where text.
    const QString where = TonJiSqlTiaoJian(c, TonJiView::Lines);
    if (NeedsLines(by, c)) {
        return columns(QStringLiteral("sl"), QStringLiteral("je")) +
               QStringLiteral(" from shdmxst ") + where + tail;
    }
    // Without a product in it, the report sums the line totals each note carries: one row a
    // note instead of one a line. A note without lines is not in the lines either.
    return columns(QStringLiteral("mxsl"), QStringLiteral("mxje")) +
           QStringLiteral(" from shdzbst ") + where + QStringLiteral(" and mxts > 0") + tail;
}

// Returns the chart's x labels and, for each one, the result row it shows, or -1 when no row has
// that label.
TFrmXiaoSouTonJiBase::ChartAxis TFrmXiaoSouTonJiBase::ChartPeriods(By by, const QDate& start,
                                                                   const QDate& end,
                                                                   const QStringList& rowLabels)
{
    ChartAxis axis;
    const bool periods = by == By::Day || by == By::Month || by == By::Year;
    // For customers, handlers and products, or without a valid ascending range, each result row is
    // its own point, in result order.
    if (!periods || !start.isValid() || !end.isValid() || start > end) {
        axis.labels = rowLabels;
        for (int row = 0; row < rowLabels.size(); ++row)
            axis.rows << row;
        return axis;
    }
    // The labels the report query gives its rows: 2011-03-05, 2011年3月, 2011年.
    const auto labelOf = [by](const QDate& d) {
        switch (by) {
            case By::Day:
                return d.toString(QStringLiteral("yyyy-MM-dd"));
            case By::Month:
                return QStringLiteral("%1年%2月").arg(d.year()).arg(d.month());
            default:
                return QStringLiteral("%1年").arg(d.year());
        }
    };
    const auto next = [by](const QDate& d) {
        return by == By::Day ? d.addDays(1) : by == By::Month ? d.addMonths(1) : d.addYears(1);
    };
    // Month and year periods start at the first day of the period, so a start on the 15th still
    // yields that month's label first.
    QDate first = start;
    if (by == By::Month)
        first = QDate(start.year(), start.month(), 1);
    else if (by == By::Year)
        first = QDate(start.year(), 1, 1);
    // Every period from first to end gets a label. isValid ends the loop if stepping leaves the
    // valid date range.
    for (QDate d = first; d.isValid() && d <= end; d = next(d)) {
        const QString label = labelOf(d);
        axis.labels << label;
        // Matched by label text, so these labels must match the query's rq format exactly. A
        // period without a row maps to -1.
        axis.rows << int(rowLabels.indexOf(label));
    }
    return axis;
}

// The stored names of the offered colours, in table order.
QStringList TFrmXiaoSouTonJiBase::ColourNames()
{
    QStringList names;
    for (const NamedColour& c : kColours)
        names << QLatin1String(c.name);
    return names;
}

TFrmXiaoSouTonJiBase::TFrmXiaoSouTonJiBase(const Report& report, TDm1& dm, QWidget* parent)
    : TFrmTonJiBase(dm, parent), fReport(report)
{
    setWindowTitle(report.caption);
    // Makes the permission refusal name the action 统计.
    QuanXianHouZhui = QStringLiteral("统计");

    Chart = new QChart;
    Chart->setTitle(QStringLiteral("折线图"));
    // The legend is hidden because the check boxes already name the series.
    Chart->legend()->hide();
    ChartView = new QChartView(Chart);
    ChartView->setRenderHint(QPainter::Antialiasing);
    auto* chartPage = new QWidget;
    auto* chartLayout = new QVBoxLayout(chartPage);
    auto* switches = new QHBoxLayout;
    // The 3D box, then each series' check box and colour box, share this one row above the chart.
    Chk3D = new QCheckBox(QStringLiteral("3D"), chartPage);
    switches->addWidget(Chk3D);
    chartLayout->addLayout(switches);
    chartLayout->addWidget(ChartView, 1);
    connect(Chk3D, &QCheckBox::toggled, this, &TFrmXiaoSouTonJiBase::Set3D);

    // Each series' field matches a column that ReportSql gives its family.
    if (report.family == Family::MinXi) {
        AddSeries(QStringLiteral("总数量"), QStringLiteral("zsl"), QStringLiteral("ChkZonSuLiang"),
                  QStringLiteral("clRed"));
        AddSeries(QStringLiteral("均价"), QStringLiteral("pjj"), QStringLiteral("ChkJunJia"),
                  QStringLiteral("clGreen"));
        AddSeries(QStringLiteral("总金额"), QStringLiteral("zje"), QStringLiteral("ChkZonJinE"),
                  QStringLiteral("clYellow"));
    } else {
        AddSeries(QStringLiteral("单据总额"), QStringLiteral("djze"),
                  QStringLiteral("ChkDanJuZonE"), QStringLiteral("clRed"));
        AddSeries(QStringLiteral("优惠总额"), QStringLiteral("yhze"),
                  QStringLiteral("ChkYouHuiZonE"), QStringLiteral("clGreen"));
        AddSeries(QStringLiteral("应收总额"), QStringLiteral("yinsze"),
                  QStringLiteral("ChkYinSouZonE"), QStringLiteral("clYellow"));
        AddSeries(QStringLiteral("已收总额"), QStringLiteral("yisze"),
                  QStringLiteral("ChkYiSouZonE"), QStringLiteral("clBlue"));
        AddSeries(QStringLiteral("应收总余额"), QStringLiteral("YSZYE"),
                  QStringLiteral("ChkYinSouZonYuE"), QStringLiteral("clMaroon"));
        AddSeries(QStringLiteral("运费总额"), QStringLiteral("yfze"),
                  QStringLiteral("ChkYunFeiZonE"), QStringLiteral("clPurple"));
    }
    for (Series& s : ChartSeries) {
        switches->addWidget(s.check);
        switches->addWidget(s.colour);
    }
    switches->addStretch(1);

    // Here the grid sits on the second tab beside the chart, rather than alone.
    PgcJieGuo = new QTabWidget(this);
    PgcJieGuo->addTab(chartPage, QStringLiteral("折线图"));
    PgcJieGuo->addTab(DbGrd1, QStringLiteral("报表"));
    Content()->addWidget(PgcJieGuo);
}

TFrmXiaoSouTonJiBase::~TFrmXiaoSouTonJiBase() = default;

void TFrmXiaoSouTonJiBase::AddSeries(const QString& title, const QString& field,
                                     const QString& name, const QString& colour)
{
    Series s;
    s.title = title;
    s.field = field;
    s.name = name;
    s.check = new QCheckBox(title, this);
    s.check->setObjectName(name);
    s.check->setChecked(true);
    s.colour = new QComboBox(this);
    // The colour box is named ColorBox plus the check box's name without its first three letters:
    // ChkJunJia gives ColorBoxJunJia. That name is the key of the stored colour.
    s.colour->setObjectName(QStringLiteral("ColorBox") + name.mid(3));
    for (const NamedColour& c : kColours)
        s.colour->addItem(Swatch(c.rgb), QString::fromUtf8(c.caption), QLatin1String(c.name));
    // findData gives -1 for a name not in the table, which leaves no item selected.
    s.colour->setCurrentIndex(s.colour->findData(colour));
    s.line = new QLineSeries(Chart);
    s.line->setName(title);
    s.line->setMarkerSize(kMarkerSize);
    s.line->setPointLabelsVisible(false);
    Chart->addSeries(s.line);
    ChartSeries.append(s);
    // The lambdas capture the index rather than s, because s is a local copy.
    const int index = int(ChartSeries.size()) - 1;
    Recolour(ChartSeries[index]);
    connect(s.check, &QCheckBox::toggled, this, [this, index](bool on) {
        ChartSeries[index].line->setVisible(on);
        ChartSeries[index].colour->setEnabled(on);
    });
    connect(s.colour, &QComboBox::currentIndexChanged, this,
            [this, index] { Recolour(ChartSeries[index]); });
}

void TFrmXiaoSouTonJiBase::Recolour(Series& s)
{
    QPen pen(ColourOf(s.colour->currentData().toString()));
    // The 3D state doubles the pen width from 2 to 4.
    pen.setWidth(Chk3D->isChecked() ? 4 : 2);
    s.line->setPen(pen);
    s.line->setBrush(pen.color());
    // Square markers in the series' colour.
    QImage marker(kMarkerSize, kMarkerSize, QImage::Format_ARGB32_Premultiplied);
    marker.fill(pen.color());
    // Replaces the default marker with a solid square of kMarkerSize pixels in the line's colour.
    s.line->setLightMarker(marker);
}

void TFrmXiaoSouTonJiBase::Set3D(bool on)
{
    // Recoloured first, so the pen width follows the new 3D state.
    for (Series& s : ChartSeries)
        Recolour(s);
    if (!on) {
        // setGraphicsEffect deletes any effect already installed, so passing null removes the
        // shadow.
        Chart->setGraphicsEffect(nullptr);
        return;
    }
    // Raised lines: a shadow under each gives them depth.
    auto* shadow = new QGraphicsDropShadowEffect;
    shadow->setOffset(4, 4);
    shadow->setBlurRadius(6);
    shadow->setColor(QColor(0, 0, 0, 110));
    Chart->setGraphicsEffect(shadow);
}

void TFrmXiaoSouTonJiBase::Configure()
{
    sName = fReport.sName;
    ZbzdSetPro = fReport.columns;
    TonJiQx = QxXiaoSouTonJi;
    QuanXianQianZui = QStringLiteral("销售情况");
    DanJuMuBanName = fReport.kind;
    DanJuDaYinClass = fReport.printClass;
    const bool detail = fReport.family == Family::MinXi;
    // Only month and year reports change the period list and the snapping. The others keep the
    // base's defaults: statistics periods from 前1月, with no snapping.
    switch (fReport.by) {
        case By::Month:
            Periods = PeriodList::MonthReport;
            // A detail month report starts at 今年 and snaps to whole months. An overall month
            // report starts at 近6月 and snaps only on change.
            InitialPeriod = detail ? QStringLiteral("今年") : QStringLiteral("近6月");
            DateSnap = detail ? TonJiTiaoJianPanel::Snap::Months
                              : TonJiTiaoJianPanel::Snap::MonthsOnChange;
            break;
        case By::Year:
            Periods = PeriodList::YearReport;
            InitialPeriod = QStringLiteral("近3年");
            DateSnap = TonJiTiaoJianPanel::Snap::Years;
            break;
        default:
            break;
    }
    // UpperNames is set for the overall reports only.
    Panel->UpperNames = !detail;
}

void TFrmXiaoSouTonJiBase::ShowKind()
{
    const bool detail = fReport.family == Family::MinXi;
    // Customer reports hide the first group. Handler reports hide the second unless they are
    // detail reports. The third group shows only in detail reports not grouped by product.
    Panel->SetGroupsVisible(fReport.by != By::Customer, detail || fReport.by != By::Handler,
                            detail && fReport.by != By::Product);
    for (Series& s : ChartSeries) {
        // Reads the stored colour name under the box's object name, with the current colour as
        // default. A name not in the table leaves the box unchanged.
        const QString colour =
            ReadSetting(s.colour->objectName(), s.colour->currentData().toString());
        const int i = s.colour->findData(colour);
        if (i >= 0)
            s.colour->setCurrentIndex(i);
    }
}

void TFrmXiaoSouTonJiBase::OnClosing()
{
    // Saves each box's colour name under the same key ShowKind reads.
    for (const Series& s : ChartSeries)
        WriteSetting(s.colour->objectName(), s.colour->currentData().toString());
}

bool TFrmXiaoSouTonJiBase::SetSqlTiaoJian()
{
    // The query builds its where text from the conditions: each report reads its own view.
    fConditions = Panel->Conditions();
    CdsTonJiTiaoJian = TonJiTiaoJianCds(fConditions);
    return true;
}

bool TFrmXiaoSouTonJiBase::OpenDb()
{
    return QueryInto(ReportSql(fReport.family, fReport.by, fConditions));
}

void TFrmXiaoSouTonJiBase::SetJieGuoCap()
{
    SetSumFooters(*DbGrd1, fReport.family == Family::MinXi
                               ? QStringList{QStringLiteral("zsl"), QStringLiteral("zje")}
                               : QStringList{QStringLiteral("djze"), QStringLiteral("yhze"),
                                             QStringLiteral("yinsze"), QStringLiteral("yisze"),
                                             QStringLiteral("yszye"), QStringLiteral("yfze")});
    PgcJieGuo->setFocus();
    BindSeries();
}

void TFrmXiaoSouTonJiBase::BindSeries()
{
    // The old axes are removed first, so repeated loads do not stack axes.
    for (QAbstractAxis* axis : Chart->axes())
        Chart->removeAxis(axis);
    QStringList rowLabels;
    const int rq = Cds1.fieldIndex(QStringLiteral("rq"));
    for (int row = 0; row < Cds1.rowCount(); ++row) {
        const QVariant v = rq >= 0 ? Cds1.value(row, rq) : QVariant();
        // Date values are formatted as yyyy-MM-dd to match ChartPeriods' day labels. Month and
        // year labels already arrive as text.
        rowLabels << (v.userType() == QMetaType::QDate
                          ? v.toDate().toString(QStringLiteral("yyyy-MM-dd"))
                          : v.toString());
    }
    const ChartAxis periods =
        ChartPeriods(fReport.by, fConditions.start, fConditions.end, rowLabels);
    const int count = int(periods.labels.size());

    // Points at 0, 1, 2, ...; a long range labels every n-th point so that the labels stay
    // legible.
    auto* x = new QCategoryAxis;
    x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // A ceiling of count / 24: 60 daily periods give a step of 3, so labels sit at 0, 3, …, 57,
    // which makes 20 labels.
    const int step = std::max(1, (count + kMaxChartLabels - 1) / kMaxChartLabels);
    for (int i = 0; i < count; i += step)
        x->append(periods.labels.at(i), i);
    // Extends half a unit beyond each end so the first and last points keep clear of the frame.
    // With no points the range is -0.5 to 0.5.
    x->setRange(-0.5, std::max(0, count - 1) + 0.5);
    // A year of months or a month of days does not fit side by side: the labels turn.
    if (count > 8)
        x->setLabelsAngle(-45);
    auto* y = new QValueAxis;
    Chart->addAxis(x, Qt::AlignBottom);
    Chart->addAxis(y, Qt::AlignLeft);
    // Both bounds start at 0, so the y range always includes zero.
    double low = 0;
    double high = 0;
    for (Series& s : ChartSeries) {
        // Attached before the points arrive, so that no point is ever placed on old axes.
        s.line->attachAxis(x);
        s.line->attachAxis(y);
        const int field = Cds1.fieldIndex(s.field);
        QList<QPointF> points;
        points.reserve(count);
        // A series whose field is missing from the result gets no points.
        for (int i = 0; field >= 0 && i < count; ++i) {
            const int row = periods.rows.at(i);
            // Nothing sold in a period is 0; an average without quantity has no point.
            const QVariant v = row < 0 ? QVariant(0.0) : Cds1.value(row, field);
            // Null values are skipped, for example pjj when the quantity sums to zero, which
            // leaves a gap in the line.
            if (v.isNull())
                continue;
            const double value = NumberOf(v);
            low = std::min(low, value);
            high = std::max(high, value);
            points.append(QPointF(i, value));
        }
        s.line->replace(points);
        Recolour(s);
    }
    // When all values are equal, for example all zero, the range becomes low to low + 1 instead of
    // an empty range.
    y->setRange(low, high > low ? high : low + 1);
    y->applyNiceNumbers();
    // applyNiceNumbers may have widened the range, so the format is chosen from the adjusted
    // bounds: whole numbers for a span of 10 or more, two decimals otherwise.
    y->setLabelFormat(y->max() - y->min() >= 10 ? QStringLiteral("%.0f") : QStringLiteral("%.2f"));
}

}  // namespace zn::client
