#pragma once

#include <QList>
#include <QString>

#include "client/core/menucommands.h"
#include "client/statistics/frmtonjibase.h"
#include "client/statistics/tonjitiaojian.h"

class QCheckBox;
class QComboBox;
class QTabWidget;

class QChart;
class QChartView;
class QLineSeries;

namespace zn::client {

// The sales reports: totals per day, month, year, customer, handler or product over the
// delivery-note lines (detail) or headers (overall), as a grid and a line chart.
class TFrmXiaoSouTonJiBase : public TFrmTonJiBase {
    Q_OBJECT
public:
    enum class Family { MinXi, ZenTi };
    enum class By { Day, Month, Year, Customer, Handler, Product };

    // One report of the menu.
    struct Report {
        MenuCmd entry;  // of the menus
        QString className;
        QString caption;
        QString sName;
        QString kind;        // DanJuMuBanName
        QString printClass;  // DanJuDaYinClass
        TLbzdSetProcedure columns;
        Family family;
        By by;
    };
    static const QList<Report>& Reports();
    static const Report* FindReport(const QString& className);

    // The query of a report under the conditions c.
    static QString ReportSql(Family family, By by, const TonJiConditions& c);
    // Whether a detail report must read the lines rather than the notes' line totals.
    static bool NeedsLines(By by, const TonJiConditions& c);

    // What the chart's X axis lists: the labels and, for each, the result row it shows (-1:
    // nothing was sold then, the series show 0). Day, month and year reports list every period
    // from start to end, labelled as the query labels them; the others their result rows.
    struct ChartAxis {
        QStringList labels;
        QList<int> rows;
    };
    static ChartAxis ChartPeriods(By by, const QDate& start, const QDate& end,
                                  const QStringList& rowLabels);

    // A series of the chart with its switch and colour box.
    struct Series {
        QString title;
        QString field;
        QString name;  // of the check box; its colour box is "ColorBox" + the rest
        QCheckBox* check = nullptr;
        QComboBox* colour = nullptr;
        QLineSeries* line = nullptr;
    };

    TFrmXiaoSouTonJiBase(const Report& report, TDm1& dm, QWidget* parent = nullptr);
    ~TFrmXiaoSouTonJiBase() override;

    QTabWidget* PgcJieGuo = nullptr;  // "折线图" and "报表"
    QChartView* ChartView = nullptr;
    QChart* Chart = nullptr;
    QCheckBox* Chk3D = nullptr;
    QList<Series> ChartSeries;

    const Report& ReportInfo() const { return fReport; }
    // The colour names of the colour boxes ("clRed", ...).
    static QStringList ColourNames();
    // Switches the look of the chart between flat and raised lines.
    void Set3D(bool on);

protected:
    bool SetSqlTiaoJian() final;
    bool OpenDb() final;
    void SetJieGuoCap() final;
    // The report's description is the configuration: nothing below is left to a subclass.
    void Configure() final;
    void ShowKind() final;
    void OnClosing() final;

private:
    void AddSeries(const QString& title, const QString& field, const QString& name,
                   const QString& colour);
    void BindSeries();
    void Recolour(Series& s);

    Report fReport;
    TonJiConditions fConditions;
};

}  // namespace zn::client
