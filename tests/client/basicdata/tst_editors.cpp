/*
 * Tests the products, partners and employees record editors against a fake session without a real
 * server. kinds() describes each editor kind: its form factory, table, record-read statement,
 * rights, controls and the exact insert and update text a save must send. init answers every
 * kind's read with record(), a row for id S1 in category kCode. open() prepares a form the way the
 * list does and loads it. Each test then types into controls or keys, calls Save, and compares the
 * last smExCmd call the fake remote recorded, plus the message texts captured by boxes, with what
 * the kind expects.
 */
#include <memory>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "boxrecorder.h"
#include "client/basicdata/frmfenleixuanze.h"
#include "client/basicdata/frmsangpinxinxi.h"
#include "client/basicdata/frmwanglaidanweixinxi.h"
#include "client/basicdata/frmyuangonxinxi.h"
#include "client/core/lbzdsetpro.h"
#include "fakesession.h"

using namespace zn::test;
using namespace zn::client;
using zn::data::Decimal;
using zn::data::FieldDef;
using zn::data::FieldType;
using zn::data::MemDataSet;

namespace {

// One column of a kind: the control that shows it, what the user types or the record holds,
// and the literal the statements must carry.
struct Column {
    // column names the field in the record row that record() builds.
    const char* column;
    const char* control;  // object name; empty for the hidden category code
    // value is both what type() enters into the control and what the stored row holds. Its variant
    // type picks the field type through typeOf.
    QVariant value;
    const char* literal;
};

struct Kind {
    // make is a factory built by maker<T>() so that different form classes fit in one map.
    std::function<std::unique_ptr<TFrmJiBenZiLiaoXinXiBase>(TDm1&)> make;
    const char* table;
    const char* readSql;  // the record read of id 'S1'
    // defaults fills a TCols_vk whose column list becomes the reread statement built by reread().
    TLbzdSetProcedure defaults;
    // addQx is the right an add or copy-add save must carry; changeQx is the right a modify save
    // must carry.
    std::uint8_t addQx;
    std::uint8_t changeQx;
    const char* nameControl;
    // emptyName is the one message expected when the name control holds only blanks.
    const char* emptyName;
    // The columns are added to the stored row in this order, between id and lbbh.
    QList<Column> columns;
    // The statements with the saved values; %1 stands for the id.
    const char* insert;
    const char* update;
};

template <class T>
std::function<std::unique_ptr<TFrmJiBenZiLiaoXinXiBase>(TDm1&)> maker()
{
    // The lambda turns make_unique<T> into the shared factory type, so a form class only needs a
    // constructor taking TDm1&.
    return [](TDm1& dm) { return std::make_unique<T>(dm); };
}

// kCode is the stored record's category, and kPath is its path. The list's preselected category in
// open() differs from both, so tests can tell which one a form uses.
const QString kCode = QStringLiteral("20110101000000001");
const QString kPath = QStringLiteral("(所有)\\饮料");

const QMap<QString, Kind>& kinds()
{
    // The map is built once, on the first call. QMap sorts the keys, so data rows come in the
    // order employees, partners, products.
    static const QMap<QString, Kind> all{
        {QStringLiteral("products"),
         {maker<TFrmSangPinZiLiaoXinXi>(),
          "spzl",
          "select * from fun_spxq('S1','(所有)')",
          SangPinLbzdSetPro,
          21,
          22,
          "edtSpmc",
          "商品名称不能为空！",
          {{"jm", "EdtJianMa", "KL'1", "'KL''1'"},
           {"spmc", "edtSpmc", "  可乐 'A' ", "'可乐 ''A'''"},
           {"xhgg", "edtXhgg", "500ml", "'500ml'"},
           {"dw", "EdtDanWei", "瓶", "'瓶'"},
           {"dj", "EdtDj", QVariant::fromValue(Decimal(125000, 4)), "12.50"},
           {"bz", "edtBz", "O'Brien's", "'O''Brien''s'"}},
          "insert into spzl(id, spmc, xhgg, dw, dj, bz, lbbh, jm) values ('%1','可乐 ''A''',"
          "'500ml','瓶',12.50,'O''Brien''s','20110101000000001','KL''1')",
          "update spzl set spmc = '可乐 ''A''', xhgg = '500ml', dw = '瓶', dj = 12.50, "
          "bz = 'O''Brien''s', lbbh = '20110101000000001', jm = 'KL''1' where id = '%1'"}},
        {QStringLiteral("partners"),
         {maker<TFrmWangLaiDanWeiXinXi>(),
          "wldwzl",
          "select * from fun_wldwxq('S1','(所有)')",
          WangLaiDanWeiLbzdSetPro,
          27,
          28,
          "edtDwmc",
          "单位名称不能为空！",
          {{"jm", "EdtJianMa", "TJ", "'TJ'"},
           {"dwmc", "edtDwmc", "天津'商行", "'天津''商行'"},
           {"khh", "edtKhh", "工行", "'工行'"},
           {"zh", "edtZh", "6222", "'6222'"},
           {"sh", "edtSh", "9112", "'9112'"},
           {"lxr", "edtLxr", "王五", "'王五'"},
           {"lxdh", "edtLxdh", "022-1", "'022-1'"},
           {"cz", "EdtCz", "022-2", "'022-2'"},
           {"lxdz", "edtLxdz", "南京路1号", "'南京路1号'"},
           {"dzyx", "EdtDzyx", "a@b.cn", "'a@b.cn'"},
           {"bz", "edtBz", "", "''"}},
          "insert into wldwzl(id, dwmc, khh, zh, sh, lxr, lxdh, cz, lxdz, dzyx, bz, lbbh, jm) "
          "values ('%1','天津''商行','工行','6222','9112','王五','022-1','022-2','南京路1号',"
          "'a@b.cn','','20110101000000001','TJ')",
          "update wldwzl set dwmc = '天津''商行', khh = '工行', zh = '6222', sh = '9112', "
          "lxr = '王五', lxdh = '022-1', cz = '022-2', lxdz = '南京路1号', dzyx = 'a@b.cn', "
          "bz = '', lbbh = '20110101000000001', jm = 'TJ' where id = '%1'"}},
        {QStringLiteral("employees"),
         {maker<TFrmYuanGonZiLiaoXinXi>(),
          "ygzl",
          "select * from fun_ygxxxq('S1','(所有)')",
          YuanGonLbzdSetPro,
          33,
          34,
          "EdtYgxm",
          "员工姓名不能为空！",
          {{"jm", "EdtJianMa", "ZS", "'ZS'"},
           {"ygxm", "EdtYgxm", "张'三", "'张''三'"},
           {"xb", "cbbXb", "女", "'女'"},
           {"csrq", "dtp1", QDate(1980, 3, 5), "'1980-3-5'"},
           {"rqrq", "dtp2", QDate(2009, 11, 20), "'2009-11-20'"},
           {"sfzh", "edtSfzh", "12010419800305001X", "'12010419800305001X'"},
           {"sjhm", "EdtSjhm", "13800000000", "'13800000000'"},
           {"dzyj", "EdtDzyj", "zhang.san@example.com.cn", "'zhang.san@example.com.cn'"},
           {"bz", "edtBz", "x", "'x'"}},
          "insert into ygzl(id, ygxm, xb, csrq, rqrq, sfzh, sjhm, dzyj, bz, lbbh, jm) values "
          "('%1','张''三','女','1980-3-5','2009-11-20','12010419800305001X','13800000000',"
          "'zhang.san@example.com.cn','x','20110101000000001','ZS')",
          "update ygzl set ygxm = '张''三', xb = '女', csrq = '1980-3-5', rqrq = '2009-11-20', "
          "sfzh = '12010419800305001X', sjhm = '13800000000', dzyj = "
          "'zhang.san@example.com.cn', bz = 'x', lbbh = '20110101000000001', jm = 'ZS' "
          "where id = '%1'"}},
    };
    return all;
}

FieldType typeOf(const QVariant& v)
{
    // Decimal and QDate values get their own field types. Everything else, QString included,
    // becomes a string field.
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return FieldType::Decimal;
    if (v.metaType() == QMetaType::fromType<QDate>())
        return FieldType::Date;
    return FieldType::String;
}

// The row the record-reading procedure returns for id S1, in category kCode.
MemDataSet record(const Kind& kind, const QString& lbbh = kCode)
{
    // The row holds id "S1", every column of the kind, then lbbh and lbpath. An empty lbbh gives a
    // null category with the root path "(所有)"; any other code gets kPath.
    MemDataSet ds;
    QVariantList row;
    auto add = [&](const QString& name, FieldType type, const QVariant& v) {
        FieldDef f;
        f.name = name;
        f.type = type;
        // Decimal fields get scale 4 to match the Decimal(…, 4) values in the columns.
        if (type == FieldType::Decimal)
            f.scale = 4;
        ds.addField(f);
        row << v;
    };
    add(QStringLiteral("id"), FieldType::String, QStringLiteral("S1"));
    for (const Column& c : kind.columns)
        add(QString::fromUtf8(c.column), typeOf(c.value), c.value);
    add(QStringLiteral("lbbh"), FieldType::String, lbbh.isEmpty() ? QVariant() : lbbh);
    add(QStringLiteral("lbpath"), FieldType::String,
        lbbh.isEmpty() ? QStringLiteral("(所有)") : kPath);
    ds.appendRow(row);
    return ds;
}

void type(QWidget* control, const QVariant& v)
{
    // Decimals are entered as their text form. A control that is neither a line edit, a combo box
    // nor a date edit is left as it is.
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(v.metaType() == QMetaType::fromType<Decimal>() ? v.value<Decimal>().toString()
                                                                     : v.toString());
    else if (auto* combo = qobject_cast<QComboBox*>(control))
        combo->setCurrentText(v.toString());
    else if (auto* date = qobject_cast<QDateEdit*>(control))
        date->setDate(v.toDate());
}

QString reread(const Kind& kind, const QString& id)
{
    TCols_vk cols;
    kind.defaults(cols);
    // This builds the reread the save must send: the kind's column list, then "from <table> where
    // id = '<id>'".
    return cols.GetSql() + QStringLiteral(" from ") + QLatin1String(kind.table) +
           QStringLiteral(" where id = '") + id + QLatin1Char('\'');
}

// The pattern matches an insert whose first listed column comes first in the values. It captures
// the 17-digit id quoted there as the new record's id.
const QRegularExpression kNewId(
    QStringLiteral("^[a-z]+ into \\w+\\(\\w+,[^)]*\\) values \\('(\\d{17})'"));

}  // namespace

