/*
 * Builds the About box from nested layouts and draws the program's icon with QPainter. ProgramIcon
 * is static and keeps no state, so the icon can be had without making the dialog, which itself
 * uses it for its picture.
 */
#include "dialogs/CAboutDlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About Quor"));
    auto* icon = new QLabel(this);
    icon->setPixmap(ProgramIcon().pixmap(32, 32));
    auto* name = new QLabel(QStringLiteral("Quor Version " QUOR_VERSION), this);
    auto* about = new QLabel(QStringLiteral("A directory client: finds people and organisations by their\n"
                                            "User-Friendly Names over LDAP, browses the directory\n"
                                            "and, after Bind As, changes its entries."),
                             this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* texts = new QVBoxLayout;
    texts->addWidget(name);
    texts->addWidget(about);
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(texts);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
    // Ties the dialog to the size its layout asks for, so it can't be resized and grows with
    // longer text.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QIcon CAboutDlg::ProgramIcon()
{
    // The letter is drawn as strokes, not set in a font: the icon is made
    // before the window first shows, and a bold face would be loaded for it
    // alone.
    QIcon icon;
    // Each size is drawn by itself instead of scaled from one picture. Measures are fractions of
    // size: at 32 the pen is 4 wide, at 16 it is 2.
    for (const int size : {16, 32, 48}) {
        QPixmap pixmap(size, size);
        // A new pixmap's contents are undefined, so the corners outside the rounded square must be
        // cleared.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(0, 0, 128));
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
        QPen pen(Qt::white, size / 8.0, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(size * 0.22, size * 0.18, size * 0.56, size * 0.60));
        painter.drawLine(QPointF(size * 0.56, size * 0.62), QPointF(size * 0.80, size * 0.86));
        // Drawing must be over before the pixmap is handed on; the painter would otherwise stay
        // active on it until the end of the loop body.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
