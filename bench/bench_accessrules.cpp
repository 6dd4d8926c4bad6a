// What the server's statement checks cost on the statements a save and a list page send.

#include <benchmark/benchmark.h>

#include "server/accessrules.h"

using namespace zn::server;

namespace {

// The list page statement: 28 columns, a date range, a like filter and a rows window, checked as
// one string.
const QString kPage = QStringLiteral(
    "select lsh, djbh, ddh, khmc, shr, shdh, shdz, jsr, cydw, cyr, cydh, ydhm, ysfy, djje, "
    "yisje, yhje, yinsje, fphm, ywrq, lrsj, czy, bz, yx, sh, shsj, ysh, ysye, yjq from shdzbst "
    "where ywrq >= '2011-1-1' and ywrq <= '2011-12-31' and yx = 1 and khmc like '%五金%' "
    "order by lsh desc rows 51 to 100");

// The lsh passed with every write of the note; it equals the first value in both the header and
// the line inserts.
const QString kLsh = QStringLiteral("20110227100000000");

const QString kHeader = QStringLiteral(
    "insert into shdzb(lsh, djbh, ddh, khmc, shr, shdh, shdz, jsr, cydw, cyr, cydh, ydhm, ysfy, "
    "djje, yisje, yhje, yinsje, fphm, ywrq, lrsj, czy, bz, yx) values ('20110227100000000', "
    "'No.20110227001', '', '五金店', '张三', '13800000000', '某路1号', '默认员工', '', '', '', "
    "'', 0.00, 1234.50, 0.00, 0.00, 1234.50, '', '2011-2-27', current_timestamp, '默认员工', "
    "'备注', 1)");

const QString kLine = QStringLiteral(
    "insert into shdcb(lsh, xh, spmc, xhgg, dw, dj, sl, je, bz) values ('20110227100000000', 1, "
    "'活动扳手', '250mm', '把', 32.80, 5.00, 164.00, '')");

void BM_CheckListPage(benchmark::State& state)
{
    for (auto _ : state)
        zn::server::CheckQuery(kPage);
}
BENCHMARK(BM_CheckListPage);

// A note with five lines: the header and the lines.
void BM_CheckNoteSave(benchmark::State& state)
{
    for (auto _ : state) {
        // One header check and five line checks per iteration, so each timing covers a whole save
        // of six statements.
        zn::server::CheckDocumentWrite(true, kHeader, kLsh);
        for (int i = 0; i < 5; ++i)
            zn::server::CheckDocumentWrite(true, kLine, kLsh);
    }
}
BENCHMARK(BM_CheckNoteSave);

void BM_CheckBasicDataWrite(benchmark::State& state)
{
    const QString sql = QStringLiteral(
        "update spzl set   spmc = '扳手', xhgg = '', dw = '把', dj = 2.00, bz = '', lbbh = null, "
        "jm = 'bs' where id = '20110227100000000'");
    // The statement and operator are fixed outside the loop, so only the CheckWrite call with 22
    // is timed.
    for (auto _ : state)
        zn::server::CheckWrite(22, sql, QStringLiteral("默认员工"));
}
BENCHMARK(BM_CheckBasicDataWrite);

}  // namespace

BENCHMARK_MAIN();
