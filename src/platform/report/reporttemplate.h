#pragma once

#include <optional>
#include <QColor>
#include <QString>
#include <QStringList>
#include <variant>
#include <vector>

// A report template as the designer edits it and the layout reads it. Lengths are hundredths of
// a millimetre (int); expressions are kept as their text and parsed by whoever evaluates them.
namespace zn::report {

enum class Orientation { Portrait, Landscape };

struct Margins {
    int left = 1000;
    int top = 1000;
    int right = 1000;
    int bottom = 1000;
    friend bool operator==(const Margins&, const Margins&) = default;
};

struct PageSetup {
    // A paper of paperSizes(), any other name (a printer's form, "241×93.1") or empty; width
    // and height are those of the sheet in portrait, whatever the orientation.
    QString paperName = QStringLiteral("A4");
    int width = 21000;
    int height = 29700;
    Orientation orientation = Orientation::Portrait;
    Margins margins;
    // Several columns of data bands side by side (labels, two-up forms).
    int columns = 1;
    int columnGap = 0;

    // The printable sheet as it lies: width and height swapped in landscape.
    int sheetWidth() const { return orientation == Orientation::Portrait ? width : height; }
    int sheetHeight() const { return orientation == Orientation::Portrait ? height : width; }
    friend bool operator==(const PageSetup&, const PageSetup&) = default;
};

struct PaperSize {
    const char* name;
    int width;
    int height;
};
// The named papers a template may use (portrait sizes).
const std::vector<PaperSize>& paperSizes();
std::optional<PaperSize> findPaper(const QString& name);  // ignoring case

// Fields a dataset offers in the designer; the data itself comes from the print window.
struct DataSetInfo {
    QString name;
    QStringList fields;
    friend bool operator==(const DataSetInfo&, const DataSetInfo&) = default;
};

struct Variable {
    QString name;
    QString expression;  // the default value; a caller may set the variable instead
    friend bool operator==(const Variable&, const Variable&) = default;
};

enum class LineStyle { Solid, Dash, Dot, DashDot };

struct Pen {
    int width = 10;
    QColor color = QColor(0, 0, 0);
    LineStyle style = LineStyle::Solid;
    friend bool operator==(const Pen&, const Pen&) = default;
};

struct Border {
    bool visible = false;
    Pen pen;
    friend bool operator==(const Border&, const Border&) = default;
};

struct Borders {
    Border left, top, right, bottom;
    friend bool operator==(const Borders&, const Borders&) = default;
};

struct Font {
    QString family = QStringLiteral("宋体");
    int size = 90;  // tenths of a point: 10.5 pt (五号) is 105
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    friend bool operator==(const Font&, const Font&) = default;
};

enum class HAlign { Left, Center, Right, Justify };
enum class VAlign { Top, Center, Bottom };

struct DisplayFormat {
    enum class Kind { None, Number, Date };
    Kind kind = Kind::None;
    QString pattern;  // "#,##0.00" for numbers, "yyyy-MM-dd" for dates
    friend bool operator==(const DisplayFormat&, const DisplayFormat&) = default;
};

// What a text takes from a style when it names one; its own attributes override.
struct Style {
    QString name;
    Font font;
    QColor color = QColor(0, 0, 0);
    QColor fill;  // invalid: transparent
    Borders borders;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    friend bool operator==(const Style&, const Style&) = default;
};

struct ObjectBase {
    QString name;
    int left = 0;
    int top = 0;  // from the top of the band
    int width = 0;
    int height = 0;
    QString visibleIf;  // an expression; empty: always shown
    friend bool operator==(const ObjectBase&, const ObjectBase&) = default;
};

struct TextObject : ObjectBase {
    // Literal text mixed with [expression] parts.
    QString text;
    QString style;  // the style the unset attributes came from; empty: none
    Font font;
    QColor color = QColor(0, 0, 0);
    QColor fill;
    Borders borders;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = true;
    bool canGrow = false;
    bool canShrink = false;
    int padding = 50;  // between the borders and the text
    DisplayFormat format;
    bool hideZero = false;
    friend bool operator==(const TextObject&, const TextObject&) = default;
};

// Names the style and takes its attributes, as the designer does when a style is chosen.
void applyStyle(TextObject& o, const Style& s);

// Runs from (left, top) to (left + width, top + height); width or height may be negative.
struct LineObject : ObjectBase {
    Pen pen;
    friend bool operator==(const LineObject&, const LineObject&) = default;
};

struct RectObject : ObjectBase {
    Pen pen;
    QColor fill;
    friend bool operator==(const RectObject&, const RectObject&) = default;
};

enum class ImageFit { Stretch, KeepAspect, Center };

struct ImageObject : ObjectBase {
    // Exactly one of the two: a file (relative paths from the template's folder) or an
    // expression giving the image bytes or a file name per row.
    QString file;
    QString field;
    ImageFit fit = ImageFit::KeepAspect;
    friend bool operator==(const ImageObject&, const ImageObject&) = default;
};

using ReportObject = std::variant<TextObject, LineObject, RectObject, ImageObject>;

const ObjectBase& objectBase(const ReportObject& o);
ObjectBase& objectBase(ReportObject& o);

// Bands in the order the designer shows them. Structure by position: group headers come
// before the data band they group and their footers after it, innermost nearest; a
// master or detail header comes before its data band and the footer after it; detail bands
// belong to the master data band above them. Child bands are printed after the band naming
// them.
enum class BandKind {
    ReportTitle,
    ReportSummary,
    PageHeader,
    PageFooter,
    MasterHeader,
    MasterData,
    MasterFooter,
    DetailHeader,
    DetailData,
    DetailFooter,
    GroupHeader,
    GroupFooter,
    Child
};

enum class PrintOn { AllPages, FirstPage, LastPage, NotLastPage, NotFirstPage };

struct Band {
    BandKind kind = BandKind::MasterData;
    QString name;  // unique; aggregates name their band
    int height = 0;
    bool canGrow = false;
    bool canShrink = false;
    bool keepWithPrevious = false;  // moves to the next page together with the band above it
    bool startNewPage = false;
    QString visibleIf;
    QString child;  // name of a Child band printed right after this one

    PrintOn printOn = PrintOn::AllPages;  // page header and footer
    bool repeatOnEveryPage = false;       // headers (master, detail, group)

    QString dataSet;             // master and detail data
    QString filter;              // data: an expression a row must satisfy (detail rows of a master)
    bool newPagePerRow = false;  // master data
    bool restartPageNumbers = false;  // master data: [Page] and [TotalPages] per row
    QString minRowCount;              // detail data: an expression ("10", "f最少打印行()")
    QString groupExpression;          // group header

    std::vector<ReportObject> objects;
    friend bool operator==(const Band&, const Band&) = default;
};

struct ReportTemplate {
    QString name;
    PageSetup page;
    std::vector<DataSetInfo> dataSets;
    std::vector<Style> styles;
    std::vector<Variable> variables;
    std::vector<Band> bands;

    const Band* findBand(const QString& name) const;
    const Style* findStyle(const QString& name) const;
    friend bool operator==(const ReportTemplate&, const ReportTemplate&) = default;
};

QString bandKindName(BandKind kind);  // "MasterData", as the template file writes it
std::optional<BandKind> bandKindFromName(QStringView name);

}  // namespace zn::report