// FakeSession supplies dm, remote and boxes, which startSession sets up and endSession removes.
class TstEditors : public QObject, public FakeSession {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void saveSendsTheStatementOfTheMode_data();
    void saveSendsTheStatementOfTheMode();
    void blankNameIsRefused_data();
    void blankNameIsRefused();
    void priceIsShownAndSavedWithThePriceDecimals_data();
    void priceIsShownAndSavedWithThePriceDecimals();
    void rootCategorySavesNull_data();
    void rootCategorySavesNull();
    void serverRefusalsAreExplained_data();
    void serverRefusalsAreExplained();
    void viewShowsReadOnlyWithoutSave();
    void missingRecordAndWrongModeClose();
    void unknownSexShowsTheFirstChoice();
    void savingWithTheBoxTickedKeepsTheCategory_data();
    void savingWithTheBoxTickedKeepsTheCategory();
    void cancelAsksOnlyWhenSomethingChanged_data();
    void cancelAsksOnlyWhenSomethingChanged();
    void newEmployeeHasNoBirthDate();
    void emailTakesFiftyCharacters();
    void enterSavesOnlyFromTheRemark();
    void theOptionIsKeptForTheNextEditor();
    void listHandOffOpensTheRegisteredEditor();
    void categoryButtonOpensTheKindsCategoryChoice_data();
    void categoryButtonOpensTheKindsCategoryChoice();

private:
    std::unique_ptr<TFrmJiBenZiLiaoXinXiBase> open(const Kind& kind, std::uint8_t mode);
    FakeRemote::Call lastWrite() const;
};

