/*
 * Holds two fixed tables and the lookups built on them. kKinds maps each template kind to the
 * class name of its print window, with the day, month and year variants of a report sharing one
 * class. kConditionFields describes the one-row conditions record of the statistics reports by
 * field name, caption, type and size. PrintClassOfKind and PrintKinds scan kKinds in order,
 * NewTonJiTiaoJianCds builds an empty dataset from kConditionFields, and TonJiTiaoJianAliases maps
 * each caption to its field, built once on first use.
 */
#include "client/documents/printkinds.h"

#include <array>

namespace zn::client {

namespace {

// The order of kKinds is the menu order PrintKinds returns; a kind listed twice would only ever
// resolve to its first entry.
struct KindClass {
    const char16_t* kind;
    const char16_t* printClass;
};

// clang-format off
constexpr std::array<KindClass, 14> kKinds = {{
    {u"ShdMb",        u"TFrmSonHuoDanDaYin"},
    {u"ShdjTjMb",     u"TFrmSonHuoDanJuDuiZangDaYin"},
    {u"ShMxTjMb",     u"TFrmSonHuoMinXiDaYin"},
    {u"XsMxtjAnRMb",  u"TFrmxiaoSouMinXitonJiDaYinAnRiQi"},
    {u"XsMxtjAnYMb",  u"TFrmxiaoSouMinXitonJiDaYinAnRiQi"},
    {u"XsMxtjAnNMb",  u"TFrmxiaoSouMinXitonJiDaYinAnRiQi"},
    {u"XsMxtjAnKhMb", u"TFrmXiaoSouMinXiTonJiAnKehuDaYin"},
    {u"XsMxtjAnJsrMb", u"TFrmXiaoSouMinXiTonJiDaYinAnJinSouRen"},
    {u"XsMxtjAnSpMb", u"TFrmXiaoSouMinXiTonJiDaYinAnSangPin"},
    {u"XstjAnRMb",    u"TFrmxiaoSouZenTitonJiDaYinAnRiQi"},
    {u"XstjAnYMb",    u"TFrmxiaoSouZenTitonJiDaYinAnRiQi"},
    {u"XstjAnNMb",    u"TFrmxiaoSouZenTitonJiDaYinAnRiQi"},
    {u"XstjAnKhMb",   u"TFrmXiaoSouZenTitonJiDaYinAnKeHu"},
    {u"XstjAnJsrMb",  u"TFrmXiaoSouZenTiTonJiDanYinAnJinSouRen"},
}};
// clang-format on

struct ConditionField {
    const char16_t* name;
    const char16_t* caption;
    zn::data::FieldType type;
    // The length for String fields and 0 for Date and Bool, passed into FieldDef as given.
    int size;
};

using T = zn::data::FieldType;

// clang-format off
constexpr std::array<ConditionField, 18> kConditionFields = {{
    {u"QiRi",                  u"起日",                   T::Date,    0},
    {u"ZhiRi",                 u"止日",                   T::Date,    0},
    {u"ZangKuanZuangTai",      u"账款状态",               T::String,  6},
    {u"SenHeZuangTai",         u"审核状态",               T::String,  6},
    {u"WangLaiDanWeiMinGx",    u"往来单位名称条件方式",   T::String,  10},
    {u"WangLaiDanWeiMin",      u"往来单位名称",           T::String,  200},
    {u"WangLaiDanWeiFenLei",   u"往来单位分类",           T::String,  500},
    {u"WangLaiDanWeiHanZiLei", u"往来单位分类统计含子类", T::Bool, 0},
    {u"JinSouRenMin",          u"经手人名",               T::String,  20},
    {u"JinSouRenMinGx",        u"经手人名条件方式",       T::String,  10},
    {u"JinSouRenFenLei",       u"经手人分类",             T::String,  200},
    {u"JinSouRenHanZiLei",     u"经手人分类统计含子类",   T::Bool, 0},
    {u"PinMin",                u"商品名称",               T::String,  200},
    {u"PinMinGx",              u"商品名称条件方式",       T::String,  10},
    {u"XinHao",                u"商品型号",               T::String,  100},
    {u"XinHaoGx",              u"商品型号条件方式",       T::String,  10},
    {u"SangPinFenLei",         u"商品分类",               T::String,  500},
    {u"SangPinHanZiLei",       u"商品分类统计含子类",     T::Bool, 0},
}};
// clang-format on

QString text(const char16_t* s)
{
    // fromUtf16 reads up to the terminating zero, which every u"" literal of the tables carries.
    return QString::fromUtf16(s);
}

}  // namespace

QString PrintClassOfKind(const QString& kind)
{
    for (const KindClass& k : kKinds) {
        // Exact, case-sensitive comparison; an unknown or empty kind falls through to an empty
        // QString.
        if (kind == text(k.kind))
            return text(k.printClass);
    }
    return {};
}

QStringList PrintKinds()
{
    QStringList kinds;
    for (const KindClass& k : kKinds)
        kinds << text(k.kind);
    return kinds;
}

zn::data::MemDataSet NewTonJiTiaoJianCds()
{
    zn::data::MemDataSet cds;
    // Fields are added in table order, and no row is appended here.
    for (const ConditionField& f : kConditionFields)
        cds.addField(zn::data::FieldDef{text(f.name), f.type, f.size, 0, {}});
    return cds;
}

const QHash<QString, QString>& TonJiTiaoJianAliases()
{
    // The lambda runs on the first call only; later calls return the same hash, whose reference
    // stays valid for the program's life.
    static const QHash<QString, QString> aliases = [] {
        QHash<QString, QString> a;
        for (const ConditionField& f : kConditionFields)
            a.insert(text(f.caption), text(f.name));
        return a;
    }();
    return aliases;
}

}  // namespace zn::client
