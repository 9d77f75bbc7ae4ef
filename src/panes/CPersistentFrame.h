#pragma once

#include <QList>
#include <QMainWindow>
#include <QRect>

#include <string>

// A main window that keeps its placement in the settings file, section
// "Window size": the normal rectangle ("Rect", "%04d %04d %04d %04d" as
// left, top, right, bottom), whether it was minimized ("icon") or maximized
// ("max"), and whether its dialog bar ("tool") and status bar ("status")
// were shown. Saved when the window is closed for good, restored at its
// first activation.
class CPersistentFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CPersistentFrame(QWidget* parent = nullptr);

    // Shows the window; the first call restores the saved placement.
    void ActivateFrame();
    // Saves the placement; called when the window is closed for good.
    void OnDestroy();

    // The four numbers of a "Rect" text, read at positions 0, 5, 10 and 15,
    // each within the 16-bit range of a window coordinate.
    static QRect ParseRect(const std::string& text);
    // rect at its place, its width and height cut to 0 up to those of the
    // screens' area: a damaged setting gives no absurd window.
    static QRect FitToScreens(const QRect& rect, const QRect& screens);
    // rect as it stands when it meets one of the screens' available areas;
    // otherwise moved, its size kept, onto the nearest of them (the first
    // of equally near ones), as far as it fits there from the area's top
    // left corner. No screens leave it as it is.
    static QRect MoveOntoScreens(const QRect& rect, const QList<QRect>& screens);
    static std::string FormatRect(const QRect& rect);

protected:
    // The dialog bar, or null when the window has none.
    virtual QWidget* GetDialogBar() const { return nullptr; }

    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* GetStatusBar() const;
    // Remembers the geometry while the window is in the normal state.
    void NoteNormalRect();

    const std::string m_profileHeading = "Window size";
    const std::string m_strRectKey = "Rect";
    const std::string m_strIconKey = "icon";
    const std::string m_strMaxKey = "max";
    const std::string m_strToolKey = "tool";
    const std::string m_strStatusKey = "status";
    bool m_bFirstTime = true;
    // The last rectangle of the normal state: a window minimized from it
    // has no normal geometry apart from the one the window system gives
    // the minimized window, which may be anywhere.
    QRect m_normalRect;
};
