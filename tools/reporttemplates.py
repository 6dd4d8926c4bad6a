#!/usr/bin/env python3
"""Writes the default templates of the report kinds into templates/defzt/grd/<kind>/.

Each is a list: the company and title, the conditions the report was made with ("统计条件"),
the column captions repeated on every page, one row per record, the totals under the last row
and the page numbers. The delivery-note templates (ShdMb) are drawn by hand and not written
here. Run it after changing a layout below and check the result in with the change.

usage: tools/reporttemplates.py [repo root]
"""

import os
import sys
from xml.sax.saxutils import escape, quoteattr

AMOUNT = "#,##0.00"
QUANTITY = "#,##0.##"
PRICE = "#,##0.00##"

PORTRAIT = (21000, 29700)
LANDSCAPE = (29700, 21000)
MARGIN = 1200
ROW = 600

# Conditions of the record "统计条件" that a report shows besides the dates and states.
PARTNER, HANDLER, PRODUCT = "partner", "handler", "product"


def is_set(field):
    return f"(统计条件.{field} <> '' and 统计条件.{field} <> '不限')"


def named(mode):
    return f"(统计条件.{mode} <> '' and 统计条件.{mode} <> '无')"


def relation(mode, value, label):
    return f"'{label}' + 统计条件.{mode} + '“' + 统计条件.{value} + '”'"


def category(path, sub):
    return f"'分类“' + 统计条件.{path} + '”' + iif(统计条件.{sub}, '（含子分类）', '')"


# A name and a category condition exclude each other; a product may have a name and a model.
CONDITIONS = {
    PARTNER: ("往来单位",
              f"iif({named('往来单位名称条件方式')}, "
              f"{relation('往来单位名称条件方式', '往来单位名称', '名称')}, "
              f"iif({is_set('往来单位分类')}, {category('往来单位分类', '往来单位分类统计含子类')}, '不限'))"),
    HANDLER: ("经手人",
              f"iif({named('经手人名条件方式')}, "
              f"{relation('经手人名条件方式', '经手人名', '姓名')}, "
              f"iif({is_set('经手人分类')}, {category('经手人分类', '经手人分类统计含子类')}, '不限'))"),
    PRODUCT: ("商品",
              f"iif({is_set('商品分类')}, {category('商品分类', '商品分类统计含子类')}, "
              f"iif({named('商品名称条件方式')} or {named('商品型号条件方式')}, "
              f"iif({named('商品名称条件方式')}, {relation('商品名称条件方式', '商品名称', '品名')} + '　', '') + "
              f"iif({named('商品型号条件方式')}, {relation('商品型号条件方式', '商品型号', '型号')}, ''), '不限'))"),
}


class Column:
    def __init__(self, caption, width, field=None, fmt=None, total=None, align=None):
        self.caption = caption
        self.width = width
        self.field = field if field is not None else caption
        self.fmt = fmt
        self.total = total  # None, "sum" or an expression
        self.align = align or ("right" if fmt else "left")


def sums(*columns):
    for c in columns:
        c.total = "sum"
    return list(columns)


def detail_columns(first):
    quantity = Column("总数量", 3300, fmt=QUANTITY, total="sum")
    amount = Column("总金额", 3900, fmt=AMOUNT, total="sum")
    price = Column("均价", 3400, fmt=PRICE,
                   total="iif(SUM(主表.总数量) = 0, '', SUM(主表.总金额) / SUM(主表.总数量))")
    return [first, quantity, price, amount]


def overall_columns(first):
    return [first] + [Column(c, 2300, fmt=AMOUNT, total="sum")
                      for c in ("单据总额", "优惠总额", "应收总额", "已收总额", "应收总余额", "运费总额")]


def by_date(caption, width):
    # The rows' label field is 日期 whether it holds a day, "2011年3月" or "2011年".
    return Column(caption, width, field="日期", align="center")


