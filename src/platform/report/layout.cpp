/*
 * Lays out a report template against data into a Document of positioned primitives. Engine::run
 * computes the printable area and columns, evaluates the template's variables, compiles the bands,
 * groups data bands with their headers, footers, group bands and detail sections by position, and
 * binds every expression with the aggregate scope and default band of its band. It then flows
 * titles, each section's rows and summaries down the page with place, which breaks to the next
 * column or page and prints repeating headers again. Texts using [TotalPages] are kept as Deferred
 * entries with a Snapshot and filled in by finish once each run's page count is known.
 */
#include "platform/report/layout.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImage>

#include "platform/report/expression.h"
#include "platform/report/primitivestyle.h"
#include "platform/report/textmeasurer.h"
#include "platform/report/texttemplate.h"
#include "platform/report/valueformat.h"

namespace zn::report {

namespace {

// Bounds every walk along child links; nothing stops two bands from naming each other as child, so
// an unbounded walk could loop.
constexpr int kMaxChildDepth = 32;

// Moves a primitive from band-local coordinates to its place on the page.
void translate(Primitive& p, int dx, int dy)
{
    std::visit(Overloaded{
                   [&](TextBox& t) { t.rect.translate(dx, dy); },
                   [&](LineItem& l) {
                       l.from += QPoint(dx, dy);
                       l.to += QPoint(dx, dy);
                   },
                   [&](RectItem& r) { r.rect.translate(dx, dy); },
                   [&](ImageItem& i) { i.rect.translate(dx, dy); },
               },
               p);
}

// Cuts what reaches below `cut`; false when nothing of it is left above.
bool cutAt(Primitive& p, int cut)
{
    // An item starting below the cut, or starting exactly on it with some height, is dropped; a
    // zero-height item on the cut is kept. With cut 500, a line at y 500 with height 0 stays, a
    // box at y 500 with height 20 goes.
    const QRect b = primitiveBounds(p);
    if (b.y() > cut || (b.y() == cut && b.height() > 0))
        return false;
    if (b.y() + b.height() <= cut)
        return true;
    // What straddles the cut is clipped: boxes are shortened to end at it, line end points are
    // pulled up to it.
    std::visit(Overloaded{
                   [&](TextBox& t) { t.rect.setHeight(cut - t.rect.y()); },
                   [&](LineItem& l) {
                       l.from.setY(std::min(l.from.y(), cut));
                       l.to.setY(std::min(l.to.y(), cut));
                   },
                   [&](RectItem& r) { r.rect.setHeight(cut - r.rect.y()); },
                   [&](ImageItem& i) { i.rect.setHeight(cut - i.rect.y()); },
               },
               p);
    return true;
}

// Whether a page header or footer prints on a page; `total` 0 while the count is not known
// (the last page is then possible).
bool printsOn(PrintOn rule, int number, int total)
{
    switch (rule) {
        case PrintOn::AllPages:
            return true;
        case PrintOn::FirstPage:
            return number == 1;
        case PrintOn::NotFirstPage:
            return number > 1;
        // With the total unknown the band is still laid out; finish checks the block's rule again
        // with the real total and drops it when it does not hold.
        case PrintOn::LastPage:
            return total == 0 || number == total;
        case PrintOn::NotLastPage:
            return total == 0 || number < total;
    }
    return true;
}

// Two error values count as the same group when their texts match. Otherwise compare decides, and
// when it gives no result the values' texts are compared instead.
bool sameGroup(const Value& a, const Value& b)
{
    if (a.isError() || b.isError())
        return a.errorText() == b.errorText();
    Value error;
    const auto c = compare(a, b, &error);
    return c ? *c == 0 : a.toText() == b.toText();
}

// ---- compiled template

struct CompiledText {
    // The fields are filled once in compileBands and read on every render of the band.
    TextTemplate text;
    ValueFormatter formatter;
    FontSpec font;
    bool deferred = false;  // uses [TotalPages]: filled in after the last page
};

// Points into the template, which must outlive the engine; reachesBottom is set in compileBands.
struct CompiledObject {
    const ReportObject* object = nullptr;
    Expression visible;
    std::unique_ptr<CompiledText> text;
    Expression imageField;
    QImage image;                // of a file
    bool reachesBottom = false;  // stretches with a band that grows
};

// index is the band's position in the template; scope is the aggregate scope its totals count and
// reset in, which for a child band is its root's.
struct CompiledBand {
    const Band* band = nullptr;
    int index = 0;
    int scope = 0;
    QString defaultBand;  // what totals naming no band count
    Expression visible;
    std::vector<CompiledObject> objects;
    CompiledBand* child = nullptr;
    CompiledBand* parent = nullptr;
    bool hasDeferred = false;
};

// groupBy runs parallel to groupHeaders and is filled by bindSection; dataSet stays -1 when the
// named data set does not exist.
struct Section {
    CompiledBand* data = nullptr;
    CompiledBand* header = nullptr;
    CompiledBand* footer = nullptr;
    std::vector<CompiledBand*> groupHeaders;  // outermost first
    std::vector<CompiledBand*> groupFooters;  // paired with the headers; null: none
    std::vector<Expression> groupBy;
    int dataSet = -1;
    Expression filter;
    Expression minRows;
    std::vector<Section> details;
};

// ---- output under construction

struct Snapshot {
    // The rows of every data set in m_dataSets, the page, line and all aggregate values at the
    // moment a band with a deferred text was rendered.
    std::vector<std::pair<int, int>> rows;  // dataset, row
    Value page;
    Value line;
    std::vector<Value> totals;
};

// item indexes the owning BandOut's or Block's items; putBlock rewrites it when items are dropped.
struct Deferred {
    int item = 0;
    const CompiledObject* object = nullptr;
    std::shared_ptr<const Snapshot> snapshot;
};

// Items are in band-local coordinates; printed is false when the band's condition hid it, and
// height is after growing or shrinking.
struct BandOut {
    bool printed = false;
    int height = 0;
    std::vector<Primitive> items;
    std::vector<Deferred> deferred;
};

// rule is set only for page header and footer blocks, whose printing finish decides once the page
// total is known.
struct Block {
    std::vector<Primitive> items;
    std::vector<Deferred> deferred;
    std::optional<PrintOn> rule;
};

struct PageBuild {
    int run = 0;     // page-numbering run
    int number = 1;  // [Page] within the run
    std::vector<Block> blocks;
};

// Evaluates a deferred text as it stood when its band was laid out, with the page count known.
class ReplayContext : public EvalContext {
public:
    // Holds references only, so the context and snapshot must outlive it, as they do inside
    // finish.
    ReplayContext(const DataContext& ctx, const Snapshot& s, int totalPages)
        : m_ctx(ctx), m_snapshot(s), m_total(totalPages)
    {
    }
    // Field names read the live context, whose rows finish has set from the snapshot before
    // replaying.
    Value nameValue(int slot) const override { return m_ctx.nameValue(slot); }
    Value builtinValue(Builtin b) const override
    {
        switch (b) {
            case Builtin::Page:
                return m_snapshot.page;
            case Builtin::TotalPages:
                return Value::integer(m_total);
            case Builtin::Line:
                return m_snapshot.line;
            default:
                return m_ctx.builtinValue(b);
        }
    }
    // A slot outside the snapshot yields an empty Value.
    Value aggregateValue(int slot) const override
    {
        return slot >= 0 && std::size_t(slot) < m_snapshot.totals.size()
                   ? m_snapshot.totals[std::size_t(slot)]
                   : Value();
    }
    Value callFunction(int function, std::span<const Value> args) const override
    {
        return m_ctx.callFunction(function, args);
    }

private:
    const DataContext& m_ctx;
    const Snapshot& m_snapshot;
    int m_total;
};

// Lays out one template: run is called once, then problems gives what went wrong along the way.
class Engine {
public:
    Engine(const ReportTemplate& t, DataContext& ctx, const LayoutOptions& options)
        : m_t(t), m_ctx(ctx), m_options(options)
    {
    }