void TstEditors::init()
{
    QVERIFY(startSession());
    // The answers are registered before clearCalls. The answers stay, and only calls made by the
    // test itself are counted.
    for (const Kind& k : kinds())
        remote->answer(QString::fromUtf8(k.readSql), record(k));
    remote->clearCalls();
}

void TstEditors::cleanup()
{
    endSession();
}

// As the list opens an editor: the hand-off fields, ChuShiZhi, then what showing does.
std::unique_ptr<TFrmJiBenZiLiaoXinXiBase> TstEditors::open(const Kind& kind, std::uint8_t mode)
{
    auto form = kind.make(*dm);
    form->DanJuXianShiFangShi = mode;
    // 4711 is the list's handle. The save must hand it back as cmd.CtrlFormHandle.
    form->CmdFormHwnd = 4711;
    // Only modes other than add name a record, so only they read S1 from the fake remote.
    if (mode != TFrmJiBenZiLiaoXinXiBase::ModeAdd)
        form->IDValue = QStringLiteral("S1");
    if (mode == TFrmJiBenZiLiaoXinXiBase::ModeAdd ||
        mode == TFrmJiBenZiLiaoXinXiBase::ModeCopyAdd) {
        // Add and copy-add receive the list's selected category, which differs from kCode.
        form->CurentLbbh = QStringLiteral("20110101000000009");
        form->CurentLbPath = QStringLiteral("(所有)\\其他");
    }
    form->fIsShowModal = true;
    form->ChuShiZhi();
    // LoadOnShow refusing yields nullptr, which the tests assert on for a missing record or a
    // wrong mode.
    if (!form->LoadOnShow())
        return nullptr;
    return form;
}

FakeRemote::Call TstEditors::lastWrite() const
{
    const QList<FakeRemote::Call> writes = remote->callsOf(QStringLiteral("smExCmd"));
    // With no write, a default Call is returned, so the test fails on a comparison instead of
    // crashing.
    return writes.isEmpty() ? FakeRemote::Call() : writes.last();
}

void TstEditors::saveSendsTheStatementOfTheMode_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("mode");
    for (const QString& kind : kinds().keys()) {
        // Modes 2, 3 and 4 are the rows named add, copy-add and modify.
        for (const auto& [name, mode] : {std::pair{"add", 2}, {"copy-add", 3}, {"modify", 4}})
            QTest::addRow("%s %s", qPrintable(kind), name) << kind << mode;
    }
}

