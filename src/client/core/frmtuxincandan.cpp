/*
 * Builds the graphic menu window entirely in the constructor from the static table in Pages(): a
 * banner with the title and the version, a column of section panels on the left, and a tab widget
 * with one page per table entry. Each page places picture buttons and disabled arrow buttons on a
 * grid by row and column. A click hands the button's MenuCmd and this window to the Runner given
 * at construction. A panel selects the tab with its own index, and every tab change recolours the
 * panels so that the one whose text contains the tab's caption is marked. Close requests and
 * done() are ignored, so the window stays open.
 */
#include "client/core/frmtuxincandan.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "client/core/clientcontext.h"

namespace zn::client {

namespace {

// Background of the current page's panel and of all the others.
const QColor kMarked(255, 255, 128);
const QColor kUnmarked(228, 228, 228);
// Index into Pages(), so the page shown first is the table's second entry.
constexpr int kDefaultPage = 1;  // 业务管理
constexpr int kIconSide = 48;

// One picture button: its grid cell, the caption under the picture, the glyph drawn on it and the
// menu command its click runs.
struct ButtonDef {
    int row;
    int col;
    const char* caption;
    const char* glyph;  // the character on the picture
    MenuCmd cmd;
};

// A disabled arrow on a grid cell between buttons.
struct ArrowDef {
    int row;
    int col;
    Qt::ArrowType type;
};

// Caption (both the tab text and the panel text), the colour of the page's pictures, and its
// buttons and arrows.
struct PageDef {
    const char* caption;
    QColor colour;
    QList<ButtonDef> buttons;
    QList<ArrowDef> arrows;
};

const QList<PageDef>& Pages()
{
    using C = MenuCmd;
    // Built once, on the first call. The order of the entries sets both the tab indices and the
    // panel indices, which SelectPage needs to match. Arrows fill the cells between buttons: on
    // "系统维护" the buttons sit in columns 0, 2 and 4, with right arrows in 1 and 3.
    static const QList<PageDef> pages{
        {"系统维护",
         QColor(70, 110, 170),
         {{0, 0, "系统设置", "设", C::XiTonSeZhi},
          {0, 2, "操作员管理", "员", C::CaoZuoYuanGuanLi},
          {0, 4, "编号规则设置", "号", C::BianHaoGuiZe}},
         {{0, 1, Qt::RightArrow}, {0, 3, Qt::RightArrow}}},
        {"业务管理",
         QColor(40, 140, 90),
         {{0, 0, "往来单位信息", "客", C::WangLaiDanWeiXinXi},
          {0, 1, "商品资料信息", "商", C::SangPinZiLiaoXinXi},
          {0, 2, "员工资料信息", "员", C::YuanGonZiLiaoXinXi},
          {0, 3, "送货单信息", "单", C::SonHuoDanXinXi},
          {2, 0, "往来单位管理", "客", C::WangLaiDanWeiGuanLi},
          {2, 1, "商品资料管理", "商", C::SangPinZiLiaoGuanLi},
          {2, 2, "员工资料管理", "员", C::YuanGonZiLiaoGuanLi},
          {2, 3, "送货单据管理", "单", C::SonHuoDanGuanLi}},
         {{1, 0, Qt::DownArrow},
          {1, 1, Qt::DownArrow},
          {1, 2, Qt::DownArrow},
          {1, 3, Qt::DownArrow}}},
        {"销售对账",
         QColor(190, 110, 40),
         {{0, 0, "送货明细对账", "明", C::SonHuoMinXiTonJi},
          {0, 2, "送货单据对账", "据", C::SonHuoDanJuTonJi}},
         {{0, 1, Qt::RightArrow}}},
        {"整体统计",
         QColor(150, 70, 150),
         {{0, 0, "按日统计", "日", C::ZenTiAnRi},
          {0, 1, "按月统计", "月", C::ZenTiAnYue},
          {0, 2, "按年统计", "年", C::ZenTiAnNian},
          {1, 0, "按客户统计", "客", C::ZenTiAnKeHu},
          {1, 1, "按经手人统计", "经", C::ZenTiAnJinSouRen}},
         {}},
        {"明细统计",
         QColor(170, 60, 60),
         {{0, 0, "按日统计", "日", C::MinXiAnRi},
          {0, 1, "按月统计", "月", C::MinXiAnYue},
          {0, 2, "按年统计", "年", C::MinXiAnNian},
          {1, 0, "按客户统计", "客", C::MinXiAnKeHu},
          {1, 1, "按经手人统计", "经", C::MinXiAnJinSouRen},
          {1, 2, "按商品统计", "商", C::MinXiAnSangPin}},
         {}},
    };
    return pages;
}

QIcon Picture(const QColor& colour, const QString& glyph)
{
    // A transparent 48-pixel square with a rounded tile whose gradient runs from the lighter
    // colour at the top to the colour itself at the bottom, with a darker outline and a white
    // glyph centred on it.
    QPixmap pm(kIconSide, kIconSide);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, kIconSide);
    fill.setColorAt(0, colour.lighter(140));
    fill.setColorAt(1, colour);
    p.setBrush(fill);
    p.setPen(colour.darker(130));
    // Inset by 1 pixel so the outline is not clipped at the edge of the pixmap.
    p.drawRoundedRect(QRectF(1, 1, kIconSide - 2, kIconSide - 2), 10, 10);
    QFont f = p.font();
    f.setPixelSize(26);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, kIconSide, kIconSide), Qt::AlignCenter, glyph);
    return QIcon(pm);
}

