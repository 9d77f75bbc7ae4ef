#include "panes/CSplitter.h"

#include <QApplication>

namespace {

// The framework's number of the first pane, kept as the splitter's name.
constexpr int kFirstPaneId = 59648;

}  // namespace

CSplitter::CSplitter(QWidget* parent)
    : QSplitter(Qt::Vertical, parent)
{
    setObjectName(QStringLiteral("pane%1").arg(kFirstPaneId));
    setChildrenCollapsible(false);
}

void CSplitter::SetInitialHeights(int clientHeight)
{
    const double h0 = clientHeight - 30;
    setSizes({qMax(0, static_cast<int>(h0 * 0.4)), qMax(0, static_cast<int>(h0 * 0.4)),
              qMax(0, static_cast<int>(h0 * 0.2))});
}

void CSplitter::ResizePanes(int cy)
{
    const double h = cy - 54;
    const int rowHeight = qMax(0, static_cast<int>(h * 0.38));
    setSizes({rowHeight, rowHeight, qMax(0, static_cast<int>(h * 0.24))});
}

void CSplitter::PutView(int row, QWidget* view, QSize size)
{
    QWidget* old = widget(row);
    const int active = PaneOf(QApplication::focusWidget());

    const QList<int> heights = sizes();
    view->resize(size);
    replaceWidget(row, view);
    // The old view may be the sender of the command that replaced it, so it
    // goes later; until then the window holds it, so that it cannot outlive
    // the document it observes.
    old->hide();
    old->setParent(parentWidget());
    old->deleteLater();
    setSizes(heights);
    // Tab keeps going through the panes from the top down.
    if (row > 0)
        setTabOrder(widget(row - 1), view);
    if (row + 1 < count())
        setTabOrder(view, widget(row + 1));
    view->show();
    if (active == row || active < 0)
        view->setFocus();
}

int CSplitter::PaneOf(const QWidget* w) const
{
    for (int i = 0; w && i < count(); ++i)
        if (widget(i) == w || widget(i)->isAncestorOf(w))
            return i;
    return -1;
}
