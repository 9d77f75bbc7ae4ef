#pragma once

#include <QSplitter>

#include <functional>

// The main window's three panes stacked vertically: the list on top, the
// entry in the middle, the message log at the bottom. The view of a pane can
// be replaced by a view of another class while the document stays.
class CSplitter : public QSplitter {
    Q_OBJECT
public:
    static constexpr int kRows = 3;

    explicit CSplitter(QWidget* parent = nullptr);

    // The heights at creation: (clientHeight - 30) split 40 %, 40 %, 20 %.
    void SetInitialHeights(int clientHeight);
    // The heights after every resize of the window: (cy - 54) split
    // 38 %, 38 %, 24 %, none below 0.
    void ResizePanes(int cy);

    // Puts the view that create makes into the pane (row, column), unless the
    // pane already shows a TView (or a class derived from it): then false and
    // the pane is left alone. The new view gets the focus when the old one had
    // it or no pane had it, and then runs its OnInitialUpdate.
    template <class TView>
    bool ReplaceView(int row, int column, const std::function<TView*()>& create, QSize size)
    {
        if (column != 0 || row < 0 || row >= count() || dynamic_cast<TView*>(widget(row)))
            return false;
        TView* view = create();
        if (!view)
            return false;
        PutView(row, view, size);
        view->OnInitialUpdate();
        return true;
    }

    // The pane whose view is w or holds it; -1 for none.
    int PaneOf(const QWidget* w) const;

private:
    void PutView(int row, QWidget* view, QSize size);
};
