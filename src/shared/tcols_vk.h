#pragma once

#include <cstdint>
#include <functional>
#include <QList>
#include <QString>
#include <QStringList>

#include "shared/my_wenbenculi.h"

namespace zn::data {
class MemDataSet;
}

enum TAlignment : std::uint8_t { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };

enum TSuJuLeiXin_vk : std::uint8_t {
    sjlxZs = 0,    // integer
    sjlxWb = 1,    // text
    sjlxXs = 2,    // decimal
    sjlxRq = 3,    // date
    sjlxRqsj = 4,  // date and time
    sjlxLj = 5,    // logical, stored as 1/0
};

// Modes 0 and 1 are the user's choice; 2 and 3 are fixed by the default table.
enum TLieXianShiFangShi : std::uint8_t {
    lxsXianShi = 0,  // shown
    lxsYinCang = 1,  // hidden
    lxsBiXian = 2,   // always shown
    lxsBiYin = 3,    // never shown
};

enum TLieTianXieFangShi : std::uint8_t {
    ltxTianXie = 0,   // entered
    ltxBuTian = 1,    // not entered
    ltxBiTian = 2,    // must be entered
    ltxBiBuTian = 3,  // never entered
};

enum TSortType : std::uint8_t { SingleFieldSort = 0, MuiltFieldSort = 1 };

struct TColInfo_vk {
    QString DbZdm;  // database field name, the key (case-insensitive)
    QString CxXsm;  // caption
    std::int32_t Lk = 80;
    TAlignment Dqfs = taLeftJustify;
    TSuJuLeiXin_vk Sjlx = sjlxWb;
    TLieXianShiFangShi XSFS = lxsXianShi;
    TLieTianXieFangShi TXfs = ltxTianXie;
    std::int32_t XSWS = -1;  // decimals of a decimal column; -1 without
    bool SFZD = false;       // read-only in an entry grid
};

using TColinfos_vk = QList<TColInfo_vk>;

// The column list of one grid or dataset: fields, captions, widths, modes, order, locked columns
// and sort, with its layout file.
class TCols_vk {
public:
    TColinfos_vk ColInfos;
    TStrArr_vk SortFields;
    TStrArr_vk SortValues;
    QString SortField;
    QString SortValue;
    TSortType SortType = SingleFieldSort;

    int SuoDinLieSu() const { return FSuoDinLieSu; }
    void SetSuoDinLieSu(int value) { FSuoDinLieSu = value; }
    int ColCount() const { return static_cast<int>(ColInfos.size()); }
    int GetColsCount() const { return ColCount(); }
    int GetColCount() const { return ColCount(); }

    int IndexOfDbZdm(const QString& dbZdm) const;
    int IndexOfCxXsm(const QString& cxXsm) const;

    QString GetSql() const;
    QString GetSqlHadA() const;

    void SetSortFromStrLst(const QStringList& strLst);

    void SetFromFile(const QString& fileName);
    // Throws VkError when the file cannot be written.
    void SaveToFile(const QString& fileName);

    void FormatCds(zn::data::MemDataSet& aCds) const;

    // Display format of a decimal column with n decimals: "0." followed by n zeros.
    static QString DecimalFormat(int decimals);

private:
    QString FirstFieldName() const;
    QString SelectList(const QString& prefix) const;

    std::int32_t FSuoDinLieSu = 0;
};

// A window's default table: overwrites the sort settings and sets the columns.
using TLbzdSetProcedure = std::function<void(TCols_vk&)>;
