#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "client/core/clientcontext.h"
#include "client/core/lbzdsetpro.h"
#include "platform/dataset/memdataset.h"

using namespace zn::client;

namespace {

// Which setting a decimal column follows: 'P' price, 'Q' quantity, 'A' amount, '-' none.
struct Expected {
    const char* field;
    const char* caption;
    TSuJuLeiXin_vk type;
    char decimals = '-';
    TLieXianShiFangShi display = lxsXianShi;
    TLieTianXieFangShi entry = ltxTianXie;
    TAlignment alignment = taCenter;
    bool readOnly = false;
};

struct Table {
    const char* name;
    void (*pro)(TCols_vk&);
    std::vector<Expected> columns;
    const char* sortField = nullptr;  // null: the table leaves the sort settings alone
    const char* sortValue = nullptr;
};

void PrintTo(const Table& table, std::ostream* os)
{
    *os << table.name;
}

constexpr auto W = sjlxWb;
constexpr auto Z = sjlxZs;
constexpr auto X = sjlxXs;
constexpr auto R = sjlxRq;
constexpr auto RS = sjlxRqsj;
constexpr auto L = sjlxLj;

// Each table's label column, then the six statistics totals, all amounts.
std::vector<Expected> overallTotals(const char* field, const char* caption)
{
    return {{field, caption, W, '-', lxsBiXian}, {"DJZE", "单据总额", X, 'A'},
            {"YHZE", "优惠总额", X, 'A'},        {"YinSZE", "应收总额", X, 'A'},
            {"YiSZE", "已收总额", X, 'A'},       {"YSZYE", "应收总余额", X, 'A'},
            {"YFZE", "运费总额", X, 'A'}};
}

std::vector<Expected> detailTotals(const char* caption)
{
    return {{"RQ", caption, W, '-', lxsBiXian},
            {"ZSL", "总数量", X, 'Q'},
            {"PJJ", "均价", X, 'P'},
            {"zje", "总金额", X, 'A'}};
}

const std::vector<Table>& tables()
{
    static const std::vector<Table> all = {
        {"ZangTao",
         ZangTaoLbzdSetPro,
         {{"ZTM", "账套名", W},
          {"ZTDIR", "账套文件夹", W},
          {"JLRQ", "建立时间", RS},
          {"BZ", "备注", W, '-', lxsXianShi, ltxTianXie, taLeftJustify}},
         "ZTM",
         "DESC"},
        {"SangPin",
         SangPinLbzdSetPro,
         {{"SPMC", "商品名称", W, '-', lxsBiXian},
          {"XHGG", "型号规格", W, '-', lxsBiXian},
          {"DW", "单位", W},
          {"DJ", "单价", X, 'P'},
          {"BZ", "备注", W},
          {"LBBH", "类别编号", W, '-', lxsBiYin},
          {"JM", "简码", W},
          {"ID", "ID", W, '-', lxsBiYin}},
         "SPMC",
         "DESC"},
        {"WangLaiDanWei",
         WangLaiDanWeiLbzdSetPro,
         {{"DWMC", "单位名称", W},
          {"KHH", "开户行", W},
          {"ZH", "账号", W},
          {"SH", "税号", W},
          {"LXR", "联系人", W},
          {"LXDH", "联系电话", W},
          {"LXDZ", "联系地址", W},
          {"DZYX", "电子邮箱", W},
          {"BZ", "备注", W},
          {"LBBH", "类别编号", W, '-', lxsBiYin},
          {"JM", "简码", W},
          {"ID", "ID", W, '-', lxsBiYin},
          {"CZ", "传真", W}},
         "DWMC",
         "DESC"},
        {"YuanGon",
         YuanGonLbzdSetPro,
         {{"YGXM", "员工姓名", W},
          {"XB", "姓别", W},
          {"CSRQ", "出生日期", R},
          {"RQRQ", "入企日期", R},
          {"SFZH", "身份证号", W},
          {"SJHM", "手机号码", W},
          {"DZYJ", "电子邮件", W},
          {"BZ", "备注", W},
          {"LBBH", "类别编号", W, '-', lxsBiYin},
          {"JM", "简码", W},
          {"KDL", "可登录", X, '-', lxsBiYin},
          {"MM", "密码", W, '-', lxsBiYin},
          {"QX", "权限", W, '-', lxsBiYin},
          {"ID", "ID", W, '-', lxsBiYin}},
         "YGXM",
         "DESC"},
        {"DanJuZb",
         DanJuZbzdSetPro,
         {{"LSH", "流水号", W},
          {"DJBH", "单据编号", W},
          {"DDH", "订单号", W},
          {"KHMC", "客户名称", W},
          {"SHR", "收货人", W},
          {"SHDH", "收货电话", W},
          {"SHDZ", "收货地址", W},
          {"JSR", "经手人", W},
          {"CYDW", "承运单位", W},
          {"CYR", "承运人", W},
          {"CYDH", "承运电话", W},
          {"YDHM", "运单号码", W},
          {"YSFY", "运输费用", X, 'A'},
          {"DJJE", "单据金额", X, 'A'},
          {"YISJE", "已收金额", X, 'A'},
          {"YHJE", "优惠金额", X, 'A'},
          {"FPHM", "发票号码", W},
          {"YWRQ", "业务日期", R},
          {"LRSJ", "录入时间", RS},
          {"CZY", "操作员", W},
          {"BZ", "备注", W},
          {"YX", "有效", L},
          {"SH", "审核", W},
          {"WLDWLBBH", "往来单位类别编号", W, '-', lxsBiYin},
          {"SHSJ", "审核时间", RS},
          {"YGLBBH", "员工类别编号", W, '-', lxsBiYin},
          {"YJQ", "已结清", L},
          {"YINSJE", "应收金额", X, 'A'},
          {"ysye", "应收余额", X, 'A'},
          {"YSH", "已审核", L}},
         "LSH",
         "DESC"},
        {"DanJuCb",
         DanJuCbzdSetPro,
         {{"lsh", "lsh", W, '-', lxsBiYin, ltxBiBuTian},
          {"XH", "序号", Z, '-', lxsXianShi, ltxBiBuTian},
          {"SPMC", "商品名称", W, '-', lxsXianShi, ltxBiTian},
          {"XHGG", "型号规格", W},
          {"DW", "单位", W},
          {"DJ", "单价", X, 'P', lxsXianShi, ltxBiTian},
          {"SL", "数量", X, 'Q', lxsXianShi, ltxBiTian},
          {"JE", "金额", X, 'A', lxsXianShi, ltxBiTian, taCenter, true},
          {"BZ", "备注", W}},
         "XH",
         "ASC"},
        {"DanJuMinXiZb",
         DanJuMinXiZbzdSetPro,
         {{"LSH", "流水号", W},
          {"DJBH", "单据编号", W},
          {"DDH", "订单号", W},
          {"KHMC", "客户名称", W},
          {"JSR", "经手人", W},
          {"YWRQ", "业务日期", R},
          {"LRSJ", "录入时间", RS},
          {"CZY", "操作员", W},
          {"YX", "有效", L},
          {"SH", "审核", W},
          {"SHSJ", "审核时间", RS},
          {"XH", "序号", Z},
          {"SPMC", "商品名称", W},
          {"XHGG", "型号规格", W},
          {"DW", "单位", W},
          {"DJ", "单价", X, 'P'},
          {"SL", "数量", X, 'Q'},
          {"JE", "金额", X, 'A'},
          {"BZ", "备注", W},
          {"WLDWLBBH", "WLDWLBBH", W, '-', lxsBiYin},
          {"YGLBBH", "YGLBBH", W, '-', lxsBiYin},
          {"SPLBBH", "SPLBBH", W, '-', lxsBiYin},
          {"ysh", "已审核", L}},
         "LSH",
         "DESC"},
        {"XiaoSouZenTiAnRiQi", XiaoSouZenTiAnRiQiZbzdSetPro, overallTotals("RQ", "日期")},
        {"XiaoSouZenTiAnKeHu", XiaoSouZenTiAnKeHuZbzdSetPro, overallTotals("rq", "客户名称")},
        {"XiaoSouZenTiAnJinSouRen", XiaoSouZenTiAnJinSouRenZbzdSetPro,
         overallTotals("rq", "经手人姓名")},
        {"XiaoSouMinXiAnRiQi", XiaoSouMinXiAnRiQiZbzdSetPro, detailTotals("日期")},
        {"XiaoSouMinXiAnKeHu", XiaoSouMinXiAnKeHuZbzdSetPro, detailTotals("客户名称")},
        {"XiaoSouMinXiAnJinSouRen", XiaoSouMinXiAnJinSouRenZbzdSetPro, detailTotals("经手人姓名")},
        {"XiaoSouMinXiAnSangPin", XiaoSouMinXiAnSangPinZbzdSetPro, detailTotals("商品")},
    };
    return all;
}

struct Decimals {
    int price;
    int quantity;
    int amount;
};

int expectedDecimals(char kind, Decimals d)
{
    switch (kind) {
        case 'P':
            return d.price;
        case 'Q':
            return d.quantity;
        case 'A':
            return d.amount;
        default:
            return -1;
    }
}

void useSettings(Decimals d)
{
    XtszInfo().DanJiaXiaoSu = d.price;
    XtszInfo().SuLiangXiaoSu = d.quantity;
    XtszInfo().JinEXiaoSu = d.amount;
}

// A list that already holds another window's columns and a multi-column sort.
TCols_vk usedList()
{
    TCols_vk cols;
    TColInfo_vk old;
    old.DbZdm = QStringLiteral("OLD");
    old.CxXsm = QStringLiteral("旧列");
    cols.ColInfos = {old, old};
    cols.SetSuoDinLieSu(1);
    cols.SortField = QStringLiteral("OLD");
    cols.SortValue = QStringLiteral("asc");
    cols.SortFields = {QStringLiteral("OLD"), QStringLiteral("X")};
    cols.SortValues = {QStringLiteral("asc"), QStringLiteral("desc")};
    cols.SortType = MuiltFieldSort;
    return cols;
}

class DefaultTable : public ::testing::TestWithParam<Table> {
protected:
    void TearDown() override { useSettings({2, 2, 2}); }
};

TEST_P(DefaultTable, ColumnsAreExactlyTheRows)
{
    const Table& table = GetParam();
    TCols_vk cols = usedList();
    table.pro(cols);

    ASSERT_EQ(cols.ColCount(), static_cast<int>(table.columns.size()));
    for (int i = 0; i < cols.ColCount(); ++i) {
        const TColInfo_vk& c = cols.ColInfos[i];
        const Expected& e = table.columns[static_cast<size_t>(i)];
        SCOPED_TRACE(e.field);
        EXPECT_EQ(c.DbZdm, QString::fromUtf8(e.field));
        EXPECT_EQ(c.CxXsm, QString::fromUtf8(e.caption));
        EXPECT_EQ(c.Sjlx, e.type);
        EXPECT_EQ(c.Lk, 80);
        EXPECT_EQ(c.Dqfs, e.alignment);
        EXPECT_EQ(c.XSFS, e.display);
        EXPECT_EQ(c.TXfs, e.entry);
        EXPECT_EQ(c.SFZD, e.readOnly);
    }
}

TEST_P(DefaultTable, DecimalsAreTheSettingsOfTheMoment)
{
    const Table& table = GetParam();
    TCols_vk cols;
    for (const Decimals d : {Decimals{3, 4, 1}, Decimals{0, 5, 3}}) {
        useSettings(d);
        table.pro(cols);
        ASSERT_EQ(cols.ColCount(), static_cast<int>(table.columns.size()));
        for (int i = 0; i < cols.ColCount(); ++i) {
            const Expected& e = table.columns[static_cast<size_t>(i)];
            EXPECT_EQ(cols.ColInfos[i].XSWS, expectedDecimals(e.decimals, d)) << e.field;
        }
    }
}

TEST_P(DefaultTable, SortSettings)
{
    const Table& table = GetParam();
    const TCols_vk before = usedList();
    TCols_vk cols = before;
    table.pro(cols);

    EXPECT_EQ(cols.SuoDinLieSu(), before.SuoDinLieSu());
    if (table.sortField == nullptr) {
        EXPECT_EQ(cols.SortField, before.SortField);
        EXPECT_EQ(cols.SortValue, before.SortValue);
        EXPECT_EQ(cols.SortFields, before.SortFields);
        EXPECT_EQ(cols.SortValues, before.SortValues);
        EXPECT_EQ(cols.SortType, before.SortType);
        return;
    }
    const QString field = QString::fromUtf8(table.sortField);
    const QString value = QString::fromUtf8(table.sortValue);
    EXPECT_EQ(cols.SortField, field);
    EXPECT_EQ(cols.SortValue, value);
    EXPECT_EQ(cols.SortFields, QStringList{field});
    EXPECT_EQ(cols.SortValues, QStringList{value});
    EXPECT_EQ(cols.SortType, SingleFieldSort);
    EXPECT_GE(cols.IndexOfDbZdm(field), 0);
}

INSTANTIATE_TEST_SUITE_P(AllFourteen, DefaultTable, ::testing::ValuesIn(tables()),
                         [](const ::testing::TestParamInfo<Table>& info) {
                             return std::string(info.param.name);
                         });

TEST(DefaultTables, ThereAreFourteen)
{
    EXPECT_EQ(tables().size(), 14U);
}

TEST(DefaultTables, AreLbzdSetProcedures)
{
    TLbzdSetProcedure pro = DanJuCbzdSetPro;
    TCols_vk cols;
    pro(cols);
    EXPECT_EQ(cols.GetSql(), QStringLiteral("select lsh,XH,SPMC,XHGG,DW,DJ,SL,JE,BZ"));
}

// A list formats its dataset with the decimals of its last table run.
TEST(DefaultTables, FormattingFollowsChangedSettings)
{
    using zn::data::FieldType;
    zn::data::MemDataSet cds;
    cds.addField({QStringLiteral("DJJE"), FieldType::Decimal, 0, 4, {}});
    cds.addField({QStringLiteral("YSYE"), FieldType::Decimal, 0, 4, {}});
    cds.addField({QStringLiteral("YWRQ"), FieldType::Date, 0, 0, {}});
    TCols_vk cols;

    useSettings({2, 2, 2});
    DanJuZbzdSetPro(cols);
    cols.FormatCds(cds);
    EXPECT_EQ(cds.field(0).displayFormat, QStringLiteral("0.00"));
    EXPECT_EQ(cds.field(1).displayFormat, QStringLiteral("0.00"));

    useSettings({2, 2, 3});
    DanJuZbzdSetPro(cols);
    cols.FormatCds(cds);
    EXPECT_EQ(cds.field(0).displayFormat, QStringLiteral("0.000"));
    EXPECT_EQ(cds.field(1).displayFormat, QStringLiteral("0.000"));
    EXPECT_EQ(cds.field(2).displayFormat, QStringLiteral("yyyy-mm-dd"));
    useSettings({2, 2, 2});
}

}  // namespace
