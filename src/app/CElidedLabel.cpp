/*
 * Draws a label's text cut to the current width at each paint, while text() and the size hint keep
 * the whole.
 */
#include "app/CElidedLabel.h"

#include <QPainter>
#include <QStyle>

CElidedLabel::CElidedLabel(QWidget* parent)
    : QLabel(parent)
{
    // QLabel would otherwise measure text that looks like markup as rich text, but paintEvent
    // draws its plain characters.
    setTextFormat(Qt::PlainText);
}

QSize CElidedLabel::minimumSizeHint() const
{
    // Room for the ellipsis alone.
    const int frame = 2 * (frameWidth() + margin());
    return QSize(fontMetrics().horizontalAdvance(QChar(0x2026)) + frame, QLabel::minimumSizeHint().height());
}

QString CElidedLabel::ShownText() const
{
    // contentsRect() already leaves out the frame, so only the margins go.
    const int room = contentsRect().width() - 2 * margin();
    return fontMetrics().elidedText(text(), Qt::ElideRight, room);
}

void CElidedLabel::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    drawFrame(&painter);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemText(&painter, area, QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), ShownText(), foregroundRole());
}