void TstEditors::saveSendsTheStatementOfTheMode()
{
    QFETCH(QString, kind);
    QFETCH(int, mode);
    const Kind& k = kinds()[kind];
    auto form = open(k, std::uint8_t(mode));
    QVERIFY(form);
    // In add mode, every column is typed in and the list's category is checked. The category is
    // then switched to kCode so the statement can match k.insert.
    if (mode == TFrmJiBenZiLiaoXinXiBase::ModeAdd) {
        for (const Column& c : k.columns)
            type(form->findChild<QWidget*>(QString::fromUtf8(c.control)), c.value);
        QCOMPARE(form->edtLbbh->text(), QStringLiteral("20110101000000009"));
        form->edtLbbh->setText(kCode);
    } else {
        // The record's own category, not the one the list had selected.
        QCOMPARE(form->edtLbbh->text(), kCode);
        QCOMPARE(form->EdtLbPath->text(), kPath);
    }
    // With the box unticked, the save closes the dialog as accepted. With it ticked, the form
    // would stay open.
    form->chkAfterSaveAdd->setChecked(false);

    QVERIFY(form->Save());
    const FakeRemote::Call write = lastWrite();
    QCOMPARE(write.statements.size(), 1);
    const QString sql = write.statements.first();
    const bool modify = mode == TFrmJiBenZiLiaoXinXiBase::ModeModify;
    QString id = QStringLiteral("S1");
    if (!modify) {
        // Add and copy-add make a new id, which the form must also keep in IDValue.
        const QRegularExpressionMatch m = kNewId.match(sql);
        QVERIFY2(m.hasMatch(), qPrintable(sql));
        id = m.captured(1);
        QCOMPARE(form->IDValue, id);
    }
    // %1 in the expected text is the id: S1 for modify, the new id otherwise.
    QCOMPARE(sql, QString::fromUtf8(modify ? k.update : k.insert).arg(id));
    QCOMPARE(write.openStatements, QStringList{reread(k, id)});
    QCOMPARE(write.needQx, modify ? k.changeQx : k.addQx);
    QCOMPARE(write.cmd.MessageID, modify ? CmdRecordChanged : CmdRecordAdded);
    QCOMPARE(write.cmd.Par1.toString(), QString::fromUtf8(k.table));
    QCOMPARE(write.cmd.CtrlFormHandle, 4711u);
    QCOMPARE(boxes->texts(), QStringList{QStringLiteral("保存成功！")});
    QCOMPARE(form->result(), int(QDialog::Accepted));
}

void TstEditors::blankNameIsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("mode");
    for (const QString& kind : kinds().keys()) {
        QTest::addRow("%s add", qPrintable(kind)) << kind << 2;
        QTest::addRow("%s modify", qPrintable(kind)) << kind << 4;
    }
}

void TstEditors::blankNameIsRefused()
{
    QFETCH(QString, kind);
    QFETCH(int, mode);
    const Kind& k = kinds()[kind];
    auto form = open(k, std::uint8_t(mode));
    QVERIFY(form);
    auto* name = form->findChild<QLineEdit*>(QString::fromUtf8(k.nameControl));
    // The name holds only blanks and a tab. jm has blanks around it.
    name->setText(QStringLiteral("  \t "));
    form->EdtJianMa->setText(QStringLiteral("  jm  "));

    QVERIFY(!form->Save());
    QCOMPARE(boxes->texts(), QStringList{QString::fromUtf8(k.emptyName)});
    QVERIFY(remote->callsOf(QStringLiteral("smExCmd")).isEmpty());
    // Before refusing, the save trims both edits: the name becomes empty and jm becomes "jm".
    QCOMPARE(name->text(), QString());
    QCOMPARE(form->EdtJianMa->text(), QStringLiteral("jm"));
}

void TstEditors::priceIsShownAndSavedWithThePriceDecimals_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("12.5") << 2 << "12.5"
                          << "12.50";
    QTest::newRow("letters") << 2 << "abc"
                             << "0.00";
    QTest::newRow("empty") << 2 << ""
                           << "0.00";
    QTest::newRow("blanks around") << 2 << " 7 "
                                   << "7.00";
    // Worked roundings at two decimals: 1.005 becomes 1.01 and -2.345 becomes -2.35, halves
    // rounding away from zero. "1,5" is not a number and shows 0.00. With no decimals, 2.5 becomes
    // 3.
    QTest::newRow("half rounds away") << 2 << "1.005"
                                      << "1.01";
    QTest::newRow("negative") << 2 << "-2.345"
                              << "-2.35";
    QTest::newRow("comma") << 2 << "1,5"
                           << "0.00";
    QTest::newRow("three decimals") << 3 << "0.5"
                                    << "0.500";
    QTest::newRow("no decimals") << 0 << "2.5"
                                 << "3";
}

