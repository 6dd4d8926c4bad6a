#pragma once

#include <functional>
#include <QDate>
#include <QWidget>

#include "client/core/quickperiod.h"
#include "client/statistics/tonjitiaojian.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zn::client {

class TDm1;

// The condition page of every statistics window: dates with their quick periods, the two
// states, and the partner, handler and product groups with their pickers. The window reads
// Conditions() when "生成报表" is pressed.
class TonJiTiaoJianPanel : public QWidget {
    Q_OBJECT
public:
    // How a report keeps its dates whole.
    enum class Snap {
        None,
        Months,          // on leaving a date picker
        MonthsOnChange,  // also on every change (the overall month report)
        Years,           // on leaving a date picker
    };

    // The controls of "往来单位" and "经手人".
    struct Group {
        QGroupBox* frame = nullptr;
        QCheckBox* box = nullptr;
        QRadioButton* byName = nullptr;
        QComboBox* relation = nullptr;
        QLineEdit* name = nullptr;
        QPushButton* namePick = nullptr;
        QRadioButton* byCategory = nullptr;
        QComboBox* categoryRelation = nullptr;  // fixed at "等于", never enabled
        QLineEdit* path = nullptr;
        QPushButton* categoryPick = nullptr;
        QCheckBox* children = nullptr;  // "含子分类"
        QString code;
        QString set;
    };

    TonJiTiaoJianPanel(TDm1& dm, QWidget* parent = nullptr);

    // Set up before the window shows: the quick-period list and its first choice, the date
    // rule, and which groups the window has.
    void SetUp(PeriodList periods, const QString& initialPeriod, Snap snap);
    void SetGroupsVisible(bool partner, bool handler, bool product);
    // Overall reports compare names in upper case: the name edits are upper-cased when read.
    bool UpperNames = false;
    // Today for the quick periods; tests fix it.
    std::function<QDate()> Today = [] { return QDate::currentDate(); };

    // Trims every text, upper-cases names when asked, and reads the conditions.
    TonJiConditions Conditions();
    // Applies the named quick period to the two dates.
    void ApplyQuickPeriod(const QString& name);
    // The enable states of the groups.
    void SetWangLaiDanWeiCtrlState();
    void SetJinSouRenCtrlState();
    void SetSangPinZiLiaoCtrlState();

    QDateEdit* dtpQ = nullptr;
    QDateEdit* dtpZ = nullptr;
    QComboBox* cbb3 = nullptr;
    QCheckBox* ChkZangKuan = nullptr;
    QComboBox* CbbZangKuan = nullptr;
    QCheckBox* ChkSenHe = nullptr;
    QComboBox* CbbSenHe = nullptr;
    Group WangLai;
    Group JinSouRen;
    // "商品资料"
    QGroupBox* SpFrame = nullptr;
    QCheckBox* ChkSangPin = nullptr;
    QRadioButton* RbSangPin = nullptr;
    QCheckBox* ChkPinMin = nullptr;
    QComboBox* CbbPinMin = nullptr;
    QLineEdit* EdtPinMin = nullptr;
    QCheckBox* ChkXinHao = nullptr;
    QComboBox* CbbXinHao = nullptr;
    QLineEdit* EdtXinHao = nullptr;
    QPushButton* BtnSangPin = nullptr;
    QRadioButton* RbSpFenLei = nullptr;
    QComboBox* CbbSpFenLei = nullptr;
    QLineEdit* EdtSpFlPath = nullptr;
    QPushButton* BtnSpFenLei = nullptr;
    QCheckBox* ChkSpHanZiLei = nullptr;
    QString SpFlCode;
    QString SpFlSet;
    QLabel* LblZuoFei = nullptr;
    QPushButton* BtnSengCen = nullptr;  // "生成报表"

signals:
    void generateRequested();

private:
    void BuildGroup(Group& g, const QString& title, const QString& nameRadio,
                    const QString& categoryRadio);
    void SetGroupState(Group& g);
    void PickName(Group& g, const QString& listClass, const QString& field);
    void PickCategory(QString& code, QString& set, QLineEdit* path, const QString& table);
    void PickProduct();
    void SnapDates();

    TDm1& fDm;
    Snap fSnap = Snap::None;
    PeriodList fPeriods = PeriodList::Statistics;
};

}  // namespace zn::client
