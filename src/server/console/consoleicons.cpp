#include "server/console/consoleicons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace zn::server {

namespace {

constexpr int kSide = 64;
constexpr int kRunningFrameCount = 4;
constexpr int kStoppedFrameCount = 2;

// A disc in the state's colour with a light rim, the base of every frame.
void drawDisc(QPainter& p, const QColor& colour)
{
    p.setPen(QPen(colour.darker(140), 3));
    p.setBrush(colour);
    p.drawEllipse(QRectF(4, 4, kSide - 8, kSide - 8));
}

QPixmap blank()
{
    QPixmap pixmap(kSide, kSide);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// A play sign with an arc that turns a quarter each frame, so a running service visibly moves.
QIcon runningFrame(int frame)
{
    QPixmap pixmap = blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    drawDisc(p, QColor(0x2e, 0xa0, 0x43));
    QPainterPath play;
    play.moveTo(25, 19);
    play.lineTo(46, 32);
    play.lineTo(25, 45);
    play.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(play);
    p.setPen(QPen(QColor(0xd9, 0xf7, 0xdf), 4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    const int quarter = 90 * 16;
    p.drawArc(QRectF(9, 9, kSide - 18, kSide - 18), -frame * quarter, quarter / 2);
    return QIcon(pixmap);
}

// A stop sign whose disc dims every other frame.
QIcon stoppedFrame(int frame)
{
    QPixmap pixmap = blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor red(0xc6, 0x28, 0x28);
    drawDisc(p, frame == 0 ? red : red.lighter(135));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(22, 22, 20, 20), 3, 3);
    return QIcon(pixmap);
}

QList<QIcon> frames(int count, QIcon (*draw)(int))
{
    QList<QIcon> list;
    for (int i = 0; i < count; ++i)
        list << draw(i);
    return list;
}

}  // namespace

QList<QIcon> RunningFrames()
{
    return frames(kRunningFrameCount, &runningFrame);
}

QList<QIcon> StoppedFrames()
{
    return frames(kStoppedFrameCount, &stoppedFrame);
}

}  // namespace zn::server