void TstEditors::priceIsShownAndSavedWithThePriceDecimals()
{
    QFETCH(int, decimals);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    // The price decimals are set before open, and the fresh form already shows a zero in that
    // format.
    XtszInfo().DanJiaXiaoSu = decimals;
    auto form = open(kinds()[QStringLiteral("products")], TFrmJiBenZiLiaoXinXiBase::ModeAdd);
    QVERIFY(form);
    auto* dj = form->findChild<QLineEdit*>(QStringLiteral("EdtDj"));
    QCOMPARE(dj->text(), FormatDecimals(decimals, Decimal()));
    form->findChild<QLineEdit*>(QStringLiteral("edtSpmc"))->setText(QStringLiteral("可乐"));

    dj->setText(typed);
    // Leaving the edit is simulated by emitting editingFinished, which reformats the text.
    emit dj->editingFinished();
    QCOMPARE(dj->text(), shown);

    // Saving formats the text as it stands, also when the edit was never left.
    dj->setText(typed);
    QVERIFY(form->Save());
    const QString sql = lastWrite().statements.value(0);
    // In the products insert, spmc is followed by the empty xhgg and dw, then the price. The
    // formatted price therefore sits between "'','',"  and the next comma.
    QVERIFY2(sql.contains(QStringLiteral("'可乐','','',") + shown + QStringLiteral(",")),
             qPrintable(sql));
}

void TstEditors::rootCategorySavesNull_data()
{
    QTest::addColumn<QString>("kind");
    for (const QString& kind : kinds().keys())
        QTest::newRow(qPrintable(kind)) << kind;
}

void TstEditors::rootCategorySavesNull()
{
    QFETCH(QString, kind);
    const Kind& k = kinds()[kind];
    auto form = open(k, TFrmJiBenZiLiaoXinXiBase::ModeModify);
    QVERIFY(form);
    QString preselected;
    // The chooser is replaced. It records the code offered as preselected and answers with the
    // root path and an empty code.
    form->ChooseCategory = [&](const QString& selected, QString& path, QString& code) {
        preselected = selected;
        path = QStringLiteral("(所有)");
        code.clear();
        return true;
    };
    form->PickCategory();
    QCOMPARE(preselected, kCode);
    QCOMPARE(form->EdtLbPath->text(), QStringLiteral("(所有)"));

    QVERIFY(form->Save());
    // The expected update is the kind's own update with the quoted kCode replaced by null.
    const QString expected = QString::fromUtf8(k.update)
                                 .arg(QStringLiteral("S1"))
                                 .replace(QStringLiteral("lbbh = '") + kCode + QLatin1Char('\''),
                                          QStringLiteral("lbbh = null"));
    QCOMPARE(lastWrite().statements, QStringList{expected});
}

void TstEditors::serverRefusalsAreExplained_data()
{
    QTest::addColumn<QString>("reStr");
    QTest::addColumn<QString>("shown");
    // A foreign-key refusal and a key-violation refusal each get their own message. Any other
    // server text is shown after a general failure prefix.
    QTest::newRow("category deleted")
        << "violation of foreign key constraint \"FK_SPZL_SPFL\" on table \"SPZL\""
        << "所属分类不存在！";
    QTest::newRow("same id") << "violation of PRIMARY or UNIQUE KEY constraint \"PK_SPZL\""
                             << "数据库中已存在相同记录！";
    QTest::newRow("other") << "没有“添加商品资料”权限"
                           << "保存到数据库失败！a没有“添加商品资料”权限";
}

void TstEditors::serverRefusalsAreExplained()
{
    QFETCH(QString, reStr);
    QFETCH(QString, shown);
    auto form = open(kinds()[QStringLiteral("products")], TFrmJiBenZiLiaoXinXiBase::ModeModify);
    QVERIFY(form);
    // Only the next smExCmd call fails, and it fails with reStr.
    remote->failNext(reStr, QStringLiteral("smExCmd"));

    QVERIFY(!form->Save());
    QCOMPARE(boxes->texts(), QStringList{shown});
    // A refused save leaves the dialog open with the loaded values in place.
    QCOMPARE(form->result(), 0);
    QCOMPARE(form->EdtJianMa->text(), QStringLiteral("KL'1"));
}

void TstEditors::viewShowsReadOnlyWithoutSave()
{
    auto form = open(kinds()[QStringLiteral("employees")], TFrmJiBenZiLiaoXinXiBase::ModeView);
    QVERIFY(form);
    // In view mode, the title ends in the mode's name, and the label repeats the window title.
    QCOMPARE(form->windowTitle(), QStringLiteral("员工资料 @ 查看"));
    QCOMPARE(form->lblTitle->text(), form->windowTitle());
    QVERIFY(form->btnSave->isHidden());
    QVERIFY(form->chkAfterSaveAdd->isHidden());
    QVERIFY(form->findChild<QLineEdit*>(QStringLiteral("EdtYgxm"))->isReadOnly());
    QVERIFY(form->findChild<QDateEdit*>(QStringLiteral("dtp1"))->isReadOnly());
    QCOMPARE(form->findChild<QDateEdit*>(QStringLiteral("dtp1"))->date(), QDate(1980, 3, 5));
    // The category button stays enabled while every edit is read-only.
    QVERIFY(form->btnLb->isEnabled());
}

