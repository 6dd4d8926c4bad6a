/*
 * Builds a synthetic product catalogue and writes it into an account set's spfl and spzl tables.
 * The categories come from kTops: each top-level entry under the system category, then each top's
 * nine children, all with codes built on kCategoryPrefix. product(i) derives every field of
 * product i from i alone, so a given size always yields the same rows. isSeeded checks those rows
 * by counting, and seed writes them through PreparedStatement in batched transactions.
 */
#include "producttree.h"

#include <chrono>
#include <cstdio>
#include <iterator>

#include "accountset.h"
#include "catalogue.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "prepared.h"

namespace zn::load {

namespace {

// seed commits after this many product inserts and again after the last one.
constexpr int kCommitEvery = 5000;
// The system category of the account-set template.
const QString kSystemCategory = QStringLiteral("00000000000000000");
// Codes of the clock's 17-digit form, apart from those of the basic data the notes refer to.
const char* const kCategoryPrefix = "20230201000000";
// Product ids are this prefix plus i in 7 digits, 17 characters like the category codes (14 plus
// 3).
const char* const kProductPrefix = "2023020112";

// sizes supplies the last part of the model text; children names the subcategories in the order
// their leaf codes are given.
struct TopCategory {
    const char* name;
    const char* unit;
    qint64 cents;
    const char* sizes[4];
    const char* children[ProductTree::kSubcategories];
};

// clang-format off
const TopCategory kTops[ProductTree::kTopCategories] = {
    {"紧固件", "盒", 1850, {"M6×30", "M8×40", "M10×60", "M12×80"},
     {"螺栓", "螺母", "螺钉", "垫圈", "铆钉", "膨胀螺丝", "自攻钉", "销钉", "卡箍"}},
    {"电线电缆", "卷", 18800, {"1.5mm²", "2.5mm²", "4mm²", "6mm²"},
     {"铜芯线", "铝芯线", "护套线", "网线", "电话线", "音视频线", "控制电缆", "电力电缆", "同轴电缆"}},
    {"照明灯具", "个", 3500, {"5W", "9W", "12W", "18W"},
     {"筒灯", "射灯", "吸顶灯", "灯管", "灯泡", "灯带", "面板灯", "投光灯", "应急灯"}},
    {"开关插座", "个", 1600, {"86型", "118型", "120型", "146型"},
     {"单控开关", "双控开关", "五孔插座", "三孔插座", "插线板", "空气开关", "漏电保护器", "配电箱", "接线盒"}},
    {"水暖管件", "根", 980, {"DN15", "DN20", "DN25", "DN32"},
     {"PPR管", "PVC管", "镀锌管", "弯头", "三通", "直接", "阀门", "水表", "地暖管"}},
    {"卫浴洁具", "套", 12800, {"标准型", "加长型", "挂墙式", "落地式"},
     {"水龙头", "花洒", "马桶", "面盆", "地漏", "角阀", "软管", "浴室柜", "毛巾架"}},
    {"涂料油漆", "桶", 26000, {"1L", "5L", "15L", "18L"},
     {"乳胶漆", "木器漆", "防锈漆", "真石漆", "腻子粉", "底漆", "稀释剂", "地坪漆", "外墙涂料"}},
    {"瓷砖石材", "片", 4500, {"300×300", "300×600", "600×600", "800×800"},
     {"抛光砖", "釉面砖", "仿古砖", "马赛克", "大理石", "花岗岩", "人造石", "踢脚线", "瓷砖胶"}},
    {"板材木材", "张", 9800, {"9mm", "12mm", "15mm", "18mm"},
     {"细木工板", "多层板", "密度板", "刨花板", "石膏板", "硅酸钙板", "木方", "实木板", "装饰面板"}},
    {"五金工具", "把", 3200, {"6寸", "8寸", "10寸", "12寸"},
     {"扳手", "螺丝刀", "钳子", "锤子", "电钻", "角磨机", "卷尺", "水平尺", "工具箱"}},
    {"门窗配件", "副", 1200, {"3寸", "4寸", "5寸", "6寸"},
     {"合页", "门锁", "拉手", "门吸", "闭门器", "滑轨", "窗把手", "密封条", "插销"}},
    {"胶粘密封", "支", 1500, {"300ml", "590ml", "750ml", "1kg"},
     {"玻璃胶", "结构胶", "发泡胶", "白乳胶", "万能胶", "密封胶带", "防水胶带", "热熔胶", "AB胶"}},
    {"防水材料", "桶", 21500, {"5kg", "10kg", "18kg", "20kg"},
     {"防水涂料", "防水卷材", "堵漏王", "止水带", "防水砂浆", "背水面防水", "美缝剂", "渗透结晶", "防潮膜"}},
    {"保温隔热", "张", 2800, {"20mm", "30mm", "50mm", "80mm"},
     {"岩棉板", "挤塑板", "聚苯板", "玻璃棉", "橡塑棉", "保温砂浆", "隔热膜", "反射膜", "保温钉"}},
    {"厨房五金", "套", 15800, {"单槽", "双槽", "600mm", "800mm"},
     {"水槽", "龙头", "拉篮", "挂件", "烟机", "灶具", "消毒柜", "净水器", "垃圾处理器"}},
    {"安防监控", "台", 29900, {"200万像素", "400万像素", "800万像素", "4路"},
     {"摄像头", "录像机", "门禁", "可视门铃", "报警器", "监控支架", "硬盘", "电源适配器", "智能锁"}},
    {"劳保用品", "双", 650, {"S", "M", "L", "XL"},
     {"手套", "安全帽", "口罩", "护目镜", "安全鞋", "反光衣", "安全带", "耳塞", "工作服"}},
    {"园林工具", "把", 4800, {"小号", "中号", "大号", "加长"},
     {"修枝剪", "喷壶", "铁锹", "耙子", "水管卷盘", "割草机", "喷雾器", "园艺手套", "花盆"}},
    {"钢材型材", "米", 2300, {"20×20", "30×30", "40×40", "50×50"},
     {"角钢", "槽钢", "方管", "圆管", "钢板", "钢筋", "铝型材", "扁钢", "不锈钢管"}},
    {"装饰线条", "米", 850, {"3cm", "5cm", "8cm", "10cm"},
     {"石膏线", "木线条", "铝合金线", "PVC线条", "收边条", "阳角线", "压条", "装饰条", "护角条"}},
};
// clang-format on

const char* const kBrands[] = {"恒达", "金象", "华光", "永固", "宏远", "天力", "鑫泰", "龙腾",
                               "安达", "正和", "瑞丰", "东升", "嘉美", "利德", "万通", "百盛"};
// With an empty first series, the products of the first kBrandCount rounds (i below 16 × 180 =
// 2880) carry no series suffix.
const char* const kSeries[] = {"", "经典款", "加厚款", "工程款", "家用款", "升级款", "精品"};
constexpr int kBrandCount = int(std::size(kBrands));
constexpr int kSeriesCount = int(std::size(kSeries));
constexpr int kLeaves = ProductTree::kTopCategories * ProductTree::kSubcategories;

// Zero-padded to three digits: index 5 gives the prefix followed by 005.
QString categoryCode(int index)
{
    return QLatin1String(kCategoryPrefix) +
           QStringLiteral("%1").arg(index, 3, 10, QLatin1Char('0'));
}

// Top-level category t has code t; its subcategories follow all top-level ones.
QString topCode(int top)
{
    return categoryCode(1 + top);
}

// Leaf codes follow the tops: with 20 tops, leaf 0 is index 21 and leaf 179 is index 200.
QString leafCode(int leaf)
{
    return categoryCode(1 + ProductTree::kTopCategories + leaf);
}

// The single value of a count query, read as a number.
qint64 countOf(zn::db::Transaction& tra, const QString& sql)
{
    return zn::db::query(tra, sql).value(0, 0).toLongLong();
}

}  // namespace

std::vector<ProductTree::Category> ProductTree::categories()
{
    std::vector<Category> list;
    list.reserve(kCategories);
    for (int t = 0; t < kTopCategories; ++t)
        list.push_back({topCode(t), QString::fromUtf8(kTops[t].name), kSystemCategory, 1});
    for (int leaf = 0; leaf < kLeaves; ++leaf) {
        // Leaves are grouped by top, e.g. leaf 10 is child 1 of top 1.
        const int t = leaf / kSubcategories;
        list.push_back({leafCode(leaf), QString::fromUtf8(kTops[t].children[leaf % kSubcategories]),
                        topCode(t), 2});
    }
    return list;
}

ProductTree::Product ProductTree::product(int i)
{
    // Consecutive products go to different subcategories, and within one the brand, series and
    // size vary, so that names of one category are spread over the whole alphabet.
    const int leaf = i % kLeaves;
    // n is the round: how many products came to this leaf before product i.
    const int n = i / kLeaves;
    const TopCategory& top = kTops[leaf / kSubcategories];
    // The brand shifts with both round and leaf, and the series changes every kBrandCount rounds.
    // For i = 200: leaf 20, n 1, top 2, brand 5, series 0, size 1, model 101.
    const int brand = (n + leaf) % kBrandCount;
    const int series = (n / kBrandCount) % kSeriesCount;
    const int size = (n + i) % 4;
    const int model = 100 + n;
    Product p;
    p.id = QLatin1String(kProductPrefix) + QStringLiteral("%1").arg(i, 7, 10, QLatin1Char('0'));
    p.spmc = QString::fromUtf8(kBrands[brand]) +
             QString::fromUtf8(top.children[leaf % kSubcategories]) +
             QString::fromUtf8(kSeries[series]);
    // Brand letter, leaf letter (leaf mod 26), model and size; for i = 200 this gives "FU-101 9W".
    p.xhgg = QStringLiteral("%1%2-%3 %4")
                 .arg(QChar(u'A' + brand))
                 .arg(QChar(u'A' + leaf % 26))
                 .arg(model)
                 .arg(QString::fromUtf8(top.sizes[size]));
    p.dw = QString::fromUtf8(top.unit);
    // The price is the top's base times 1 + k/10, with k = (7n + 3·size) mod 20, so it runs from
    // the base to 2.9 times it. For i = 200, k = 10 and the price is twice the base.
    p.dj = amountText(top.cents + top.cents * ((n * 7 + size * 3) % 20) / 10);
    p.lbbh = leafCode(leaf);
    return p;
}

bool ProductTree::isSeeded(const LoadAccount& account, int products)
{
    zn::db::Connection con = account.attach();
    zn::db::Transaction tra(con, zn::db::TxMode::ReadOnly);
    // Counts only ids of this catalogue's form up to its last product, so foreign ids or a
    // catalogue of another size break the match together with the total count.
    const QString ours =
        QStringLiteral("select count(*) from spzl where id starting with '%1' and id <= '%2'")
            .arg(QLatin1String(kProductPrefix), product(products - 1).id);
    return countOf(tra, QStringLiteral("select count(*) from spzl")) == products &&
           countOf(tra, ours) == products &&
           countOf(tra, QStringLiteral("select count(*) from spfl where lbbh starting with '") +
                            QLatin1String(kCategoryPrefix) + QLatin1Char('\'')) == kCategories &&
           countOf(tra, QStringLiteral("select count(*) from spfl")) == kCategories + 1;
}

void ProductTree::seed(const LoadAccount& account, int products)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    zn::db::Connection con = account.attach();
    {
        // Deleting a category deletes its subcategories and products; products without one stay.
        zn::db::Transaction tra(con);
        zn::db::execute(tra, QStringLiteral("delete from spzl"));
        zn::db::execute(tra, QStringLiteral("delete from spfl where lbbh <> ?"), {kSystemCategory});
        tra.commit();
    }
    // Categories are committed in a transaction of their own before any product is inserted.
    zn::db::Transaction tra(con);
    {
        // Scoped so the category statement is freed before its transaction commits.
        PreparedStatement insert(
            tra, QStringLiteral("insert into spfl (lbbh, lbmc, flbh, cc) values (?, ?, ?, ?)"));
        for (const Category& c : categories())
            insert.execute(tra, {c.lbbh, c.lbmc, c.flbh, QString::number(c.cc)});
    }
    tra.commit();
    // Assigning a new Transaction starts the next batch on the same connection.
    tra = zn::db::Transaction(con);
    PreparedStatement insert(tra, QStringLiteral("insert into spzl (id, spmc, xhgg, dw, dj, lbbh) "
                                                 "values (?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < products; ++i) {
        const Product p = product(i);
        insert.execute(tra, {p.id, p.spmc, p.xhgg, p.dw, p.dj, p.lbbh});
        // Commits after every kCommitEvery inserts and after the last one; 12000 products commit
        // at 5000, 10000 and 12000.
        if ((i + 1) % kCommitEvery != 0 && i + 1 != products)
            continue;
        tra.commit();
        tra = zn::db::Transaction(con);
    }
    // The time covers the delete, both inserts and every commit.
    const double s = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("  %d categories and %d products in %.1f s\n", kCategories, products, s);
    std::fflush(stdout);
}

}  // namespace zn::load
