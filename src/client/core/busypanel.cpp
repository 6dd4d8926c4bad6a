/*
 * A panel centred over its parent counts nested busy requests. Push raises the count, sets the
 * text and paints at once, and Pop hides the panel only when the count is back at zero. A filter
 * on the parent re-centres it on each resize while it is visible. BusyScope pushes when it is
 * built and pops when it is destroyed, and does either only for network work with a panel given.
 */
#include "client/core/busypanel.h"

#include <QCoreApplication>
#include <QEvent>

namespace zn::client {

namespace {

const QString kDefaultText = QStringLiteral("正在读取数据，请稍候……");

}  // namespace

BusyPanel::BusyPanel(QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("pnlTiShi"));
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::Panel);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral(
        "QLabel { color: red; font-weight: bold; font-size: 20px; background: #fff6f0; }"));
    setMinimumHeight(48);
    hide();
    // Without a parent, nothing re-centres the panel and Place leaves its geometry as it is.
    if (parent)
        parent->installEventFilter(this);
}

void BusyPanel::Push(const QString& text)
{
    ++fDepth;
    setText(text.isEmpty() ? kDefaultText : text);
    Place();
    show();
    raise();
    // The caller is about to block on the network: paint now, not after the answer.
    repaint();
}

void BusyPanel::Pop()
{
    // A Pop at depth zero is ignored, so the count never goes negative.
    if (fDepth > 0 && --fDepth == 0)
        hide();
}

bool BusyPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize && isVisible())
        Place();
    return QLabel::eventFilter(watched, event);
}

void BusyPanel::Place()
{
    const QWidget* p = parentWidget();
    if (!p)
        return;
    // Two thirds of the parent's width, kept within 200..480. A 600 px parent gives 400, a 900 px
    // one gives 480, and the 48 px height is centred vertically.
    const int w = qBound(200, p->width() * 2 / 3, 480);
    const int h = 48;
    setGeometry((p->width() - w) / 2, (p->height() - h) / 2, w, h);
}

BusyScope::BusyScope(BusyPanel* panel, bool network, const QString& text)
{
    if (!panel || !network)
        return;
    fPanel = panel;
    panel->Push(text);
}

BusyScope::~BusyScope()
{
    if (fPanel)
        fPanel->Pop();
}

}  // namespace zn::client