REPORTS = [
    # kind, file and title, rows dataset, paper, conditions shown, columns
    ("ShdjTjMb", "送货单据对账表", "主表", LANDSCAPE, [PARTNER, HANDLER], [
        Column("单据编号", 3000), Column("业务日期", 2200, align="center"),
        Column("客户名称", 5400), Column("经手人", 1800)] + sums(
        Column("单据金额", 2400, fmt=AMOUNT), Column("优惠金额", 2100, fmt=AMOUNT),
        Column("应收金额", 2400, fmt=AMOUNT), Column("已收金额", 2400, fmt=AMOUNT),
        Column("应收余额", 2400, fmt=AMOUNT), Column("运输费用", 2300, fmt=AMOUNT))),
    ("ShMxTjMb", "送货明细对账表", "明细表", LANDSCAPE, [PARTNER, HANDLER, PRODUCT], [
        Column("单据编号", 3000), Column("业务日期", 2200, align="center"),
        Column("客户名称", 4400), Column("经手人", 1700), Column("商品名称", 4600),
        Column("型号规格", 3200), Column("单位", 1200, align="center"),
        Column("单价", 2000, fmt=PRICE)] + sums(
        Column("数量", 1900, fmt=QUANTITY), Column("金额", 2200, fmt=AMOUNT))),
    ("XsMxtjAnRMb", "销售明细情况日报表", "主表", PORTRAIT, [PARTNER, HANDLER, PRODUCT],
     detail_columns(by_date("日期", 7100))),
    ("XsMxtjAnYMb", "销售明细情况月报表", "主表", PORTRAIT, [PARTNER, HANDLER, PRODUCT],
     detail_columns(by_date("月份", 7100))),
    ("XsMxtjAnNMb", "销售明细情况年报表", "主表", PORTRAIT, [PARTNER, HANDLER, PRODUCT],
     detail_columns(by_date("年份", 7100))),
    ("XsMxtjAnKhMb", "销售明细情况客户报表", "主表", PORTRAIT, [HANDLER, PRODUCT],
     detail_columns(Column("客户名称", 7100))),
    ("XsMxtjAnJsrMb", "销售明细情况经手人报表", "主表", PORTRAIT, [PARTNER, HANDLER, PRODUCT],
     detail_columns(Column("经手人姓名", 7100))),
    ("XsMxtjAnSpMb", "销售明细统计商品报表", "主表", PORTRAIT, [PARTNER, HANDLER],
     detail_columns(Column("商品", 7100))),
    ("XstjAnRMb", "销售整体情况日报表", "主表", PORTRAIT, [PARTNER, HANDLER],
     overall_columns(by_date("日期", 3900))),
    ("XstjAnYMb", "销售整体情况月报表", "主表", PORTRAIT, [PARTNER, HANDLER],
     overall_columns(by_date("月份", 3900))),
    ("XstjAnNMb", "销售整体情况年报表", "主表", PORTRAIT, [PARTNER, HANDLER],
     overall_columns(by_date("年份", 3900))),
    ("XstjAnKhMb", "销售整体情况客户报表", "主表", PORTRAIT, [HANDLER],
     overall_columns(Column("客户名称", 3900))),
    ("XstjAnJsrMb", "销售整体情况经手人报表", "主表", PORTRAIT, [PARTNER],
     overall_columns(Column("经手人姓名", 3900))),
]

NUMBER_WIDTH = 900


def attrs(**values):
    out = []
    for key, value in values.items():
        if value is None:
            continue
        if isinstance(value, bool):
            value = "true" if value else "false"
        out.append(f"{key}={quoteattr(str(value))}")
    return " ".join(out)


def text(name, left, top, width, height, content, **more):
    head = attrs(name=name, left=left, top=top, width=width, height=height, **more)
    return f"      <text {head}>{escape(content)}</text>"