void TstEditors::missingRecordAndWrongModeClose()
{
    const Kind& k = kinds()[QStringLiteral("partners")];
    // An answer with the columns but no rows stands for a record that no longer exists.
    MemDataSet none = record(k);
    none.clearRows();
    remote->answer(QString::fromUtf8(k.readSql), none);
    QVERIFY(!open(k, TFrmJiBenZiLiaoXinXiBase::ModeModify));
    // Modes 0 and 5 are refused with the option message. The smGetSj count of one shows that only
    // the modify open read the record.
    QVERIFY(!open(k, 0));
    QVERIFY(!open(k, 5));
    QCOMPARE(boxes->texts(), (QStringList{QStringLiteral("此记录在数据库中不存在！"),
                                          QStringLiteral("载入参数选项错误！"),
                                          QStringLiteral("载入参数选项错误！")}));
    QCOMPARE(remote->callsOf(QStringLiteral("smGetSj")).size(), 1);
}

void TstEditors::unknownSexShowsTheFirstChoice()
{
    const Kind& k = kinds()[QStringLiteral("employees")];
    MemDataSet ds = record(k);
    // A value not among the combo box's entries leaves the first entry selected.
    ds.setValue(0, ds.fieldIndex(QStringLiteral("xb")), QStringLiteral("未知"));
    remote->answer(QString::fromUtf8(k.readSql), ds);
    auto form = open(k, TFrmJiBenZiLiaoXinXiBase::ModeModify);
    QVERIFY(form);
    QCOMPARE(form->findChild<QComboBox*>(QStringLiteral("cbbXb"))->currentText(),
             QStringLiteral("男"));
}

void TstEditors::savingWithTheBoxTickedKeepsTheCategory_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("nextInsert");  // %1 the new id, %2 today as yyyy-M-d
    QTest::newRow("products") << "products"
                              << "insert into spzl(id, spmc, xhgg, dw, dj, bz, lbbh, jm) values "
                                 "('%1','雪碧','','',0.00,'','20110101000000001','')";
    QTest::newRow("partners")
        << "partners"
        << "insert into wldwzl(id, dwmc, khh, zh, sh, lxr, lxdh, cz, lxdz, dzyx, bz, lbbh, jm) "
           "values ('%1','雪碧','','','','','','','','','','20110101000000001','')";
    QTest::newRow("employees")
        << "employees"
        << "insert into ygzl(id, ygxm, xb, csrq, rqrq, sfzh, sjhm, dzyj, bz, lbbh, jm) values "
           "('%1','雪碧','男',null,'%2','','','','','20110101000000001','')";
}

void TstEditors::savingWithTheBoxTickedKeepsTheCategory()
{
    QFETCH(QString, kind);
    QFETCH(QString, nextInsert);
    const Kind& k = kinds()[kind];
    auto form = open(k, TFrmJiBenZiLiaoXinXiBase::ModeCopyAdd);
    QVERIFY(form);
    // Copy-add opens with the box ticked.
    QVERIFY(form->chkAfterSaveAdd->isChecked());
    QVERIFY(form->Save());
    const QString first = form->IDValue;
    QVERIFY(first != QStringLiteral("S1"));
    // Result 0 means the ticked save did not close the dialog.
    QCOMPARE(form->result(), 0);
    // The record's own fields start again; the category is the context of the work.
    QCOMPARE(form->EdtLbPath->text(), kPath);
    QCOMPARE(form->edtLbbh->text(), kCode);
    auto* name = form->findChild<QLineEdit*>(QString::fromUtf8(k.nameControl));
    QCOMPARE(name->text(), QString());
    QCOMPARE(form->EdtJianMa->text(), QString());
    QVERIFY(!form->IsModified());

    name->setText(QStringLiteral("雪碧"));
    QVERIFY(form->Save());
    // Today is written without leading zeros, like the stored dates.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-M-d"));
    QCOMPARE(lastWrite().statements.value(0), QString(nextInsert)
                                                  .replace(QStringLiteral("%1"), form->IDValue)
                                                  .replace(QStringLiteral("%2"), today));
}

void TstEditors::cancelAsksOnlyWhenSomethingChanged_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("change");  // object name of the edit typed into; empty: none
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closed");
    const int add = TFrmJiBenZiLiaoXinXiBase::ModeAdd;
    const int modify = TFrmJiBenZiLiaoXinXiBase::ModeModify;
    const int view = TFrmJiBenZiLiaoXinXiBase::ModeView;
    // The columns are: mode, the edit typed into, the answer to the question, whether the question
    // is asked, and whether the dialog closes. In view mode, nothing is asked even after text is
    // set.
    QTest::newRow("new record untouched") << add << "" << kIdNo << false << true;
    QTest::newRow("new record typed, kept") << add << "edtSpmc" << kIdNo << true << false;
    QTest::newRow("new record typed, given up") << add << "edtSpmc" << kIdYes << true << true;
    QTest::newRow("record untouched") << modify << "" << kIdNo << false << true;
    QTest::newRow("record changed, kept") << modify << "EdtDj" << kIdNo << true << false;
    QTest::newRow("category changed, kept") << modify << "EdtLbPath" << kIdNo << true << false;
    QTest::newRow("viewed") << view << "EdtLbPath" << kIdNo << false << true;
}

