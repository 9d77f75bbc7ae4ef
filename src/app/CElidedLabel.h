#pragma once

#include <QLabel>

// A one-line label of plain text that gives way to its neighbours: given
// less room than its text needs, it shows the text's start and "…". Its
// size hint is the whole text's, so it takes no less when there is room.
class CElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit CElidedLabel(QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    // What the label's width shows of its text.
    QString ShownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