// The banner's background picture.
class Banner : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient sky(0, 0, width(), 0);
        sky.setColorAt(0, QColor(24, 66, 128));
        sky.setColorAt(1, QColor(64, 140, 200));
        p.fillRect(rect(), sky);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 28));
        // Four translucent circles, 120 pixels apart from the right edge leftward, alternately 20
        // pixels lower: their centres' x values are width-60, width-180, width-300 and width-420.
        for (int i = 0; i < 4; ++i)
            p.drawEllipse(QPoint(width() - 120 * i - 60, height() / 2 + 20 * (i % 2)), 90, 90);
    }
};

// A section panel: a caption that selects its page when clicked.
class SectionPanel : public QLabel {
public:
    SectionPanel(const QString& caption, std::function<void()> onClick)
        : QLabel(caption), m_onClick(std::move(onClick))
    {
        setAutoFillBackground(true);
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        setIndent(12);
        setMinimumHeight(40);
        setCursor(Qt::PointingHandCursor);
        QFont f = font();
        f.setBold(true);
        f.setPointSizeF(f.pointSizeF() + 2);
        setFont(f);
    }

protected:
    // The callback runs on a left-button press, not on release.
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            m_onClick();
    }

private:
    std::function<void()> m_onClick;
};

QToolButton* NewPictureButton(const PageDef& page, const ButtonDef& def)
{
    auto* btn = new QToolButton;
    // The object name is "sb" plus the command's menu name.
    btn->setObjectName(QStringLiteral("sb") + MenuName(def.cmd));
    btn->setText(QString::fromUtf8(def.caption));
    btn->setIcon(Picture(page.colour, QString::fromUtf8(def.glyph)));
    btn->setIconSize(QSize(kIconSide, kIconSide));
    btn->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    btn->setAutoRaise(true);
    btn->setFixedSize(112, 96);
    // Enabled once, from IsAvailable, when the button is created; the code here never checks it
    // again.
    btn->setEnabled(IsAvailable(def.cmd));
    return btn;
}

// Qt's y axis points down, so a clockwise turn of 90 degrees points the right-facing arrow
// downward. RightArrow and any other type keep 0.
qreal Degrees(Qt::ArrowType type)
{
    switch (type) {
        case Qt::DownArrow:
            return 90;
        case Qt::LeftArrow:
            return 180;
        case Qt::UpArrow:
            return 270;
        default:
            return 0;
    }
}

// A thick arrow pointing right, turned for the other directions.
QIcon ArrowPicture(Qt::ArrowType type)
{
    constexpr int side = 40;
    QPixmap pm(side, side);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The origin moves to the centre so the rotation turns the arrow about the middle of the
    // 40-pixel square.
    p.translate(side / 2.0, side / 2.0);
    p.rotate(Degrees(type));
    QPainterPath path;
    // The shaft runs from x -16 to 4 and is 10 pixels high; the head runs from 4 to 17 and is 24
    // pixels high.
    path.moveTo(-16, -5);
    path.lineTo(4, -5);
    path.lineTo(4, -12);
    path.lineTo(17, 0);
    path.lineTo(4, 12);
    path.lineTo(4, 5);
    path.lineTo(-16, 5);
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 150, 190));
    p.drawPath(path);
    return QIcon(pm);
}

QToolButton* NewArrow(Qt::ArrowType type)
{
    auto* arrow = new QToolButton;
    arrow->setIcon(ArrowPicture(type));
    arrow->setIconSize(QSize(40, 40));
    arrow->setAutoRaise(true);
    // Disabled, so an arrow takes no clicks.
    arrow->setEnabled(false);
    arrow->setFixedSize(44, 44);
    return arrow;
}

}  // namespace

TFrmTuXinCanDan::TFrmTuXinCanDan(Runner run, QWidget* parent)
    : TFrmBase(parent), fRun(std::move(run))
{
    setObjectName(QStringLiteral("FrmTuXinCanDan"));
    setWindowTitle(QStringLiteral("图形菜单"));
    fPages = new QTabWidget;
    fPages->setObjectName(QStringLiteral("pgcTuXinCanDan"));
    AddPages();
    auto* body = new QHBoxLayout;
    body->addWidget(NewSectionColumn());
    body->addWidget(fPages, 1);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->addWidget(NewBanner());
    main->addLayout(body, 1);
    // Connected after the pages and panels exist, so the currentChanged signal of the initial
    // selection already finds every panel.
    connect(fPages, &QTabWidget::currentChanged, this, &TFrmTuXinCanDan::ColourPanels);
    SelectPage(kDefaultPage);
}

TFrmTuXinCanDan::~TFrmTuXinCanDan() = default;

