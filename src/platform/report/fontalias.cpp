/*
 * Maps a template's font family name to an installed family and builds the QFont used to measure
 * and draw text. A fixed alias table gives each known name an ordered list of candidates, which
 * are checked against QFontDatabase. ResolveFamily memoises the answer for each requested string
 * behind a mutex. ResolveFont applies size and style on top of it and switches off features that
 * depend on the device.
 */
#include "platform/report/fontalias.h"

#include <QFontDatabase>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace zn::report {

namespace {

const QString kMicroHei = QStringLiteral("WenQuanYi Micro Hei");
const QString kZenHei = QStringLiteral("WenQuanYi Zen Hei");

struct Alias {
    const char16_t* name;
    QStringList candidates;  // the first installed one is used
};

// The table is a function-local static built on the first call. The sans, serif and mono lists end
// with the CJK default family as a last resort.
const QList<Alias>& aliases()
{
    const QStringList cjk{kMicroHei, kZenHei};
    const QStringList sans{QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"),
                           kMicroHei};
    const QStringList serif{QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif"),
                            kMicroHei};
    const QStringList mono{QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono"),
                           QStringLiteral("WenQuanYi Micro Hei Mono"), kMicroHei};
    static const QList<Alias> table{
        {u"宋体", cjk},
        {u"新宋体", cjk},
        {u"SimSun", cjk},
        {u"NSimSun", cjk},
        {u"黑体", cjk},
        {u"SimHei", cjk},
        {u"楷体", cjk},
        {u"楷体_GB2312", cjk},
        {u"KaiTi", cjk},
        {u"KaiTi_GB2312", cjk},
        {u"仿宋", cjk},
        {u"仿宋_GB2312", cjk},
        {u"FangSong", cjk},
        {u"FangSong_GB2312", cjk},
        {u"微软雅黑", cjk},
        {u"Microsoft YaHei", cjk},
        {u"隶书", cjk},
        {u"幼圆", cjk},
        {u"Arial", sans},
        {u"Tahoma", sans},
        {u"Verdana", sans},
        {u"MS Sans Serif", sans},
        {u"Times New Roman", serif},
        {u"Courier New", mono},
    };
    return table;
}

// Matches without case after trimming. A known alias with no installed candidate gives the CJK
// default, without checking whether that family is installed; an unknown or empty name that is not
// installed gives it too.
QString resolveUncached(const QString& family)
{
    const QString name = family.trimmed();
    for (const Alias& a : aliases()) {
        if (name.compare(QString::fromUtf16(a.name), Qt::CaseInsensitive) != 0)
            continue;
        for (const QString& candidate : a.candidates)
            if (QFontDatabase::hasFamily(candidate))
                return candidate;
        return kMicroHei;
    }
    if (!name.isEmpty() && QFontDatabase::hasFamily(name))
        return name;
    return kMicroHei;
}

}  // namespace

QString ResolveFamily(const QString& family)
{
    // Asked for every box of every page; the font database is slow to ask.
    static QMutex mutex;
    // The key is the name exactly as given, untrimmed. Entries are never removed, so a font
    // installed later is not noticed for names already cached.
    static QHash<QString, QString> cache;
    const QMutexLocker lock(&mutex);
    auto it = cache.constFind(family);
    if (it == cache.cend())
        it = cache.insert(family, resolveUncached(family));
    return *it;
}

QFont ResolveFont(const FontSpec& spec)
{
    QFont font(ResolveFamily(spec.family));
    // A missing or non-positive size falls back to 9 points.
    font.setPointSizeF(spec.pointSize > 0 ? spec.pointSize : 9);
    font.setBold(spec.bold);
    font.setItalic(spec.italic);
    font.setUnderline(spec.underline);
    // Kerning and hinting follow the device; switching them off keeps widths the same on
    // screen, paper and PDF.
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferOutline);
    return font;
}

}  // namespace zn::report