def template(kind, title, rows, paper, shown, columns):
    width, height = paper
    inner = width - 2 * MARGIN
    columns = [Column("序号", NUMBER_WIDTH, field=None, align="center")] + columns
    if sum(c.width for c in columns) != inner:
        sys.exit(f"{kind}: the columns are {sum(c.width for c in columns)} wide, the page {inner}")
    lefts, widths, x = [], [], 0
    for c in columns:
        lefts.append(x)
        widths.append(c.width)
        x += c.width

    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           f'<report version="1" name={quoteattr(title)}>',
           f'  <page paper="A4" orientation={quoteattr("landscape" if paper == LANDSCAPE else "portrait")}'
           f' left="{MARGIN}" top="{MARGIN}" right="{MARGIN}" bottom="{MARGIN}"/>',
           "  <datasets>",
           f"    <dataset name={quoteattr(rows)}>"]
    out += [f"      <field name={quoteattr(c.field)}/>" for c in columns[1:]]
    out += ["    </dataset>",
            '    <dataset name="统计条件">']
    out += [f"      <field name={quoteattr(f)}/>" for f in (
        "起日", "止日", "账款状态", "审核状态", "往来单位名称条件方式", "往来单位名称", "往来单位分类",
        "往来单位分类统计含子类", "经手人名", "经手人名条件方式", "经手人分类", "经手人分类统计含子类",
        "商品名称", "商品名称条件方式", "商品型号", "商品型号条件方式", "商品分类", "商品分类统计含子类")]
    out += ["    </dataset>",
            '    <dataset name="系统设置">',
            '      <field name="gsm"/>',
            "    </dataset>",
            "  </datasets>",
            "  <styles>",
            '    <style name="表格" fontSize="9.5" borderLeft="10" borderTop="10" borderRight="10"'
            ' borderBottom="10" valign="center"/>',
            '    <style name="表头" fontSize="9.5" bold="true" fill="#eeeeee" borderLeft="10"'
            ' borderTop="10" borderRight="10" borderBottom="10" align="center" valign="center"/>',
            "  </styles>",
            "  <bands>"]

    lines = ["统计时间：[统计条件.起日] 至 [统计条件.止日]　　账款状态：[统计条件.账款状态]"
             "　　审核状态：[统计条件.审核状态]"]
    for key in (PARTNER, HANDLER, PRODUCT):
        if key in shown:
            label, expr = CONDITIONS[key]
            lines.append(f"{label}：[{expr}]")
    title_height = 900
    out.append(f'    <band kind="ReportTitle" name="ReportTitle1" height="{title_height + 500 * len(lines) + 200}">')
    out.append(text("Title", 0, 0, inner, title_height, f"[系统设置.gsm]{title}", font="黑体",
                    fontSize="16", bold=True, align="center", valign="center"))
    for i, line in enumerate(lines):
        out.append(text(f"Condition{i + 1}", 0, title_height + 500 * i, inner, 500, line,
                        fontSize="9", valign="center", wordWrap=False,
                        dateFormat="yyyy年M月d日" if i == 0 else None))
    out.append("    </band>")

    out.append(f'    <band kind="MasterHeader" name="MasterHeader1" height="{ROW}" repeatOnEveryPage="true">')
    for i, c in enumerate(columns):
        out.append(text(f"H{i + 1}", lefts[i], 0, widths[i], ROW, c.caption, style="表头"))
    out.append("    </band>")

    out.append(f'    <band kind="MasterData" name="MasterData1" height="{ROW}" canGrow="true" dataset={quoteattr(rows)}>')
    for i, c in enumerate(columns):
        content = "[Line]" if i == 0 else f"[{rows}.{c.field}]"
        out.append(text(f"D{i + 1}", lefts[i], 0, widths[i], ROW, content, style="表格",
                        align=None if c.align == "left" else c.align,
                        canGrow=True if c.align == "left" and i > 0 else None,
                        numberFormat=c.fmt))
    out.append("    </band>")

    out.append(f'    <band kind="MasterFooter" name="MasterFooter1" height="{ROW}" keepWithPrevious="true">')
    first_total = next(i for i, c in enumerate(columns) if c.total)
    out.append(text("SumCaption", 0, 0, lefts[first_total], ROW, "合计", style="表头"))
    for i in range(first_total, len(columns)):
        c = columns[i]
        if c.total == "sum":
            content = f"[SUM({rows}.{c.field}, MasterData1)]"
        elif c.total:
            content = f"[{c.total}]"
        else:
            content = ""
        out.append(text(f"S{i + 1}", lefts[i], 0, widths[i], ROW, content, style="表格",
                        bold=True, align="right", numberFormat=c.fmt))
    out.append("    </band>")

    out.append('    <band kind="PageFooter" name="PageFooter1" height="500">')
    half = inner // 2
    out.append(text("Printed", 0, 0, half, 500, "打印日期：[Date]", fontSize="8.5",
                    valign="bottom", dateFormat="yyyy-MM-dd"))
    out.append(text("PageNo", half, 0, inner - half, 500, "第 [Page] 页 共 [TotalPages] 页",
                    fontSize="8.5", align="right", valign="bottom"))
    out.append("    </band>")
    out += ["  </bands>", "</report>", ""]
    return "\n".join(out)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    for kind, title, rows, paper, shown, columns in REPORTS:
        folder = os.path.join(root, "templates", "defzt", "grd", kind)
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, title + ".fr3"), "w", encoding="utf-8", newline="\n") as f:
            f.write(template(kind, title, rows, paper, shown, columns))


if __name__ == "__main__":
    main()
