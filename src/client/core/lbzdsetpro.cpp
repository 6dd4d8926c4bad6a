/*
 * Builds each form kind's default column table from a constant row array. A row names a field, its
 * caption and data type, which system setting supplies its decimals, note bits that depart from
 * the common defaults, and a width. column() turns one row into a TColInfo_vk, and setColumns
 * replaces the model's whole column list with the converted rows; its three-argument form also
 * resets the sort to a single field. The public functions differ only in which array and which
 * sort they pass.
 */
#include "client/core/lbzdsetpro.h"

#include <QStringView>
#include <span>

#include "client/core/clientcontext.h"

namespace zn::client {

namespace {

// Short local names for the data types used in the tables below.
constexpr auto Int = sjlxZs;
constexpr auto Text = sjlxWb;
constexpr auto Decimal = sjlxXs;
constexpr auto Date = sjlxRq;
constexpr auto DateTime = sjlxRqsj;
constexpr auto Logical = sjlxLj;

// Which system setting gives a decimal column its decimals.
enum Decimals : std::uint8_t { NoDecimals, Price, Quantity, Amount };

// What a row changes from the common defaults: width 80, centred, shown, entered, not read-only.
enum Note : unsigned {
    // Plain is the empty set: a row with it takes every default. The bits combine with |, as in
    // the detail table's lsh row.
    Plain = 0,
    AlwaysShown = 1U << 0,
    // When a row has both, NeverShown wins over AlwaysShown, because displayMode tests it first.
    NeverShown = 1U << 1,
    MustEnter = 1U << 2,
    // NeverEntered likewise wins over MustEnter in entryMode.
    NeverEntered = 1U << 3,
    // ReadOnly is independent of the entry mode: the detail table's JE is both MustEnter and
    // ReadOnly.
    ReadOnly = 1U << 4,
    // Without AlignLeft a column is centred.
    AlignLeft = 1U << 5,
};

// The common width, enough for a short name, a date or an amount.
constexpr int kWidth = 80;

// Widths above the common 80, each sized for the sample content named beside it.
constexpr int kSerial = 140;   // 17 digits
constexpr int kNoteNo = 130;   // No.20261214001
constexpr int kPhone = 110;    // 13812345678, 0755-12345678
constexpr int kTime = 145;     // 2026-12-14 04:40:53
constexpr int kName = 150;     // a company or product name
constexpr int kAddress = 180;  // an address
constexpr int kLong = 150;     // an identity card, bank account or tax number, a mail address

// One column of a default table. field and caption view u"" literals, which exist for the whole
// run, so the constexpr arrays hold them without owning strings; trailing members may be left out
// and take the defaults shown.
struct Row {
    QStringView field;
    QStringView caption;
    TSuJuLeiXin_vk type;
    // NoDecimals gives the column XSWS -1; see currentDecimals.
    Decimals decimals = NoDecimals;
    unsigned notes = Plain;
    // Wider where the usual content is: a serial or note number, an 11-digit phone number, a
    // time, an identity card number, a name or an address.
    int width = kWidth;
};

// Field and direction of a single-field sort; the tables write the direction as ASC or DESC.
struct Sort {
    QStringView field;
    QStringView value;
};

// clang-format off
constexpr Row kZangTao[] = {
    {u"ZTM",   u"账套名",     Text},
    {u"ZTDIR", u"账套文件夹", Text},
    {u"JLRQ",  u"建立时间",   DateTime, NoDecimals, Plain, kTime},
    {u"BZ",    u"备注",       Text, NoDecimals, AlignLeft},
};

// Reading a row: {u"DJ", u"单价", Decimal, Price} is a decimal column with the price setting's
// decimals, centred, width 80, shown, enterable and not read-only.
constexpr Row kSangPin[] = {
    {u"SPMC", u"商品名称", Text, NoDecimals, AlwaysShown, kName},
    {u"XHGG", u"型号规格", Text, NoDecimals, AlwaysShown},
    {u"DW",   u"单位",     Text},
    {u"DJ",   u"单价",     Decimal, Price},
    {u"BZ",   u"备注",     Text},
    {u"LBBH", u"类别编号", Text, NoDecimals, NeverShown},
    {u"JM",   u"简码",     Text},
    {u"ID",   u"ID",       Text, NoDecimals, NeverShown},
};

// The bank account, tax number and mail columns are widened for long content; the category number
// and ID are hidden, as in the goods and employee tables.
constexpr Row kWangLaiDanWei[] = {
    {u"DWMC", u"单位名称", Text, NoDecimals, Plain, kName},
    {u"KHH",  u"开户行",   Text, NoDecimals, Plain, kName},
    {u"ZH",   u"账号",     Text, NoDecimals, Plain, kLong},
    {u"SH",   u"税号",     Text, NoDecimals, Plain, kLong},
    {u"LXR",  u"联系人",   Text},
    {u"LXDH", u"联系电话", Text, NoDecimals, Plain, kPhone},
    {u"LXDZ", u"联系地址", Text, NoDecimals, Plain, kAddress},
    {u"DZYX", u"电子邮箱", Text, NoDecimals, Plain, kLong},
    {u"BZ",   u"备注",     Text},
    {u"LBBH", u"类别编号", Text, NoDecimals, NeverShown},
    {u"JM",   u"简码",     Text},
    {u"ID",   u"ID",       Text, NoDecimals, NeverShown},
    {u"CZ",   u"传真",     Text},
};

// The login flag, password, permission and ID are hidden. KDL is a Decimal column marked
// NoDecimals, so it gets XSWS -1 like a text column.
constexpr Row kYuanGon[] = {
    {u"YGXM", u"员工姓名", Text},
    {u"XB",   u"姓别",     Text},
    {u"CSRQ", u"出生日期", Date},
    {u"RQRQ", u"入企日期", Date},
    {u"SFZH", u"身份证号", Text, NoDecimals, Plain, kLong},
    {u"SJHM", u"手机号码", Text, NoDecimals, Plain, kPhone},
    {u"DZYJ", u"电子邮件", Text, NoDecimals, Plain, kLong},
    {u"BZ",   u"备注",     Text},
    {u"LBBH", u"类别编号", Text, NoDecimals, NeverShown},
    {u"JM",   u"简码",     Text},
    {u"KDL",  u"可登录",   Decimal, NoDecimals, NeverShown},
    {u"MM",   u"密码",     Text, NoDecimals, NeverShown},
    {u"QX",   u"权限",     Text, NoDecimals, NeverShown},
    {u"ID",   u"ID",       Text, NoDecimals, NeverShown},
};

// Every money column takes the amount setting; YX, YJQ and YSH are logical while SH is text, and
// both category numbers are hidden.
constexpr Row kDanJuZb[] = {
    {u"LSH",      u"流水号",           Text, NoDecimals, Plain, kSerial},
    {u"DJBH",     u"单据编号",         Text, NoDecimals, Plain, kNoteNo},
    {u"DDH",      u"订单号",           Text},
    {u"KHMC",     u"客户名称",         Text, NoDecimals, Plain, kName},
    {u"SHR",      u"收货人",           Text},
    {u"SHDH",     u"收货电话",         Text, NoDecimals, Plain, kPhone},
    {u"SHDZ",     u"收货地址",         Text, NoDecimals, Plain, kAddress},
    {u"JSR",      u"经手人",           Text},
    {u"CYDW",     u"承运单位",         Text, NoDecimals, Plain, kName},
    {u"CYR",      u"承运人",           Text},
    {u"CYDH",     u"承运电话",         Text, NoDecimals, Plain, kPhone},
    {u"YDHM",     u"运单号码",         Text, NoDecimals, Plain, kLong},
    {u"YSFY",     u"运输费用",         Decimal, Amount},
    {u"DJJE",     u"单据金额",         Decimal, Amount},
    {u"YISJE",    u"已收金额",         Decimal, Amount},
    {u"YHJE",     u"优惠金额",         Decimal, Amount},
    {u"FPHM",     u"发票号码",         Text},
    {u"YWRQ",     u"业务日期",         Date},
    {u"LRSJ",     u"录入时间",         DateTime, NoDecimals, Plain, kTime},
    {u"CZY",      u"操作员",           Text},
    {u"BZ",       u"备注",             Text},
    {u"YX",       u"有效",             Logical},
    {u"SH",       u"审核",             Text},
    {u"WLDWLBBH", u"往来单位类别编号", Text, NoDecimals, NeverShown},
    {u"SHSJ",     u"审核时间",         DateTime, NoDecimals, Plain, kTime},
    {u"YGLBBH",   u"员工类别编号",     Text, NoDecimals, NeverShown},
    {u"YJQ",      u"已结清",           Logical},
    {u"YINSJE",   u"应收金额",         Decimal, Amount},
    {u"ysye",     u"应收余额",         Decimal, Amount},
    {u"YSH",      u"已审核",           Logical},
};

// The only table with entry notes: lsh is hidden and never entered, XH is never entered, and the
// goods name, price, quantity and amount must be filled, the amount also read-only.
constexpr Row kDanJuCb[] = {
    {u"lsh",  u"lsh",      Text, NoDecimals, NeverShown | NeverEntered},
    {u"XH",   u"序号",     Int, NoDecimals, NeverEntered},
    {u"SPMC", u"商品名称", Text, NoDecimals, MustEnter},
    {u"XHGG", u"型号规格", Text},
    {u"DW",   u"单位",     Text},
    {u"DJ",   u"单价",     Decimal, Price, MustEnter},
    {u"SL",   u"数量",     Decimal, Quantity, MustEnter},
    {u"JE",   u"金额",     Decimal, Amount, MustEnter | ReadOnly},
    {u"BZ",   u"备注",     Text},
};

// Header columns followed by one goods line's columns; DJ, SL and JE take price, quantity and
// amount decimals like the entry table, but carry no entry notes.
constexpr Row kDanJuMinXiZb[] = {
    {u"LSH",      u"流水号",   Text, NoDecimals, Plain, kSerial},
    {u"DJBH",     u"单据编号", Text, NoDecimals, Plain, kNoteNo},
    {u"DDH",      u"订单号",   Text},
    {u"KHMC",     u"客户名称", Text, NoDecimals, Plain, kName},
    {u"JSR",      u"经手人",   Text},
    {u"YWRQ",     u"业务日期", Date},
    {u"LRSJ",     u"录入时间", DateTime, NoDecimals, Plain, kTime},
    {u"CZY",      u"操作员",   Text},
    {u"YX",       u"有效",     Logical},
    {u"SH",       u"审核",     Text},
    {u"SHSJ",     u"审核时间", DateTime, NoDecimals, Plain, kTime},
    {u"XH",       u"序号",     Int},
    {u"SPMC",     u"商品名称", Text, NoDecimals, Plain, kName},
    {u"XHGG",     u"型号规格", Text},
    {u"DW",       u"单位",     Text},
    {u"DJ",       u"单价",     Decimal, Price},
    {u"SL",       u"数量",     Decimal, Quantity},
    {u"JE",       u"金额",     Decimal, Amount},
    {u"BZ",       u"备注",     Text},
    {u"WLDWLBBH", u"WLDWLBBH", Text, NoDecimals, NeverShown},
    {u"YGLBBH",   u"YGLBBH",   Text, NoDecimals, NeverShown},
    {u"SPLBBH",   u"SPLBBH",   Text, NoDecimals, NeverShown},
    {u"ysh",      u"已审核",   Logical},
};

// The seven statistics tables are passed without a Sort, so setColumns leaves the model's sort
// settings as they are.
constexpr Row kXiaoSouZenTiAnRiQi[] = {
    {u"RQ",     u"日期",       Text, NoDecimals, AlwaysShown},
    {u"DJZE",   u"单据总额",   Decimal, Amount},
    {u"YHZE",   u"优惠总额",   Decimal, Amount},
    {u"YinSZE", u"应收总额",   Decimal, Amount},
    {u"YiSZE",  u"已收总额",   Decimal, Amount},
    {u"YSZYE",  u"应收总余额", Decimal, Amount},
    {u"YFZE",   u"运费总额",   Decimal, Amount},
};

constexpr Row kXiaoSouZenTiAnKeHu[] = {
    {u"rq",     u"客户名称",   Text, NoDecimals, AlwaysShown, kName},
    {u"DJZE",   u"单据总额",   Decimal, Amount},
    {u"YHZE",   u"优惠总额",   Decimal, Amount},
    {u"YinSZE", u"应收总额",   Decimal, Amount},
    {u"YiSZE",  u"已收总额",   Decimal, Amount},
    {u"YSZYE",  u"应收总余额", Decimal, Amount},
    {u"YFZE",   u"运费总额",   Decimal, Amount},
};

constexpr Row kXiaoSouZenTiAnJinSouRen[] = {
    {u"rq",     u"经手人姓名", Text, NoDecimals, AlwaysShown},
    {u"DJZE",   u"单据总额",   Decimal, Amount},
    {u"YHZE",   u"优惠总额",   Decimal, Amount},
    {u"YinSZE", u"应收总额",   Decimal, Amount},
    {u"YiSZE",  u"已收总额",   Decimal, Amount},
    {u"YSZYE",  u"应收总余额", Decimal, Amount},
    {u"YFZE",   u"运费总额",   Decimal, Amount},
};

constexpr Row kXiaoSouMinXiAnRiQi[] = {
    {u"RQ",  u"日期",   Text, NoDecimals, AlwaysShown},
    {u"ZSL", u"总数量", Decimal, Quantity},
    {u"PJJ", u"均价",   Decimal, Price},
    {u"zje", u"总金额", Decimal, Amount},
};

constexpr Row kXiaoSouMinXiAnKeHu[] = {
    {u"RQ",  u"客户名称", Text, NoDecimals, AlwaysShown, kName},
    {u"ZSL", u"总数量",   Decimal, Quantity},
    {u"PJJ", u"均价",     Decimal, Price},
    {u"zje", u"总金额",   Decimal, Amount},
};

constexpr Row kXiaoSouMinXiAnJinSouRen[] = {
    {u"RQ",  u"经手人姓名", Text, NoDecimals, AlwaysShown},
    {u"ZSL", u"总数量",     Decimal, Quantity},
    {u"PJJ", u"均价",       Decimal, Price},
    {u"zje", u"总金额",     Decimal, Amount},
};

constexpr Row kXiaoSouMinXiAnSangPin[] = {
    {u"RQ",  u"商品",   Text, NoDecimals, AlwaysShown, kName},
    {u"ZSL", u"总数量", Decimal, Quantity},
    {u"PJJ", u"均价",   Decimal, Price},
    {u"zje", u"总金额", Decimal, Amount},
};
// clang-format on

// Read at every run: the tables follow the settings of the moment.
int currentDecimals(Decimals which)
{
    // With DanJiaXiaoSu at 4, a Price row gets XSWS 4; changing the setting and running the table
    // again gives the new count.
    const TXtszInfo& settings = XtszInfo();
    switch (which) {
        case Price:
            return settings.DanJiaXiaoSu;
        case Quantity:
            return settings.SuLiangXiaoSu;
        case Amount:
            return settings.JinEXiaoSu;
        case NoDecimals:
            break;
    }
    // -1 for every row marked NoDecimals: text, date and logical columns, and decimal columns such
    // as KDL.
    return -1;
}

TLieXianShiFangShi displayMode(unsigned notes)
{
    // Tested first, so NeverShown overrides AlwaysShown.
    if (notes & NeverShown)
        return lxsBiYin;
    return (notes & AlwaysShown) ? lxsBiXian : lxsXianShi;
}

TLieTianXieFangShi entryMode(unsigned notes)
{
    // Tested first, so a row marked both NeverEntered and MustEnter is never entered.
    if (notes & NeverEntered)
        return ltxBiBuTian;
    return (notes & MustEnter) ? ltxBiTian : ltxTianXie;
}

TColInfo_vk column(const Row& row)
{
    TColInfo_vk c;
    c.DbZdm = row.field.toString();
    c.CxXsm = row.caption.toString();
    c.Lk = row.width;
    // Only the account-set remarks column sets AlignLeft; every other table column is centred.
    c.Dqfs = (row.notes & AlignLeft) ? taLeftJustify : taCenter;
    c.Sjlx = row.type;
    c.XSFS = displayMode(row.notes);
    c.TXfs = entryMode(row.notes);
    c.XSWS = currentDecimals(row.decimals);
    // Only ReadOnly sets SFZD; in the tables that is the detail amount JE alone.
    c.SFZD = (row.notes & ReadOnly) != 0;
    return c;
}

void setColumns(TCols_vk& cols, std::span<const Row> rows)
{
    TColinfos_vk infos;
    infos.reserve(static_cast<qsizetype>(rows.size()));
    for (const Row& row : rows)
        infos.append(column(row));
    // The list is built aside and moved in whole, so earlier columns are replaced, not merged;
    // other members of cols stay as they were.
    cols.ColInfos = std::move(infos);
}

void setColumns(TCols_vk& cols, std::span<const Row> rows, Sort sort)
{
    setColumns(cols, rows);
    cols.SortField = sort.field.toString();
    cols.SortValue = sort.value.toString();
    // The multi-field lists are set to the same single entry, so no earlier multi-field order
    // survives a table run, and the sort type returns to single-field.
    cols.SortFields = {cols.SortField};
    cols.SortValues = {cols.SortValue};
    cols.SortType = SingleFieldSort;
}

}  // namespace

void ZangTaoLbzdSetPro(TCols_vk& cols)
{
    setColumns(cols, kZangTao, {u"ZTM", u"DESC"});
}

void SangPinLbzdSetPro(TCols_vk& cols)
{
    setColumns(cols, kSangPin, {u"SPMC", u"DESC"});
}

void WangLaiDanWeiLbzdSetPro(TCols_vk& cols)
{
    setColumns(cols, kWangLaiDanWei, {u"DWMC", u"DESC"});
}

void YuanGonLbzdSetPro(TCols_vk& cols)
{
    setColumns(cols, kYuanGon, {u"YGXM", u"DESC"});
}

// Note headers and detail listings sort by serial number descending; the lines of one note sort by
// XH ascending.
void DanJuZbzdSetPro(TCols_vk& cols)
{
    setColumns(cols, kDanJuZb, {u"LSH", u"DESC"});
}

void DanJuCbzdSetPro(TCols_vk& cols)
{
    setColumns(cols, kDanJuCb, {u"XH", u"ASC"});
}

void DanJuMinXiZbzdSetPro(TCols_vk& cols)
{
    setColumns(cols, kDanJuMinXiZb, {u"LSH", u"DESC"});
}

void XiaoSouZenTiAnRiQiZbzdSetPro(TCols_vk& cols)
{
    setColumns(cols, kXiaoSouZenTiAnRiQi);
}

void XiaoSouZenTiAnKeHuZbzdSetPro(TCols_vk& cols)
{
    setColumns(cols, kXiaoSouZenTiAnKeHu);
}

void XiaoSouZenTiAnJinSouRenZbzdSetPro(TCols_vk& cols)
{
    setColumns(cols, kXiaoSouZenTiAnJinSouRen);
}

void XiaoSouMinXiAnRiQiZbzdSetPro(TCols_vk& cols)
{
    setColumns(cols, kXiaoSouMinXiAnRiQi);
}

void XiaoSouMinXiAnKeHuZbzdSetPro(TCols_vk& cols)
{
    setColumns(cols, kXiaoSouMinXiAnKeHu);
}

void XiaoSouMinXiAnJinSouRenZbzdSetPro(TCols_vk& cols)
{
    setColumns(cols, kXiaoSouMinXiAnJinSouRen);
}

void XiaoSouMinXiAnSangPinZbzdSetPro(TCols_vk& cols)
{
    setColumns(cols, kXiaoSouMinXiAnSangPin);
}

}  // namespace zn::client
