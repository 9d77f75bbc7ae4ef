#pragma once

#include <QProxyStyle>

// The application's style with the menu bar's and tool bars' extension
// arrows drawn rather than read from the style's images: the menu bar asks
// for its arrow as it is made, and the first image read makes Qt look
// through every image format plug-in, before the window has first shown.
class CToolbarExtensionStyle : public QProxyStyle {
public:
    // Wraps the style the application would use (its -style option,
    // QT_STYLE_OVERRIDE or the platform's).
    explicit CToolbarExtensionStyle(QStyle* base);

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

private:
    static QIcon ExtensionIcon(bool bHorizontal);
};