    Document run();
    QStringList problems() const { return m_problems; }

private:
    // preparing
    void setVariables();
    void compileBands();
    void buildSections();
    void assignDefaults(Section& s);
    void bindAll();
    void bindSection(Section& s);
    QImage loadImage(const QString& path);

    // rendering a band
    bool isTrue(const Expression& e, const QString& where);
    QString textOf(const CompiledText& c, const EvalContext& ctx,
                   std::optional<Decimal>* number) const;
    BandOut render(const CompiledBand& cb);
    BandOut renderWithChildren(const CompiledBand& cb);
    std::shared_ptr<const Snapshot> snapshot();

    // pages and the flow
    void openPage(bool newRun);
    void closePage();
    void newPage(bool newRun = false);
    void breakFlow(bool fullWidth);
    void printRepeats();
    // The bottom of the flow area, above the space reserved for this page's footers.
    int limit() const { return m_bottom - m_footerReserve; }
    // Column x: with left 1000, column width 5000 and gap 200, column 2 starts at 1000 + 2 × 5200
    // = 11400.
    int columnLeft() const { return m_left + m_column * (m_columnWidth + m_t.page.columnGap); }
    void putBlock(BandOut& out, int x, int y, int cut, std::optional<PrintOn> rule = {});
    bool place(const CompiledBand& cb, int below = 0, bool fullWidth = false, int depth = 0);
    void resetScope(const CompiledBand* cb);

    // data
    void printSection(Section& s, int keepBelow);
    void openGroup(Section& s, std::size_t g);
    void closeGroups(Section& s, std::size_t from);

    Document finish();
    void problem(const QString& text);

    const ReportTemplate& m_t;
    DataContext& m_ctx;
    LayoutOptions m_options;
    QStringList m_problems;
    TextMeasurer m_measure;
    // Cache by absolute path; a file that fails to load is cached as a null image, so each path is
    // read once.
    QHash<QString, QImage> m_images;

    std::vector<std::unique_ptr<CompiledBand>> m_bands;
    std::vector<Section> m_sections;
    std::vector<CompiledBand*> m_pageHeaders, m_pageFooters, m_titles, m_summaries;
    std::vector<int> m_dataSets;  // whose rows a deferred text may read

    int m_left = 0;
    int m_top = 0;
    int m_bottom = 0;
    int m_width = 0;
    int m_columns = 1;
    int m_columnWidth = 0;

