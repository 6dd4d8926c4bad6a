/*
 * Keeps a grid's column list and derives from it a select list, a column order, display formats
 * for a dataset and an ini-style layout file. Columns are looked up by field name ignoring case,
 * the first match winning. SetFromFile reorders the columns first, then reads each column's
 * section and the sort section, discarding values the columns cannot take; SaveToFile writes the
 * whole layout back in one file.
 */
#include "shared/tcols_vk.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "platform/dataset/memdataset.h"
#include "platform/settings/inifile.h"
#include "shared/inicaozuo.h"
#include "shared/vkerror.h"

namespace {

const QString kSortSection = QStringLiteral("ColSortConfig");

bool isDirection(const QString& v)
{
    return v.compare(QLatin1String("asc"), Qt::CaseInsensitive) == 0 ||
           v.compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0;
}

}  // namespace

int TCols_vk::IndexOfDbZdm(const QString& dbZdm) const
{
    // Linear and case-insensitive; with two columns of the same name the first is found.
    for (int i = 0; i < ColInfos.size(); ++i)
        if (ColInfos[i].DbZdm.compare(dbZdm, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int TCols_vk::IndexOfCxXsm(const QString& cxXsm) const
{
    for (int i = 0; i < ColInfos.size(); ++i)
        if (ColInfos[i].CxXsm.compare(cxXsm, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString TCols_vk::SelectList(const QString& prefix) const
{
    QString sql = QStringLiteral("select ");
    for (const TColInfo_vk& c : ColInfos)
        sql += prefix + c.DbZdm + QLatin1Char(',');
    // Drops the trailing comma; with no columns it drops the space instead, leaving plain select.
    sql.chop(1);
    return sql;
}

QString TCols_vk::GetSql() const
{
    return SelectList(QString());
}

QString TCols_vk::GetSqlHadA() const
{
    return SelectList(QStringLiteral("a."));
}

void TCols_vk::SetSortFromStrLst(const QStringList& strLst)
{
    TColinfos_vk ordered;
    ordered.reserve(ColInfos.size());
    QList<bool> taken(ColInfos.size(), false);
    // Columns A, B, C with the list C, x, C give C then A, B: unknown, blank and repeated names
    // are skipped, and unlisted columns follow in their old order, so no column is lost.
    for (const QString& line : strLst) {
        const int i = IndexOfDbZdm(line.trimmed());
        if (line.trimmed().isEmpty() || i < 0 || taken[i])
            continue;
        taken[i] = true;
        ordered.append(ColInfos[i]);
    }
    for (int i = 0; i < ColInfos.size(); ++i)
        if (!taken[i])
            ordered.append(ColInfos[i]);
    ColInfos = std::move(ordered);
}

QString TCols_vk::FirstFieldName() const
{
    return ColInfos.isEmpty() ? QString() : ColInfos.first().DbZdm;
}

void TCols_vk::SetFromFile(const QString& fileName)
{
    if (!QFileInfo::exists(fileName))
        return;
    const zn::settings::IniFile ini(fileName);

    QString order = ini.readString(kSortSection, QStringLiteral("Sort"), QString());
    // Commas become line breaks so the order may be separated by either; the empty entry after a
    // trailing comma is skipped.
    SetSortFromStrLst(order.replace(QLatin1Char(','), QLatin1Char('\n')).split(QLatin1Char('\n')));

    for (TColInfo_vk& c : ColInfos) {
        c.Lk = ini.readInteger(c.DbZdm, QStringLiteral("fLk"), c.Lk);
        const int dqfs = ini.readInteger(c.DbZdm, QStringLiteral("fDqfs"), c.Dqfs);
        // An alignment outside 0..2 is ignored.
        if (dqfs >= taLeftJustify && dqfs <= taCenter)
            c.Dqfs = static_cast<TAlignment>(dqfs);
        // Only modes 0 and 1 are read: the fixed modes of the default table are never replaced
        // from the file.
        if (c.XSFS < lxsBiXian) {
            const int v = ini.readInteger(c.DbZdm, QStringLiteral("fXianShiFangShi"), c.XSFS);
            if (v >= 0)
                c.XSFS = v > 1 ? lxsYinCang : static_cast<TLieXianShiFangShi>(v);
        }
        if (c.TXfs < ltxBiTian) {
            const int v = ini.readInteger(c.DbZdm, QStringLiteral("fTianXieFangShi"), c.TXfs);
            if (v >= 0)
                c.TXfs = v > 1 ? ltxTianXie : static_cast<TLieTianXieFangShi>(v);
        }
    }

    FSuoDinLieSu = ini.readInteger(kSortSection, QStringLiteral("LockedColCount"), 0);
    // More locked columns than there are, or a negative count, falls back to none.
    if (FSuoDinLieSu > ColCount() || FSuoDinLieSu < 0)
        FSuoDinLieSu = 0;

    SortFields = ReadIniStrArr(QStringLiteral("SortFields"), kSortSection, ini, SortFields);
    SortValues = ReadIniStrArr(QStringLiteral("SortValues"), kSortSection, ini, SortValues);
    SortField =
        ini.readString(kSortSection, QStringLiteral("LastSortField"), FirstFieldName()).trimmed();
    SortValue =
        ini.readString(kSortSection, QStringLiteral("LastSortValue"), QStringLiteral("desc"))
            .trimmed();
    const int type = ini.readInteger(kSortSection, QStringLiteral("LastSortType"), 0);
    // Only 1 selects multi-field sorting; 0 and every other number give single.
    SortType = type == MuiltFieldSort ? MuiltFieldSort : SingleFieldSort;

    if (IndexOfDbZdm(SortField) < 0)
        SortField = FirstFieldName();
    if (!isDirection(SortValue))
        SortValue = QStringLiteral("desc");

    // Keep only pairs whose field is a column and has not come before.
    QStringList fields, values;
    for (int i = 0; i < SortFields.size(); ++i) {
        if (IndexOfDbZdm(SortFields[i]) < 0 || fields.contains(SortFields[i]))
            continue;
        fields.append(SortFields[i]);
        // A field with no value at its index gets empty text, turned into desc below; fields B, X,
        // B with values asc, desc, asc give B with asc when X is no column.
        values.append(i < SortValues.size() ? SortValues[i] : QString());
    }
    if (fields.isEmpty()) {
        // An empty or all-invalid list still leaves one pair, the first column with desc.
        fields = QStringList{FirstFieldName()};
        values = QStringList{QString()};
    }
    for (QString& v : values)
        if (!isDirection(v))
            v = QStringLiteral("desc");
    SortFields = fields;
    SortValues = values;
}

void TCols_vk::SaveToFile(const QString& fileName)
{
    QStringList lines;
    QString sortLine = QStringLiteral("sort=");
    for (const TColInfo_vk& c : ColInfos) {
        lines << QLatin1Char('[') + c.DbZdm + QLatin1Char(']') << QStringLiteral("fLk=%1").arg(c.Lk)
              << QStringLiteral("fDqfs=%1").arg(c.Dqfs)
              << QStringLiteral("fXianShiFangShi=%1").arg(c.XSFS)
              << QStringLiteral("fTianXieFangShi=%1").arg(c.TXfs);
        sortLine += c.DbZdm + QLatin1Char(',');
    }
    // Pads or cuts SortValues to the count of SortFields so the saved lists line up pair by pair;
    // this changes the object too.
    SortValues.resize(SortFields.size());
    const auto joined = [](const QStringList& l) {
        QString s;
        for (const QString& e : l)
            s += e + QLatin1Char(',');
        return s;
    };
    lines << QLatin1Char('[') + kSortSection + QLatin1Char(']') << sortLine
          << QStringLiteral("LockedColCount=%1").arg(FSuoDinLieSu)
          << QStringLiteral("LastSortField=") + SortField
          << QStringLiteral("LastSortValue=") + SortValue
          << QStringLiteral("LastSortType=%1").arg(static_cast<int>(SortType))
          << QStringLiteral("SortFields=") + joined(SortFields)
          << QStringLiteral("SortValues=") + joined(SortValues);

    // QSaveFile writes to a temporary file and replaces fileName only on commit, so a failed write
    // leaves the earlier layout in place.
    QSaveFile file(fileName);
    const QByteArray bytes = (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw VkError(QStringLiteral("无法写入文件“%1”：%2").arg(fileName, file.errorString()));
}

QString TCols_vk::DecimalFormat(int decimals)
{
    // Negative decimals, such as the -1 of a column without any, give "0."; 2 gives "0.00".
    return QStringLiteral("0.") + QString(qMax(decimals, 0), QLatin1Char('0'));
}

void TCols_vk::FormatCds(zn::data::MemDataSet& aCds) const
{
    for (int f = 0; f < aCds.fieldCount(); ++f) {
        const int i = IndexOfDbZdm(aCds.field(f).name);
        // Dataset fields with no matching column, and columns of other types, keep their format.
        if (i < 0)
            continue;
        const TColInfo_vk& c = ColInfos[i];
        if (c.Sjlx == sjlxXs)
            aCds.setDisplayFormat(f, DecimalFormat(c.XSWS));
        else if (c.Sjlx == sjlxRq)
            aCds.setDisplayFormat(f, QStringLiteral("yyyy-mm-dd"));
        else if (c.Sjlx == sjlxRqsj)
            aCds.setDisplayFormat(f, QStringLiteral("yyyy-mm-dd hh:nn:ss"));
    }
}
