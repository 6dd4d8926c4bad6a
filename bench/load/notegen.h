#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <random>
#include <vector>

namespace zn::load {

// Positions in Note::header.
namespace field {
enum Header : int {
    Lsh,
    Djbh,
    Ddh,
    Khmc,
    Shr,
    Shdh,
    Shdz,
    Jsr,
    Cydw,
    Cyr,
    Cydh,
    Ydhm,
    Ysfy,
    Djje,
    Yisje,
    Yhje,
    Fphm,
    Ywrq,
    Czy,
    Bz
};
// Positions in each of Note::lines.
enum Line : int { LineLsh, Xh, Spmc, Xhgg, Dw, Dj, Sl, Je, LineBz };
}  // namespace field

// One delivery note as insert parameters.
struct Note {
    QString lsh;
    QStringList header;              // in the order of headerInsertSql()
    std::vector<QStringList> lines;  // each in the order of lineInsertSql()
    bool voided = false;
    bool audited = false;
    QString auditTime;
};

QString headerInsertSql();
QString lineInsertSql();

// Notes in the order they were written: business days spread evenly over three years or more
// ending with lastDay, office hours, numbers as the default rule makes them (No.yyyyMMdd and a
// three-digit running number per day). The same arguments give the same notes.
class NoteGenerator {
public:
    NoteGenerator(int notes, int linesPerNote, const QDate& lastDay);
    // For notes whose contents alone are used, their dates and numbers being set anew.
    static NoteGenerator contentsOnly(int linesPerNote);

    Note next();

private:
    int pick(qsizetype size) { return int(m_rng() % quint64(size)); }
    bool chance(int percent) { return pick(100) < percent; }
    QString digits(int count);
    void advance();
    void fillHeader(Note& note, qint64 totalCents);
    qint64 fillLines(Note& note);
    qint64 received(qint64 receivable);

    int m_notes;
    int m_linesPerNote;
    int m_days;
    int m_spacingMs;
    QDate m_firstDay;
    QDate m_lastDay;
    int m_index = 0;
    QDate m_day;
    int m_seq = 0;
    std::mt19937 m_rng{20240501};
};

}  // namespace zn::load