void TstEditors::cancelAsksOnlyWhenSomethingChanged()
{
    QFETCH(int, mode);
    QFETCH(QString, change);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, closed);
    // The recorder is replaced so that it answers each question with this row's answer.
    boxes.reset();
    boxes = std::make_unique<BoxRecorder>(answer);
    auto form = open(kinds()[QStringLiteral("products")], std::uint8_t(mode));
    QVERIFY(form);
    if (!change.isEmpty())
        form->findChild<QLineEdit*>(change)->setText(QStringLiteral("9"));
    QSignalSpy rejected(form.get(), &QDialog::rejected);

    // Escape cancels. The question appears only after a change, and the dialog closes when nothing
    // changed or when the user agreed to give up the change.
    QTest::keyClick(form.get(), Qt::Key_Escape);
    QCOMPARE(boxes->texts(),
             asked ? QStringList{QStringLiteral("数据已修改，是否放弃修改？")} : QStringList());
    QCOMPARE(rejected.size(), closed ? 1 : 0);
}

void TstEditors::newEmployeeHasNoBirthDate()
{
    const Kind& k = kinds()[QStringLiteral("employees")];
    auto form = open(k, TFrmJiBenZiLiaoXinXiBase::ModeAdd);
    QVERIFY(form);
    auto* birth = form->findChild<QDateEdit*>(QStringLiteral("dtp1"));
    auto* entry = form->findChild<QDateEdit*>(QStringLiteral("dtp2"));
    // A new employee shows an empty birth date and today's entry date. The save writes null for
    // csrq.
    QCOMPARE(birth->text().trimmed(), QString());
    QCOMPARE(entry->date(), QDate::currentDate());
    form->findChild<QLineEdit*>(QStringLiteral("EdtYgxm"))->setText(QStringLiteral("李四"));
    form->chkAfterSaveAdd->setChecked(false);
    QVERIFY(form->Save());
    QVERIFY2(lastWrite().statements.value(0).contains(QStringLiteral("'李四','男',null,'")),
             qPrintable(lastWrite().statements.value(0)));

    // A stored record without a birth date shows none and keeps none.
    MemDataSet ds = record(k);
    // A stored row with a null csrq must open with an empty date and save csrq = null again.
    ds.setValue(0, ds.fieldIndex(QStringLiteral("csrq")), QVariant());
    remote->answer(QString::fromUtf8(k.readSql), ds);
    auto stored = open(k, TFrmJiBenZiLiaoXinXiBase::ModeModify);
    QVERIFY(stored);
    QCOMPARE(stored->findChild<QDateEdit*>(QStringLiteral("dtp1"))->text().trimmed(), QString());
    QVERIFY(stored->Save());
    QVERIFY2(lastWrite().statements.value(0).contains(QStringLiteral("csrq = null,")),
             qPrintable(lastWrite().statements.value(0)));
}

void TstEditors::emailTakesFiftyCharacters()
{
    auto form = open(kinds()[QStringLiteral("employees")], TFrmJiBenZiLiaoXinXiBase::ModeAdd);
    QVERIFY(form);
    // The e-mail edit accepts 50 characters and the mobile number edit accepts 11.
    QCOMPARE(form->findChild<QLineEdit*>(QStringLiteral("EdtDzyj"))->maxLength(), 50);
    QCOMPARE(form->findChild<QLineEdit*>(QStringLiteral("EdtSjhm"))->maxLength(), 11);
}

void TstEditors::enterSavesOnlyFromTheRemark()
{
    auto form = open(kinds()[QStringLiteral("partners")], TFrmJiBenZiLiaoXinXiBase::ModeModify);
    QVERIFY(form);
    auto* name = form->findChild<QLineEdit*>(QStringLiteral("edtDwmc"));
    name->setFocus();
    // Return in the name edit does not save. Only Return in edtBz sends exactly one write.
    QTest::keyClick(name, Qt::Key_Return);
    QVERIFY(remote->callsOf(QStringLiteral("smExCmd")).isEmpty());

    form->edtBz->setFocus();
    QTest::keyClick(form->edtBz, Qt::Key_Return);
    QCOMPARE(remote->callsOf(QStringLiteral("smExCmd")).size(), 1);
}

void TstEditors::theOptionIsKeptForTheNextEditor()
{
    const Kind& k = kinds()[QStringLiteral("partners")];
    auto form = open(k, TFrmJiBenZiLiaoXinXiBase::ModeAdd);
    QVERIFY(form);
    QVERIFY(form->chkAfterSaveAdd->isChecked());
    form->show();
    form->chkAfterSaveAdd->setChecked(false);
    // Rejecting an unchanged form closes it without any message.
    form->reject();
    QVERIFY(!form->isVisible());
    QVERIFY(boxes->shown.isEmpty());

    // The next add editor of the same kind opens with the box as it was left: unticked.
    form = open(k, TFrmJiBenZiLiaoXinXiBase::ModeAdd);
    QVERIFY(form);
    QVERIFY(!form->chkAfterSaveAdd->isChecked());
}

