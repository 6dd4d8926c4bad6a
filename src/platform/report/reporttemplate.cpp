/*
 * Helpers over the template model. They hold a fixed table of named papers with case-insensitive
 * lookup, reach the common base of any report object through its variant, and copy a style into a
 * text object. They also find bands and styles by name and turn band kinds into file names and
 * back.
 */
#include "platform/report/reporttemplate.h"

#include <array>

namespace zn::report {

namespace {

// The order must follow BandKind, because bandKindName indexes by the enum value and
// bandKindFromName casts the index back.
constexpr std::array<const char*, 13> kBandKindNames = {
    "ReportTitle", "ReportSummary", "PageHeader",   "PageFooter", "MasterHeader",
    "MasterData",  "MasterFooter",  "DetailHeader", "DetailData", "DetailFooter",
    "GroupHeader", "GroupFooter",   "Child"};

}  // namespace

// Built on first call and shared after that; sizes are portrait in hundredths of a millimetre, so
// A4 is 21000 × 29700.
const std::vector<PaperSize>& paperSizes()
{
    // ISO and the Chinese and US papers a small office meets; continuous forms are custom.
    static const std::vector<PaperSize> sizes = {
        {"A3", 29700, 42000},     {"A4", 21000, 29700},    {"A5", 14800, 21000},
        {"A6", 10500, 14800},     {"B4", 25000, 35300},    {"B5", 17600, 25000},
        {"B6", 12500, 17600},     {"16K", 19500, 27000},   {"32K", 13000, 18400},
        {"Letter", 21590, 27940}, {"Legal", 21590, 35560}, {"Executive", 18410, 26670},
    };
    return sizes;
}

std::optional<PaperSize> findPaper(const QString& name)
{
    for (const PaperSize& p : paperSizes())
        if (name.compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0)
            return p;
    return std::nullopt;
}

const ObjectBase& objectBase(const ReportObject& o)
{
    // Every alternative derives from ObjectBase, so the visitor returns a reference to the base
    // part of whichever object is held.
    return std::visit([](const auto& x) -> const ObjectBase& { return x; }, o);
}

ObjectBase& objectBase(ReportObject& o)
{
    return std::visit([](auto& x) -> ObjectBase& { return x; }, o);
}

void applyStyle(TextObject& o, const Style& s)
{
    // Every style attribute overwrites the object's own, including the fill and borders.
    o.style = s.name;
    o.font = s.font;
    o.color = s.color;
    o.fill = s.fill;
    o.borders = s.borders;
    o.hAlign = s.hAlign;
    o.vAlign = s.vAlign;
}

const Band* ReportTemplate::findBand(const QString& bandName) const
{
    // Band names compare ignoring case, while findStyle below matches styles exactly.
    for (const Band& b : bands)
        if (b.name.compare(bandName, Qt::CaseInsensitive) == 0)
            return &b;
    return nullptr;
}

const Style* ReportTemplate::findStyle(const QString& styleName) const
{
    for (const Style& s : styles)
        if (s.name == styleName)
            return &s;
    return nullptr;
}

QString bandKindName(BandKind kind)
{
    return QLatin1String(kBandKindNames[static_cast<size_t>(kind)]);
}

std::optional<BandKind> bandKindFromName(QStringView name)
{
    for (size_t i = 0; i < kBandKindNames.size(); ++i)
        if (name == QLatin1String(kBandKindNames[i]))
            return static_cast<BandKind>(i);
    return std::nullopt;
}

}  // namespace zn::report