void TFrmTuXinCanDan::ChuShiZhi()
{
    sName = QStringLiteral("FrmTuXinCanDan");
}

QWidget* TFrmTuXinCanDan::NewBanner()
{
    auto* banner = new Banner;
    banner->setObjectName(QStringLiteral("pnlBanner"));
    banner->setFixedHeight(96);
    auto* title = new QLabel(QStringLiteral("ZelmorNote"));
    title->setObjectName(QStringLiteral("lblTitle"));
    title->setStyleSheet(QStringLiteral("color: white; font-size: 36px; font-weight: bold;"));
    // Kept as a member because OnShown fills it on every show.
    lblVersion = new QLabel;
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setStyleSheet(QStringLiteral("color: white;"));
    auto* contact = new QLabel(QStringLiteral("Zelmor软件　送货单管理系统（网络版）"));
    contact->setObjectName(QStringLiteral("lblContact"));
    contact->setStyleSheet(QStringLiteral("color: white;"));
    auto* row = new QHBoxLayout;
    row->addWidget(title);
    row->addWidget(lblVersion, 0, Qt::AlignBottom);
    row->addStretch();
    auto* column = new QVBoxLayout(banner);
    column->setContentsMargins(24, 10, 24, 10);
    column->addLayout(row);
    column->addWidget(contact);
    return banner;
}

QWidget* TFrmTuXinCanDan::NewSectionColumn()
{
    auto* column = new QWidget;
    column->setFixedWidth(180);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(8, 8, 0, 8);
    for (int i = 0; i < Pages().size(); ++i) {
        auto* panel = new SectionPanel(QStringLiteral("◆ ") + QString::fromUtf8(Pages()[i].caption),
                                       [this, i] { SelectPage(i); });
        // Numbered from 1: pnl1 to pnl5.
        panel->setObjectName(QStringLiteral("pnl%1").arg(i + 1));
        layout->addWidget(panel);
        fPanels.append(panel);
    }
    layout->addStretch();
    return column;
}

void TFrmTuXinCanDan::AddPages()
{
    for (const PageDef& def : Pages()) {
        auto* page = new QWidget;
        auto* grid = new QGridLayout;
        grid->setSpacing(12);
        for (const ButtonDef& b : def.buttons) {
            QToolButton* btn = NewPictureButton(def, b);
            // The command is captured by value for each button.
            connect(btn, &QToolButton::clicked, this, [this, cmd = b.cmd] { fRun(cmd, this); });
            grid->addWidget(btn, b.row, b.col, Qt::AlignCenter);
        }
        for (const ArrowDef& a : def.arrows)
            grid->addWidget(NewArrow(a.type), a.row, a.col, Qt::AlignCenter);
        auto* outer = new QVBoxLayout(page);
        outer->setContentsMargins(30, 30, 30, 30);
        outer->addLayout(grid);
        outer->addStretch();
        // The stretch goes on the first unused column and pushes the buttons left: with columns 0
        // to 4 in use, columnCount is 5 and column 5 stretches.
        grid->setColumnStretch(grid->columnCount(), 1);
        fPages->addTab(page, QString::fromUtf8(def.caption));
    }
}

int TFrmTuXinCanDan::PageIndex(const QString& caption) const
{
    // Linear search by exact tab text; -1 when no tab has that caption.
    for (int i = 0; i < fPages->count(); ++i) {
        if (fPages->tabText(i) == caption)
            return i;
    }
    return -1;
}

// The page is needed because "整体统计" and "明细统计" share captions such as "按日统计". Returns the first
// tool button on that page whose text matches, or nullptr.
QToolButton* TFrmTuXinCanDan::PictureButton(const QString& page, const QString& caption) const
{
    const int index = PageIndex(page);
    if (index < 0)
        return nullptr;
    for (QToolButton* btn : fPages->widget(index)->findChildren<QToolButton*>()) {
        if (btn->text() == caption)
            return btn;
    }
    return nullptr;
}

void TFrmTuXinCanDan::SelectPage(int index)
{
    fPages->setCurrentIndex(index);
    // Colours the panels directly, because setCurrentIndex emits currentChanged only when the
    // index changes. Reading currentIndex back uses whatever index the tab widget kept.
    ColourPanels(fPages->currentIndex());
}

void TFrmTuXinCanDan::ColourPanels(int index)
{
    const QString page = fPages->tabText(index);
    for (QLabel* panel : fPanels) {
        QPalette p = panel->palette();
        // Matched by substring: tab "业务管理" marks the panel "◆ 业务管理".
        p.setColor(QPalette::Window, panel->text().contains(page) ? kMarked : kUnmarked);
        panel->setPalette(p);
    }
}

void TFrmTuXinCanDan::OnShown()
{
    // Refreshed on every show from the application record.
    lblVersion->setText(QStringLiteral("V") + AppInfo().Version);
}

void TFrmTuXinCanDan::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open when the close box is used.
    event->ignore();
}

// Does nothing, so a call to done with any result leaves the window as it is.
void TFrmTuXinCanDan::done(int /*r*/) {}

}  // namespace zn::client