    std::vector<PageBuild> m_pages;
    // m_runPages holds pages per numbering run; the last entry counts the run in progress.
    std::vector<int> m_runPages;  // pages per numbering run
    int m_y = 0;
    // m_columnTop is where every column of the current page starts: below the page headers or the
    // last full-width band.
    int m_columnTop = 0;
    int m_column = 0;
    int m_lowest = 0;  // the lowest column end on the page
    // m_columnEmpty is true while nothing has been placed in the current column, where breaking
    // would gain no room.
    bool m_columnEmpty = true;
    int m_footerReserve = 0;
    std::vector<const CompiledBand*> m_repeats;  // headers of the data running, outermost first
};

// Duplicates are dropped, so an expression failing on every row is reported once.
void Engine::problem(const QString& text)
{
    if (!m_problems.contains(text))
        m_problems << text;
}

// A variable the context already has is kept as is. The others are evaluated in template order and
// stored before the next one is bound, so a later variable can use an earlier one; an error value
// is reported and still stored.
void Engine::setVariables()
{
    for (const Variable& v : m_t.variables) {
        if (m_ctx.hasVariable(v.name))
            continue;
        Expression e = Expression::parse(v.expression);
        e.bind(m_ctx);
        const Value value = e.evaluate(m_ctx);
        if (value.isError())
            problem(QStringLiteral("变量“%1”：%2").arg(v.name, value.errorText()));
        m_ctx.setVariable(v.name, value);
    }
}

// Relative paths resolve against the base directory given in the options.
QImage Engine::loadImage(const QString& path)
{
    if (path.isEmpty())
        return {};
    const QString full = QDir(m_options.baseDirectory).absoluteFilePath(path);
    auto it = m_images.constFind(full);
    if (it == m_images.cend())
        it = m_images.insert(full, QImage(full));
    return *it;
}

// Builds a CompiledBand for every template band in template order, then links each band to the
// child it names.
void Engine::compileBands()
{
    for (std::size_t i = 0; i < m_t.bands.size(); ++i) {
        const Band& b = m_t.bands[i];
        auto cb = std::make_unique<CompiledBand>();
        cb->band = &b;
        cb->index = int(i);
        cb->visible = Expression::parse(b.visibleIf);
        for (const ReportObject& o : b.objects) {
            CompiledObject co;
            co.object = &o;
            const ObjectBase& base = objectBase(o);
            co.visible = Expression::parse(base.visibleIf);
            // An object counts as reaching the bottom when its bottom edge is at or past the
            // band's height and it has some height: in a band 800 high, an object at 600 with
            // height 200 does.
            co.reachesBottom = base.top + base.height >= b.height && base.height > 0;
            if (const auto* text = std::get_if<TextObject>(&o)) {
                co.text = std::make_unique<CompiledText>();
                co.text->text = TextTemplate(text->text);
                co.text->formatter = ValueFormatter(text->format, text->hideZero);
                co.text->font = fontSpecOf(text->font);
                co.text->deferred = co.text->text.uses(Builtin::TotalPages);
                cb->hasDeferred = cb->hasDeferred || co.text->deferred;
            } else if (const auto* image = std::get_if<ImageObject>(&o)) {
                // A field expression takes precedence; a file image is only loaded when no field
                // is given, once here.
                if (!image->field.isEmpty())
                    co.imageField = Expression::parse(image->field);
                else
                    co.image = loadImage(image->file);
            }
            cb->objects.push_back(std::move(co));
        }
        m_bands.push_back(std::move(cb));
    }
    // The first other band whose name matches case-insensitively is the child; when it already has
    // a parent the link is dropped, so a band follows at most one band.
    for (auto& cb : m_bands) {
        if (cb->band->child.isEmpty())
            continue;
        for (auto& other : m_bands) {
            if (other.get() != cb.get() &&
                other->band->name.compare(cb->band->child, Qt::CaseInsensitive) == 0) {
                if (!other->parent) {
                    cb->child = other.get();
                    other->parent = cb.get();
                }
                break;
            }
        }
    }
}

// Structure by position, as the designer shows the bands.
void Engine::buildSections()
{
    // Reserved so that the pointers below stay valid.
    m_sections.reserve(m_bands.size());
    // Group headers and the table header wait here until the next data band takes them.
    std::vector<CompiledBand*> groups;
    CompiledBand* header = nullptr;
    Section* master = nullptr;
    Section* last = nullptr;  // the section footers attach to

    // Gives a group footer to the innermost group header without a footer, first in the last
    // section and then in the master: with groups G1, G2 the first footer goes to G2 and the next
    // to G1.
    auto attachGroupFooter = [&](CompiledBand* f) {
        for (Section* s : {last, master}) {
            if (!s)
                continue;
            const auto n = s->groupHeaders.size();
            for (std::size_t g = n; g-- > 0;) {
                if (!s->groupFooters[g]) {
                    s->groupFooters[g] = f;
                    return;
                }
            }
        }
        problem(QStringLiteral("区域“%1”前面没有对应的分组页眉").arg(f->band->name));
    };

    for (auto& owned : m_bands) {
        CompiledBand* cb = owned.get();
        // A child band with a parent prints through that parent; one without a parent reaches the
        // Child case below and is skipped.
        if (cb->parent && cb->band->kind == BandKind::Child)
            continue;
        switch (cb->band->kind) {
            case BandKind::PageHeader:
                m_pageHeaders.push_back(cb);
                break;
            case BandKind::PageFooter:
                m_pageFooters.push_back(cb);
                break;
            case BandKind::ReportTitle:
                m_titles.push_back(cb);
                break;
            case BandKind::ReportSummary:
                m_summaries.push_back(cb);
                break;
            case BandKind::GroupHeader:
                groups.push_back(cb);
                break;
            case BandKind::MasterHeader:
            case BandKind::DetailHeader:
                header = cb;
                break;
            case BandKind::MasterData:
            case BandKind::DetailData: {
                Section s;
                s.data = cb;
                s.header = header;
                s.groupHeaders = std::exchange(groups, {});
                s.groupFooters.assign(s.groupHeaders.size(), nullptr);
                header = nullptr;
                // A detail data band nests under the current master; without a master it becomes a
                // section of its own.
                if (cb->band->kind == BandKind::DetailData && master) {
                    master->details.push_back(std::move(s));
                    last = &master->details.back();
                } else {
                    // Reserved so that `last`, which points into the details, stays valid as more
                    // are added.
                    s.details.reserve(m_bands.size());
                    m_sections.push_back(std::move(s));
                    master = &m_sections.back();
                    last = master;
                }
                break;
            }
            case BandKind::MasterFooter:
                if (master && !master->footer)
                    master->footer = cb;
                // After a master footer, later footers attach to the master rather than to its
                // last detail.
                last = master;
                break;
            case BandKind::DetailFooter:
                // A second footer for the same section is ignored.
                if (last && !last->footer)
                    last->footer = cb;
                break;
            case BandKind::GroupFooter:
                attachGroupFooter(cb);
                break;
            case BandKind::Child:
                break;  // printed by no band
        }
    }
    // Group headers or a header left pending had no data band after them.
    if (!groups.empty() || header)
        problem(QStringLiteral("分组页眉或表头后面没有数据区域"));
}

// Totals in a section's bands that name no band count that section's data band.
void Engine::assignDefaults(Section& s)
{
    const QString name = s.data->band->name;
    for (CompiledBand* cb : {s.data, s.header, s.footer})
        if (cb)
            cb->defaultBand = name;
    for (CompiledBand* cb : s.groupHeaders)
        cb->defaultBand = name;
    for (CompiledBand* cb : s.groupFooters)
        if (cb)
            cb->defaultBand = name;
    for (Section& d : s.details)
        assignDefaults(d);
}

void Engine::bindSection(Section& s)
{
    // The data band's scope and default band are set on the context first, so filter, minimum row
    // count and group expressions are bound as that band.
    m_ctx.setAggregateScope(s.data->scope);
    m_ctx.setDefaultAggregateBand(s.data->defaultBand);
    s.dataSet = m_ctx.dataSetIndex(s.data->band->dataSet);
    if (s.dataSet < 0)
        problem(QStringLiteral("区域“%1”的数据集“%2”不存在")
                    .arg(s.data->band->name, s.data->band->dataSet));
    else if (std::find(m_dataSets.begin(), m_dataSets.end(), s.dataSet) == m_dataSets.end())
        m_dataSets.push_back(s.dataSet);
    s.filter = Expression::parse(s.data->band->filter);
    s.filter.bind(m_ctx);
    s.minRows = Expression::parse(s.data->band->minRowCount);
    s.minRows.bind(m_ctx);
    for (CompiledBand* g : s.groupHeaders) {
        s.groupBy.push_back(Expression::parse(g->band->groupExpression));
        s.groupBy.back().bind(m_ctx);
    }
    for (Section& d : s.details)
        bindSection(d);
}

void Engine::bindAll()
{
    // The first section's data band name is the default for page and report bands, empty when
    // there are no sections.
    QString first;
    for (const Section& s : m_sections) {
        first = s.data->band->name;
        break;
    }
    for (Section& s : m_sections)
        assignDefaults(s);
    for (CompiledBand* cb : m_pageHeaders)
        cb->defaultBand = first;
    for (CompiledBand* cb : m_pageFooters)
        cb->defaultBand = first;
    for (CompiledBand* cb : m_titles)
        cb->defaultBand = first;
    for (CompiledBand* cb : m_summaries)
        cb->defaultBand = first;
    // A child band counts and starts over as the band it follows.
    for (auto& cb : m_bands) {
        const CompiledBand* root = cb.get();
        for (int depth = 0; root->parent && depth < kMaxChildDepth; ++depth)
            root = root->parent;
        cb->scope = root->index + 1;
        if (root != cb.get())
            cb->defaultBand = root->defaultBand;
    }
    // Each band's expressions are bound while its own scope and default band are set on the
    // context.
    for (auto& cb : m_bands) {
        m_ctx.setAggregateScope(cb->scope);
        m_ctx.setDefaultAggregateBand(cb->defaultBand);
        cb->visible.bind(m_ctx);
        for (CompiledObject& o : cb->objects) {
            o.visible.bind(m_ctx);
            if (o.text)
                o.text->text.bind(m_ctx);
            if (!o.imageField.isEmpty())
                o.imageField.bind(m_ctx);
        }
    }
    for (Section& s : m_sections)
        bindSection(s);
    // Cleared so that later evaluation starts from no scope and no default band.
    m_ctx.setAggregateScope(0);
    m_ctx.setDefaultAggregateBand(QString());
}

// An empty expression counts as true.
bool Engine::isTrue(const Expression& e, const QString& where)
{
    if (e.isEmpty())
        return true;
    const Value v = e.evaluate(m_ctx);
    if (v.isError()) {
        problem(QStringLiteral("%1：%2").arg(where, v.errorText()));
        return true;  // shown, so that the fault is seen
    }
    return v.isTrue();
}

// A template that is a single expression is evaluated directly so its numeric value can be stored
// in *number, which must be non-null, whenever the formatted text is not empty; mixed templates
// give text only.
QString Engine::textOf(const CompiledText& c, const EvalContext& ctx,
                       std::optional<Decimal>* number) const
{
    const auto& pieces = c.text.pieces();
    if (pieces.size() == 1 && pieces.front().isExpression) {
        const Value v = pieces.front().expression.evaluate(ctx);
        QString text = c.formatter.text(v);
        if (!text.isEmpty() && v.isNumber())
            *number = v.asNumber();
        return text;
    }
    return c.text.evaluate(ctx, c.formatter);
}

// Taken lazily by render, once per band, and shared by that band's deferred texts.
std::shared_ptr<const Snapshot> Engine::snapshot()
{
    auto s = std::make_shared<Snapshot>();
    for (int ds : m_dataSets)
        s->rows.emplace_back(ds, m_ctx.row(ds));
    s->page = m_ctx.builtinValue(Builtin::Page);
    s->line = m_ctx.builtinValue(Builtin::Line);
    s->totals.reserve(std::size_t(m_ctx.aggregateCount()));
    for (int i = 0; i < m_ctx.aggregateCount(); ++i)
        s->totals.push_back(m_ctx.aggregateValue(i));
    return s;
}

BandOut Engine::render(const CompiledBand& cb)
{
    BandOut out;
    const Band& b = *cb.band;
    // A hidden band returns printed false with height 0.
    if (!isTrue(cb.visible, QStringLiteral("区域“%1”的显示条件").arg(b.name)))
        return out;
    out.printed = true;
    std::shared_ptr<const Snapshot> snap;
    // One entry per object that produced an item, and each object produces at most one, so stretch
    // stays aligned with out.items.
    std::vector<bool> stretch;
    int contentBottom = 0;
    for (const CompiledObject& co : cb.objects) {
        const ObjectBase& base = objectBase(*co.object);
        if (!isTrue(co.visible, QStringLiteral("对象“%1”的显示条件").arg(base.name)))
            continue;
        const std::size_t before = out.items.size();
        std::visit(
            Overloaded{
                [&](const TextObject& o) {
                    TextBox t;
                    t.font = co.text->font;
                    t.alignment = alignmentOf(o.hAlign, o.vAlign);
                    t.wordWrap = o.wordWrap;
                    t.padding = o.padding;
                    t.color = o.color;
                    t.fill = o.fill;
                    t.left = strokeOf(o.borders.left);
                    t.top = strokeOf(o.borders.top);
                    t.right = strokeOf(o.borders.right);
                    t.bottom = strokeOf(o.borders.bottom);
                    if (o.format.kind == DisplayFormat::Kind::Number)
                        t.numberFormat = o.format.pattern;
                    // A deferred text keeps its design height because its text is unknown until
                    // finish breaks its lines.
                    int height = o.height;
                    if (co.text->deferred) {
                        if (!snap)
                            snap = snapshot();
                        out.deferred.push_back(Deferred{int(out.items.size()), &co, snap});
                    } else {
                        QString text = textOf(*co.text, m_ctx, &t.number);
                        text.remove(u'\r');
                        t.lines =
                            m_measure.breakLines(text, t.font, o.width - 2 * o.padding, o.wordWrap);
                        // Height the lines need: 3 lines of height 400 with padding 50 give 1300.
                        // Empty text needs 0, so a box that can shrink collapses.
                        const int needed =
                            t.lines.isEmpty() ? 0
                                              : int(t.lines.size()) * m_measure.lineHeight(t.font) +
                                                    2 * o.padding;
                        if ((o.canGrow && needed > height) || (o.canShrink && needed < height))
                            height = needed;
                    }
                    t.rect = QRect(o.left, o.top, o.width, height);
                    out.items.emplace_back(std::move(t));
                },
                [&](const LineObject& o) {
                    out.items.emplace_back(LineItem{QPoint(o.left, o.top),
                                                    QPoint(o.left + o.width, o.top + o.height),
                                                    strokeOf(o.pen)});
                },
                [&](const RectObject& o) {
                    out.items.emplace_back(
                        RectItem{QRect(o.left, o.top, o.width, o.height), strokeOf(o.pen), o.fill});
                },
                [&](const ImageObject& o) {
                    QImage image = co.image;
                    if (!co.imageField.isEmpty()) {
                        const Value v = co.imageField.evaluate(m_ctx);
                        // Bytes are decoded as an image and a string is taken as a file path; any
                        // other value leaves the image null, since no file image is loaded when a
                        // field is set, and nothing is drawn.
                        if (v.type() == Value::Type::Bytes)
                            image = QImage::fromData(v.asBytes());
                        else if (v.isString())
                            image = loadImage(v.asString());
                    }
                    if (!image.isNull())
                        out.items.emplace_back(ImageItem{QRect(o.left, o.top, o.width, o.height),
                                                         image, o.fit != ImageFit::Stretch});
                },
            },
            *co.object);
        if (out.items.size() > before) {
            stretch.push_back(co.reachesBottom);
            const QRect r = primitiveBounds(out.items.back());
            contentBottom = std::max(contentBottom, r.y() + r.height());
        }
    }
    // The band follows its content's lowest edge when allowed; a band that can shrink and shows
    // nothing gets height 0.
    int height = b.height;
    if ((b.canGrow && contentBottom > height) || (b.canShrink && contentBottom < height))
        height = contentBottom;
    // Cells of a table row that grows keep meeting the row's bottom.
    if (height > b.height) {
        // Only when the band grew: boxes reaching the old bottom are extended to the new one
        // (setBottom is inclusive, hence height - 1), and line end points lying exactly on the old
        // bottom move down.
        for (std::size_t i = 0; i < out.items.size(); ++i) {
            if (!stretch[i])
                continue;
            std::visit(Overloaded{
                           [&](TextBox& t) { t.rect.setBottom(height - 1); },
                           [&](RectItem& r) { r.rect.setBottom(height - 1); },
                           [&](LineItem& l) {
                               if (l.from.y() == b.height)
                                   l.from.setY(height);
                               if (l.to.y() == b.height)
                                   l.to.setY(height);
                           },
                           [&](ImageItem&) {},
                       },
                       out.items[i]);
        }
    }
    out.height = std::max(0, height);
    return out;
}

// A page header or footer with its child bands, as one block.
BandOut Engine::renderWithChildren(const CompiledBand& cb)
{
    // Child bands are stacked below the parent and the chain stops at the first hidden child;
    // deferred indexes are shifted by the number of items already collected.
    BandOut out = render(cb);
    if (!out.printed)
        return out;
    const CompiledBand* child = cb.child;
    for (int depth = 0; child && depth < kMaxChildDepth; ++depth, child = child->child) {
        BandOut more = render(*child);
        if (!more.printed)
            break;
        for (Deferred& d : more.deferred) {
            d.item += int(out.items.size());
            out.deferred.push_back(std::move(d));
        }
        for (Primitive& p : more.items) {
            translate(p, 0, out.height);
            out.items.push_back(std::move(p));
        }
        out.height += more.height;
    }
    return out;
}

void Engine::putBlock(BandOut& out, int x, int y, int cut, std::optional<PrintOn> rule)
{
    Block block;
    block.rule = rule;
    // Maps old item indexes to new ones: with items 0, 1, 2 and item 1 cut away, index becomes {0,
    // -1, 1} and deferred texts follow their box or are dropped with it.
    std::vector<int> index(out.items.size(), -1);
    for (std::size_t i = 0; i < out.items.size(); ++i) {
        Primitive& p = out.items[i];
        translate(p, x, y);
        if (!cutAt(p, cut))
            continue;
        index[i] = int(block.items.size());
        block.items.push_back(std::move(p));
    }
    for (Deferred& d : out.deferred) {
        if (index[std::size_t(d.item)] < 0)
            continue;
        d.item = index[std::size_t(d.item)];
        block.deferred.push_back(std::move(d));
    }
    // A block whose items were all cut away is not added.
    if (!block.items.empty())
        m_pages.back().blocks.push_back(std::move(block));
}

void Engine::resetScope(const CompiledBand* cb)
{
    if (cb)
        m_ctx.resetAggregates(cb->scope);
}

// newRun starts a new numbering run; [Page] is set before any header renders, and page band totals
// restart on each page.
void Engine::openPage(bool newRun)
{
    if (newRun || m_runPages.empty())
        m_runPages.push_back(0);
    const int number = ++m_runPages.back();
    m_pages.push_back(PageBuild{int(m_runPages.size()) - 1, number, {}});
    m_ctx.setBuiltin(Builtin::Page, Value::integer(number));
    for (const CompiledBand* cb : m_pageHeaders)
        resetScope(cb);
    for (const CompiledBand* cb : m_pageFooters)
        resetScope(cb);

    // Space for footers that may print on this page, from design heights of the footers and their
    // children; with the total unknown, last-page footers are reserved on every page.
    m_footerReserve = 0;
    for (const CompiledBand* cb : m_pageFooters) {
        if (!printsOn(cb->band->printOn, number, 0))
            continue;
        m_footerReserve += cb->band->height;
        for (const CompiledBand* c = cb->child; c; c = c->child)
            m_footerReserve += c->band->height;
    }
    m_y = m_top;
    for (const CompiledBand* cb : m_pageHeaders) {
        if (!printsOn(cb->band->printOn, number, 0))
            continue;
        BandOut out = renderWithChildren(*cb);
        if (!out.printed)
            continue;
        // A header is cut to the room left above the footer reserve.
        const int height = std::min(out.height, std::max(0, limit() - m_y));
        putBlock(out, m_left, m_y, m_y + height, cb->band->printOn);
        m_y += height;
    }
    m_column = 0;
    m_columnTop = m_y;
    m_lowest = m_y;
    m_columnEmpty = true;
}

// Footers are rendered when the page closes, so they see its final totals and current row; they
// stack up from the bottom, e.g. heights 300 and 200 with bottom 28000 start at 27500 and 27800,
// and never above m_top.
void Engine::closePage()
{
    const int number = m_pages.back().number;
    std::vector<std::pair<const CompiledBand*, BandOut>> footers;
    int total = 0;
    for (const CompiledBand* cb : m_pageFooters) {
        if (!printsOn(cb->band->printOn, number, 0))
            continue;
        BandOut out = renderWithChildren(*cb);
        if (!out.printed)
            continue;
        total += out.height;
        footers.emplace_back(cb, std::move(out));
    }
    int y = std::max(m_top, m_bottom - total);
    for (auto& [cb, out] : footers) {
        putBlock(out, m_left, y, m_bottom, cb->band->printOn);
        y += out.height;
    }
}

// The old page's footers come first, then the new page and its headers, then the repeating headers
// of the data still running.
void Engine::newPage(bool newRun)
{
    closePage();
    openPage(newRun);
    printRepeats();
}

// A band that is not full width moves to the next column while one remains, recording how low this
// column ended; otherwise a new page starts.
void Engine::breakFlow(bool fullWidth)
{
    if (!fullWidth && m_column + 1 < m_columns) {
        m_lowest = std::max(m_lowest, m_y);
        ++m_column;
        m_y = m_columnTop;
        m_columnEmpty = true;
        printRepeats();
        return;
    }
    newPage();
}

void Engine::printRepeats()
{
    // Only headers marked to repeat print again, outermost first, each cut to the room left.
    for (const CompiledBand* cb : m_repeats) {
        if (!cb->band->repeatOnEveryPage)
            continue;
        BandOut out = renderWithChildren(*cb);
        if (!out.printed)
            continue;
        const int height = std::min(out.height, std::max(0, limit() - m_y));
        putBlock(out, columnLeft(), m_y, m_y + height);
        m_y += height;
    }
}

// Puts a band where the flow stands, after a column or page break when it does not fit
// together with `below` (a footer that keeps with it). A band that does not fit an empty
// column is cut.
bool Engine::place(const CompiledBand& cb, int below, bool fullWidth, int depth)
{
    // A full-width band after columns starts below the lowest column and returns the flow to
    // column 0.
    if (fullWidth && m_column > 0) {
        m_lowest = std::max(m_lowest, m_y);
        m_y = m_lowest;
        m_column = 0;
    }
    // A band that starts a new page only breaks when something is already in the column, so it
    // never leaves an empty page before it.
    if (cb.band->startNewPage && !m_columnEmpty)
        breakFlow(fullWidth);
    BandOut out = render(cb);
    if (!out.printed)
        return false;
    // Breaks when the band and what must stay with it do not fit: at y 26000 a band of 1500 with
    // 800 below and a limit of 27800 needs 28300, so it moves. An empty column keeps the band and
    // cuts it.
    if (m_y + out.height + below > limit() && !m_columnEmpty) {
        breakFlow(fullWidth);
        out = render(cb);  // [Page] and [Line] as on the new page
        if (!out.printed)
            return false;
    }
    const int height = std::min(out.height, std::max(0, limit() - m_y));
    putBlock(out, fullWidth ? m_left : columnLeft(), m_y, m_y + height);
    m_y += height;
    m_lowest = std::max(m_lowest, m_y);
    m_columnEmpty = false;
    // Columns after a full-width band start below it.
    if (fullWidth)
        m_columnTop = m_y;
    // Children follow with the same room kept below; the result is true only when this band itself
    // printed, which the caller uses to count totals.
    if (cb.child && depth < kMaxChildDepth)
        place(*cb.child, below, fullWidth, depth + 1);
    return true;
}

// The group's totals restart before its header prints, and the header then repeats on breaks until
// the group closes.
void Engine::openGroup(Section& s, std::size_t g)
{
    CompiledBand* header = s.groupHeaders[g];
    resetScope(header);
    resetScope(s.groupFooters[g]);
    place(*header);
    m_repeats.push_back(header);
}

// Closes groups innermost first down to `from`; each header leaves the repeat list before its
// footer is placed, so a break during the footer does not print the closing header again.
void Engine::closeGroups(Section& s, std::size_t from)
{
    for (std::size_t g = s.groupHeaders.size(); g-- > from;) {
        const auto it = std::find(m_repeats.begin(), m_repeats.end(), s.groupHeaders[g]);
        if (it != m_repeats.end())
            m_repeats.erase(it);
        if (s.groupFooters[g])
            place(*s.groupFooters[g]);
    }
}

void Engine::printSection(Section& s, int keepBelow)
{
    // The data set is looked up by index, so it may be absent when the named data set was not
    // found.
    const zn::data::MemDataSet* data = m_ctx.dataSet(s.dataSet);
    const Band& band = *s.data->band;
    std::vector<int> rows;
    if (data) {
        for (int r = 0; r < data->rowCount(); ++r) {
            m_ctx.setRow(s.dataSet, r);
            if (s.filter.isEmpty() ||
                isTrue(s.filter, QStringLiteral("区域“%1”的过滤条件").arg(band.name)))
                rows.push_back(r);
        }
    }
    // The first kept row is made current, so the minimum row count and the header see it.
    if (!rows.empty())
        m_ctx.setRow(s.dataSet, rows.front());
    int padding = 0;
    // Padding is the minimum row count minus the kept rows, floored and clamped to
    // 0..maxPaddingRows: a minimum of 10 with 7 rows adds 3 empty rows.
    if (!s.minRows.isEmpty() && s.dataSet >= 0) {
        const Value v = s.minRows.evaluate(m_ctx);
        const auto n = v.toNumber();
        if (v.isError() || !n)
            problem(QStringLiteral("区域“%1”的最少行数：%2")
                        .arg(band.name, v.isError() ? v.errorText() : v.toText()));
        else
            padding = int(std::clamp<double>(std::floor(n->toDouble()) - double(rows.size()), 0,
                                             m_options.maxPaddingRows));
    }
    // Without rows or padding nothing prints, not even the header or footer.
    if (rows.empty() && padding == 0)
        return;

    resetScope(s.header);
    resetScope(s.data);
    resetScope(s.footer);
    if (s.header) {
        place(*s.header);
        m_repeats.push_back(s.header);
    }
    // With a footer kept to the last row, tail is its height plus keepBelow, e.g. 600 + 0; a
    // footer not kept needs nothing; without a footer keepBelow passes through.
    const bool footerKept = s.footer && s.footer->band->keepWithPrevious;
    // What the last band before the footer needs under it.
    const int tail = s.footer ? (footerKept ? s.footer->band->height + keepBelow : 0) : keepBelow;
    // Page numbering restarts only for master data bands.
    const bool restart = band.restartPageNumbers && band.kind == BandKind::MasterData;
    const std::size_t groups = s.groupHeaders.size();
    std::vector<Value> groupValues(groups);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        m_ctx.setRow(s.dataSet, rows[i]);
        std::vector<Value> values(groups);
        for (std::size_t g = 0; g < groups; ++g)
            values[g] = s.groupBy[g].evaluate(m_ctx);
        // changed is the outermost group whose value changed; the first row opens all groups, and
        // `groups` means no change.
        std::size_t changed = i == 0 ? 0 : groups;
        for (std::size_t g = 0; i > 0 && g < groups; ++g) {
            if (!sameGroup(values[g], groupValues[g])) {
                changed = g;
                break;
            }
        }
        // Closing footers are rendered with the previous row current, so they show that group's
        // values.
        if (i > 0 && changed < groups) {
            m_ctx.setRow(s.dataSet, rows[i - 1]);
            closeGroups(s, changed);
            m_ctx.setRow(s.dataSet, rows[i]);
        }
        if (i > 0 && (restart || band.newPagePerRow)) {
            // The page's footer belongs to the row before, the next page's header to this one.
            m_ctx.setRow(s.dataSet, rows[i - 1]);
            // A row that restarts numbering always starts a page; a row per page moves to the next
            // column while one remains.
            if (restart || m_column + 1 >= m_columns) {
                closePage();
                m_ctx.setRow(s.dataSet, rows[i]);
                openPage(restart);
                printRepeats();
            } else {
                m_ctx.setRow(s.dataSet, rows[i]);
                breakFlow(false);
            }
        }
        // Groups from the changed one inward open again with the new values.
        for (std::size_t g = changed; g < groups; ++g) {
            groupValues[g] = values[g];
            openGroup(s, g);
        }
        // [Line] counts the section's kept rows from 1.
        m_ctx.setBuiltin(Builtin::Line, Value::integer(qint64(i) + 1));
        const bool lastBand = i + 1 == rows.size() && padding == 0;
        const bool details = !s.details.empty();
        // Only the very last band keeps the tail below it, and totals accumulate only when the
        // data band actually printed.
        if (place(*s.data, lastBand && !details ? tail : 0))
            m_ctx.accumulate(band.name);
        for (std::size_t d = 0; d < s.details.size(); ++d) {
            const bool lastDetail = lastBand && d + 1 == s.details.size();
            // The last detail of the last row carries the tail; this section's row is set again
            // after each detail.
            printSection(s.details[d], lastDetail ? tail : 0);
            m_ctx.setRow(s.dataSet, rows[i]);
        }
    }
    for (int p = 0; p < padding; ++p) {
        // Padding rows print the data band with no current row and an empty [Line].
        m_ctx.setRow(s.dataSet, -1);
        m_ctx.setBuiltin(Builtin::Line, Value());
        place(*s.data, p + 1 == padding ? tail : 0);
    }
    // Groups close with the last kept row current.
    if (!rows.empty())
        m_ctx.setRow(s.dataSet, rows.back());
    closeGroups(s, 0);
    if (s.header) {
        const auto it = std::find(m_repeats.begin(), m_repeats.end(), s.header);
        if (it != m_repeats.end())
            m_repeats.erase(it);
    }
    // The section footer keeps what the caller needs below it.
    if (s.footer)
        place(*s.footer, keepBelow);
}

// Closes the last page, then builds each Page from its blocks with its numbering run's final page
// count.
Document Engine::finish()
{
    closePage();
    Document doc;
    doc.title = m_t.name;
    for (PageBuild& pb : m_pages) {
        const int total = m_runPages[std::size_t(pb.run)];
        Page page;
        page.width = m_t.page.sheetWidth();
        page.height = m_t.page.sheetHeight();
        for (Block& block : pb.blocks) {
            // Header and footer blocks whose rule fails with the known total are dropped here.
            if (block.rule && !printsOn(*block.rule, pb.number, total))
                continue;
            for (const Deferred& d : block.deferred) {
                // Rows are restored from the snapshot, so fields read as they stood when the band
                // was laid out.
                for (const auto& [ds, row] : d.snapshot->rows)
                    m_ctx.setRow(ds, row);
                const ReplayContext replay(m_ctx, *d.snapshot, total);
                auto& t = std::get<TextBox>(block.items[std::size_t(d.item)]);
                QString text = textOf(*d.object->text, replay, &t.number);
                text.remove(u'\r');
                // Lines are broken again for the box width; the box keeps the height it was laid
                // out with.
                t.lines =
                    m_measure.breakLines(text, t.font, t.rect.width() - 2 * t.padding, t.wordWrap);
            }
            for (Primitive& p : block.items)
                page.items.push_back(std::move(p));
        }
        doc.pages.push_back(std::move(page));
    }
    return doc;
}

Document Engine::run()
{
    const PageSetup& p = m_t.page;
    m_left = p.margins.left;
    m_top = p.margins.top;
    // The flow area never ends above its top, and width never goes below 0.
    m_bottom = std::max(m_top, p.sheetHeight() - p.margins.bottom);
    m_width = std::max(0, p.sheetWidth() - p.margins.left - p.margins.right);
    m_columns = std::clamp(p.columns, 1, 100);
    // Column width: 19000 wide, gap 500 and 3 columns give (19000 - 1000) / 3 = 6000.
    m_columnWidth = std::max(0, (m_width - p.columnGap * (m_columns - 1)) / m_columns);

    setVariables();
    compileBands();
    buildSections();
    bindAll();
    // [TotalPages] is empty during layout; deferred texts get the real count in finish.
    m_ctx.setBuiltin(Builtin::TotalPages, Value());
    m_ctx.resetAllAggregates();

    // The first page opens a numbering run; titles and summaries span the full width.
    openPage(true);
    for (const CompiledBand* cb : m_titles)
        place(*cb, 0, true);
    for (Section& s : m_sections)
        printSection(s, 0);
    for (const CompiledBand* cb : m_summaries)
        place(*cb, 0, true);
    return finish();
}

}  // namespace

Document LayoutReport(const ReportTemplate& report, DataContext& context,
                      const LayoutOptions& options, QString* error)
{
    Engine engine(report, context, options);
    Document doc = engine.run();
    // Problems are joined with newlines and the document is returned even when there were
    // problems.
    if (error)
        *error = engine.problems().join(u'\n');
    return doc;
}

}  // namespace zn::report
