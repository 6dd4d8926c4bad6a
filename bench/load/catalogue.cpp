/*
 * Builds the fixed lists of basic data that seeded notes refer to, and formats cents as decimal
 * text. Each list is built once on first use and kept for the life of the program. Customer names
 * come from crossing name heads with trades, and products come from kinds crossed with two specs.
 */
#include "catalogue.h"

namespace zn::load {

namespace {

// Every head with every trade, head by head: 10 heads and 4 trades give 40 names, with the first
// four sharing the first head.
QStringList combine(const QStringList& heads, const QStringList& trades, const QString& tail)
{
    QStringList all;
    for (const QString& h : heads)
        for (const QString& t : trades)
            all << h + t + tail;
    return all;
}

std::vector<Product> makeProducts()
{
    struct Kind {
        const char* name;
        const char* unit;
        qint64 cents;
    };
    // Prices are in cents. The second spec costs a quarter more, rounded down by integer division:
    // 3850 becomes 3850 + 962 = 4812.
    static const Kind kinds[] = {
        {"不锈钢螺栓", "盒", 3850}, {"膨胀螺丝", "盒", 2600},  {"PVC电线管", "根", 1250},
        {"铜芯电线", "卷", 26800},  {"LED筒灯", "个", 3500},   {"空气开关", "个", 4200},
        {"水龙头", "个", 8900},     {"角阀", "个", 1850},      {"PPR水管", "米", 980},
        {"乳胶漆", "桶", 32000},    {"瓷砖胶", "袋", 4500},    {"石膏板", "张", 2800},
        {"轻钢龙骨", "根", 1650},   {"防水涂料", "桶", 21500}, {"合页", "副", 1200},
    };
    static const char* specs[] = {"标准型", "加厚型"};
    std::vector<Product> list;
    // 15 kinds with 2 specs each make 30 products, with both specs of a kind side by side.
    for (const Kind& k : kinds)
        for (int s = 0; s < 2; ++s)
            list.push_back({QString::fromUtf8(k.name), QString::fromUtf8(specs[s]),
                            QString::fromUtf8(k.unit), k.cents + s * k.cents / 4});
    return list;
}

}  // namespace

const QStringList& customers()
{
    static const QStringList list =
        combine({QStringLiteral("华兴"), QStringLiteral("宏达"), QStringLiteral("金鑫"),
                 QStringLiteral("永盛"), QStringLiteral("恒通"), QStringLiteral("东方"),
                 QStringLiteral("鑫源"), QStringLiteral("万隆"), QStringLiteral("瑞丰"),
                 QStringLiteral("长兴")},
                {QStringLiteral("五金"), QStringLiteral("建材"), QStringLiteral("电器"),
                 QStringLiteral("装饰")},
                QStringLiteral("有限公司"));
    return list;
}

const QStringList& carriers()
{
    static const QStringList list = {QStringLiteral("顺达物流"), QStringLiteral("安通快运"),
                                     QStringLiteral("远航货运"), QStringLiteral("捷运物流"),
                                     QStringLiteral("同城速递")};
    return list;
}

const QStringList& handlers()
{
    static const QStringList list = {QStringLiteral("张伟"), QStringLiteral("王芳"),
                                     QStringLiteral("李娜"), QStringLiteral("刘洋"),
                                     QStringLiteral("陈静"), QStringLiteral("杨磊"),
                                     QStringLiteral("赵强"), QStringLiteral("黄敏")};
    return list;
}

const std::vector<Product>& products()
{
    static const std::vector<Product> list = makeProducts();
    return list;
}

}  // namespace zn::load

namespace zn::load {

QString amountText(qint64 cents)
{
    // Whole units, then the remainder padded to two digits: 123405 gives 1234.05 and 7 gives 0.07.
    return QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
}

}  // namespace zn::load