void TstEditors::listHandOffOpensTheRegisteredEditor()
{
    const QString name = QStringLiteral("TFrmSangPinZiLiaoXinXi");
    // The form is registered under its class name, with CreateXinXi as its factory.
    FormRegistry::RegisterForm(name, CreateXinXi<TFrmSangPinZiLiaoXinXi>);
    QString title;
    QString spmc;
    QString path;
    std::uint32_t handle = 0;
    // Once the record is on the screen, look and close.
    QTimer poll;
    // ShowXinXi blocks while the modal form runs. A 5 ms timer waits until the form is the active
    // modal widget with the name loaded, records what it shows, then rejects it.
    connect(&poll, &QTimer::timeout, this, [&] {
        auto* form = qobject_cast<TFrmSangPinZiLiaoXinXi*>(QApplication::activeModalWidget());
        if (form == nullptr || form->edtSpmc->text().isEmpty())
            return;
        poll.stop();
        title = form->windowTitle();
        spmc = form->edtSpmc->text();
        path = form->EdtLbPath->text();
        handle = form->CmdFormHwnd;
        form->reject();
    });
    poll.start(5);
    // The editor is handed copy-add, id S1, category X with path "(所有)\\X", and handle 99. The
    // test expects an add-mode title, the name exactly as read (blanks kept), the record's own
    // path rather than the one handed off, and handle 99.
    QVERIFY(ShowXinXi(name, nullptr, *dm, TFrmJiBenZiLiaoXinXiBase::ModeCopyAdd,
                      QStringLiteral("S1"), QStringLiteral("X"), QStringLiteral("(所有)\\X"), 99));
    // The registration is removed so that the name is no longer known. ShowXinXi then fails for
    // it.
    FormRegistry::Unregister(name);
    QCOMPARE(title, QStringLiteral("商品资料信息 @ 添加"));
    QCOMPARE(spmc, QStringLiteral("  可乐 'A' "));
    QCOMPARE(path, kPath);
    QCOMPARE(handle, 99u);
    QVERIFY(!ShowXinXi(name, nullptr, *dm, 2, {}, {}, {}, 0));
}

void TstEditors::categoryButtonOpensTheKindsCategoryChoice_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("categories");
    QTest::newRow("products") << "products"
                              << "spfl";
    QTest::newRow("partners") << "partners"
                              << "wldwfl";
    QTest::newRow("employees") << "employees"
                               << "ygfl";
}

void TstEditors::categoryButtonOpensTheKindsCategoryChoice()
{
    QFETCH(QString, kind);
    QFETCH(QString, categories);
    MemDataSet tree;
    // The category set has two rows: kCode as a root, and C2 as its child. It answers the read of
    // the kind's category table ordered by cc.
    for (const char* f : {"lbbh", "lbmc", "flbh"}) {
        FieldDef def;
        def.name = QString::fromUtf8(f);
        tree.addField(def);
    }
    tree.appendRow({kCode, QStringLiteral("饮料"), QVariant()});
    tree.appendRow({QStringLiteral("C2"), QStringLiteral("果汁"), kCode});
    remote->answer(
        QStringLiteral("select * from ") + categories + QStringLiteral(" order by cc asc"), tree);
    auto form = open(kinds()[kind], TFrmJiBenZiLiaoXinXiBase::ModeModify);
    QVERIFY(form);

    QString preselected;
    QTimer poll;
    // While the choice dialog runs modally, the timer waits for its preselected item. It then
    // records that item's text, selects the child and confirms.
    connect(&poll, &QTimer::timeout, this, [&] {
        auto* choice = qobject_cast<TfrmFenLeiXuanZe*>(QApplication::activeModalWidget());
        if (choice == nullptr || choice->tv1->currentItem() == nullptr)
            return;
        poll.stop();
        preselected = choice->tv1->currentItem()->text(0);
        QTreeWidgetItem* juice = choice->tv1->currentItem()->child(0);
        choice->tv1->setCurrentItem(juice);
        choice->BtnQueDingClick();
    });
    poll.start(5);
    // The click returns only after the choice dialog has closed, so the form's fields can be
    // checked right after.
    form->btnLb->click();

    QCOMPARE(preselected, QStringLiteral("饮料"));
    QCOMPARE(form->EdtLbPath->text(), QStringLiteral("(所有)\\饮料\\果汁"));
    // Confirming the child fills in both its path and its code C2.
    QCOMPARE(form->edtLbbh->text(), QStringLiteral("C2"));
}

QTEST_MAIN(TstEditors)
#include "tst_editors.moc"
