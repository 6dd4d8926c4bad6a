/*
 * A QTabBar that paints its own tabs and keeps one close button per tab in FCloseBtn, at the same
 * index as its tab. AddPage appends button and tab together and FreePage deletes both at one
 * index; each tab's data holds its name, which IndexOfPage searches. Current-tab changes, resizes,
 * layout changes and every paint call PlaceCloseButton, which moves a button to its tab's right
 * end and shows it only on the active, closable tab. Button clicks go to the handler set by
 * SetOnBtnClick.
 */
#include "client/core/mypagecontrol.h"

#include <QEnterEvent>
#include <QFontInfo>
#include <QPainter>
#include <QStyleOptionTab>
#include <QToolButton>

#include "shared/widgets/my_dlgbox.h"

namespace zn::client {

namespace {

const QString kAddFailed = QStringLiteral("PageContrl添加标签失败！");
const QString kEmptyName = QStringLiteral("PageContrl名称不能为空!");
// Room on the tab for its close button.
const QString kButtonRoom = QString(8, QLatin1Char(' '));
// Caption offsets from the tab's top-left; the fill inset leaves a two-pixel rim of the style's
// tab shape showing.
constexpr int kCaptionLeft = 5;
constexpr int kCaptionTop = 2;
constexpr int kFillInset = 2;

// Turns red while the mouse is over it.
class TCloseButton : public QToolButton {
public:
    TCloseButton(const QColor& normal, QWidget* parent) : QToolButton(parent), m_normal(normal)
    {
        SetTextColor(m_normal);
    }

protected:
    void enterEvent(QEnterEvent* event) override
    {
        SetTextColor(Qt::red);
        QToolButton::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override
    {
        SetTextColor(m_normal);
        QToolButton::leaveEvent(event);
    }

private:
    void SetTextColor(const QColor& color)
    {
        // Only this button's own palette changes; ButtonText is the text colour of a QToolButton.
        QPalette p = palette();
        p.setColor(QPalette::ButtonText, color);
        setPalette(p);
    }

    const QColor m_normal;
};

}  // namespace

TMyPageControl::TMyPageControl(QWidget* parent)
    : QTabBar(parent),
      FActivePageColor(palette().color(QPalette::Light)),
      FDeActivePageColor(palette().color(QPalette::Button))
{
    setExpanding(false);
    setDrawBase(false);
    setUsesScrollButtons(true);
    // Moving the current tab moves which button is visible.
    connect(this, &QTabBar::currentChanged, this, &TMyPageControl::PlaceCloseButtons);
}

TMyPageControl::~TMyPageControl() = default;

void TMyPageControl::SetActivePageColor(const QColor& color)
{
    FActivePageColor = color;
    update();
}

void TMyPageControl::SetDeActivePageColor(const QColor& color)
{
    FDeActivePageColor = color;
    update();
}

QToolButton* TMyPageControl::NewCloseButton(const QString& tsName)
{
    auto* btn = new TCloseButton(palette().color(QPalette::ButtonText), this);
    btn->setObjectName(QStringLiteral("btn") + tsName);
    btn->setAutoRaise(true);
    btn->setFocusPolicy(Qt::NoFocus);
    btn->setText(QStringLiteral("×"));
    btn->setToolTip(QStringLiteral("关闭"));
    // QFontInfo gives the real pixel size even for a font set in points: a 12-pixel font makes an
    // 18×18 button.
    const int side = QFontInfo(font()).pixelSize() + 6;
    btn->setFixedSize(side, side);
    QFont f = font();
    // A font set in pixels reports a point size of -1, so it grows by 8 pixels instead of 6
    // points.
    if (f.pointSizeF() > 0)
        f.setPointSizeF(f.pointSizeF() + 6);
    else
        f.setPixelSize(f.pixelSize() + 8);
    f.setBold(true);
    btn->setFont(f);
    // Hidden until PlaceCloseButton shows it on the active tab.
    btn->hide();
    // Looked up at click time, so that a later SetOnBtnClick reaches this button too.
    connect(btn, &QToolButton::clicked, this, [this, btn] {
        if (FOnBtnClick)
            FOnBtnClick(btn);
    });
    return btn;
}

bool TMyPageControl::AddPage(const QString& tsName, const QString& CapStr, bool Closable)
{
    if (tsName.isEmpty()) {
        ShowMessage(kAddFailed + QLatin1Char('\n') + kEmptyName);
        return false;
    }
    QToolButton* btn = NewCloseButton(tsName);
    // Kept in its place so that the buttons stay at the indexes of their tabs.
    btn->setEnabled(Closable);
    FCloseBtn.append(btn);
    // Closable tabs get trailing spaces so the caption does not run under the button; the tooltip
    // keeps the plain caption.
    const int index = addTab(Closable ? CapStr + kButtonRoom : CapStr);
    setTabData(index, tsName);
    setTabToolTip(index, CapStr);
    setCurrentIndex(index);
    PlaceCloseButtons();
    return true;
}

bool TMyPageControl::FreePage(int TabIndex)
{
    // Checks the button list too, so a tab without a matching button is reported rather than
    // indexed past the end.
    if (TabIndex < 0 || TabIndex >= count() || TabIndex >= FCloseBtn.size()) {
        ShowMessage(QStringLiteral("PageContrl") + QString::number(TabIndex) + QLatin1Char('\n') +
                    QStringLiteral("没有这个标签"));
        return false;
    }
    // The button goes before the tab, so the currentChanged emitted by removeTab finds FCloseBtn
    // already aligned with the remaining tabs.
    delete FCloseBtn.takeAt(TabIndex);
    removeTab(TabIndex);
    PlaceCloseButtons();
    return true;
}

int TMyPageControl::IndexOfPage(const QString& tsName) const
{
    // First match wins when two tabs share a name.
    for (int i = 0; i < count(); ++i) {
        if (tabData(i).toString() == tsName)
            return i;
    }
    return -1;
}

QString TMyPageControl::PageName(int TabIndex) const
{
    return tabData(TabIndex).toString();
}

QToolButton* TMyPageControl::CloseButton(int TabIndex) const
{
    return TabIndex >= 0 && TabIndex < FCloseBtn.size() ? FCloseBtn[TabIndex] : nullptr;
}

void TMyPageControl::paintEvent(QPaintEvent* /*event*/)
{
    // The base paint is not called; every tab is drawn here.
    QPainter painter(this);
    for (int i = 0; i < count(); ++i)
        DrawTab(painter, i, tabRect(i), i == currentIndex());
}

void TMyPageControl::DrawTab(QPainter& painter, int TabIndex, const QRect& Rect, bool Active)
{
    QStyleOptionTab option;
    initStyleOption(&option, TabIndex);
    style()->drawControl(QStyle::CE_TabBarTabShape, &option, &painter, this);
    // Placing during paint keeps buttons following tabRect when the tabs scroll.
    PlaceCloseButton(TabIndex, Rect, Active);
    painter.fillRect(Rect.adjusted(kFillInset, kFillInset, -kFillInset, -kFillInset),
                     Active ? FActivePageColor : FDeActivePageColor);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(Rect.adjusted(kCaptionLeft, kCaptionTop, 0, 0),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, tabText(TabIndex));
}

void TMyPageControl::PlaceCloseButton(int TabIndex, const QRect& Rect, bool Active)
{
    QToolButton* btn = CloseButton(TabIndex);
    if (btn == nullptr)
        return;
    const QSize size = btn->size();
    // One pixel short of the tab's right end.
    const int left = Rect.left() + Rect.width() - size.width() - 1;
    btn->move(left, Rect.top() + (Rect.height() - size.height()) / 2);
    btn->setVisible(Active && btn->isEnabled());
}

void TMyPageControl::PlaceCloseButtons()
{
    for (int i = 0; i < count(); ++i)
        PlaceCloseButton(i, tabRect(i), i == currentIndex());
}

void TMyPageControl::resizeEvent(QResizeEvent* event)
{
    // Base first, so tabRect already reflects the new size.
    QTabBar::resizeEvent(event);
    PlaceCloseButtons();
}

void TMyPageControl::tabLayoutChange()
{
    QTabBar::tabLayoutChange();
    PlaceCloseButtons();
}

}  // namespace zn::client
