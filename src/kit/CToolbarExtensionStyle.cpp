/*
 * Answers requests for the two extension icons with chevrons painted on the spot, and leaves other
 * icons to the wrapped style. ExtensionIcon paints them in three sizes, so that QIcon has a near
 * match to pick from. The colour is read from the application's palette at each request, so an
 * icon already handed out keeps its old one.
 */
#include "kit/CToolbarExtensionStyle.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPalette>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>

CToolbarExtensionStyle::CToolbarExtensionStyle(QStyle* base)
    : QProxyStyle(base)
{
}

QIcon CToolbarExtensionStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                           const QWidget* widget) const
{
    if (icon == SP_ToolBarHorizontalExtensionButton || icon == SP_ToolBarVerticalExtensionButton)
        return ExtensionIcon(icon == SP_ToolBarHorizontalExtensionButton);
    return QProxyStyle::standardIcon(icon, option, widget);
}

QIcon CToolbarExtensionStyle::ExtensionIcon(bool bHorizontal)
{
    // Two chevrons pointing where the hidden items are: right, or down.
    QIcon icon;
    for (const int size : {8, 16, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        if (!bHorizontal) {
            // Turns the right-pointing drawing down: a point (x, y) lands at (size - y, x), so at
            // size 16 the tip (6.4, 8) goes to (8, 6.4).
            painter.translate(size, 0);
            painter.rotate(90);
        }
        painter.setPen(QPen(QGuiApplication::palette().color(QPalette::ButtonText), std::max(1.0, size / 10.0)));
        QPainterPath chevrons;
        for (const double left : {0.2, 0.5}) {
            chevrons.moveTo(size * left, size * 0.25);
            chevrons.lineTo(size * (left + 0.2), size * 0.5);
            chevrons.lineTo(size * left, size * 0.75);
        }
        painter.drawPath(chevrons);
        // The painter must finish before its pixmap is copied into the icon.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
