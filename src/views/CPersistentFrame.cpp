/*
 * Restores a main window's placement and bar visibility from the profile and writes them back. The
 * first ActivateFrame call reads the saved values and applies them; later calls only bring the
 * window forward. OnDestroy stores the same keys under m_profileHeading, so both must agree on the
 * rectangle's text form, which FormatRect writes and ParseRect reads.
 */
#include "views/CPersistentFrame.h"

#include "platform/CProfile.h"

#include <QStatusBar>

#include <cstdio>
#include <cstdlib>

namespace {

// The normal rectangle of a first start: left 4, top 5, right 544, bottom 475.
const QRect kDefaultRect(4, 5, 540, 470);

int ReadIntAt(const std::string& text, std::size_t pos)
{
    // atoi stops at the space after a number; text too short to reach pos gives 0.
    return pos < text.size() ? std::atoi(text.c_str() + pos) : 0;
}

// 1 shows the bar, 0 hides it; any other value leaves it as it is.
void ShowBarAsSaved(QWidget* bar, int shown)
{
    if (!bar)
        return;
    if (shown == 1)
        bar->show();
    else if (shown == 0)
        bar->hide();
}

}  // namespace

CPersistentFrame::CPersistentFrame(QWidget* parent)
    : QMainWindow(parent)
{
}

QRect CPersistentFrame::ParseRect(const std::string& text)
{
    // Fields start at fixed columns, five apart: "0004 0005 0544 0475" gives left 4, top 5, width
    // 540 and height 470.
    const int left = ReadIntAt(text, 0);
    const int top = ReadIntAt(text, 5);
    const int right = ReadIntAt(text, 10);
    const int bottom = ReadIntAt(text, 15);
    return QRect(left, top, right - left, bottom - top);
}

std::string CPersistentFrame::FormatRect(const QRect& rect)
{
    char text[64];
    // Adds the width because QRect::right() is one less than left + width. A negative -8 becomes
    // "-008", still four columns.
    std::snprintf(text, sizeof text, "%04d %04d %04d %04d", rect.left(), rect.top(),
                  rect.left() + rect.width(), rect.top() + rect.height());
    return text;
}

QWidget* CPersistentFrame::GetStatusBar() const
{
    // QMainWindow::statusBar() would create a missing bar; this search returns null instead.
    return findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly);
}

void CPersistentFrame::ActivateFrame()
{
    if (!m_bFirstTime) {
        show();
        raise();
        activateWindow();
        return;
    }
    m_bFirstTime = false;

    CProfile profile;
    const std::string rectText = profile.GetProfileString(m_profileHeading, m_strRectKey, "");
    const QRect normal = rectText.empty() ? kDefaultRect : ParseRect(rectText);
    const bool bIcon = profile.GetProfileInt(m_profileHeading, m_strIconKey, 0) != 0;
    const bool bMax = profile.GetProfileInt(m_profileHeading, m_strMaxKey, 0) != 0;

    Qt::WindowStates state = Qt::WindowNoState;
    if (bIcon)
        state = bMax ? (Qt::WindowMinimized | Qt::WindowMaximized) : Qt::WindowMinimized;
    else if (bMax)
        state = Qt::WindowMaximized;

    ShowBarAsSaved(GetDialogBar(), profile.GetProfileInt(m_profileHeading, m_strToolKey, 1));
    ShowBarAsSaved(GetStatusBar(), profile.GetProfileInt(m_profileHeading, m_strStatusKey, 1));

    // The rectangle is set in the normal state, so that it is the one a minimized or maximized
    // window restores to.
    setWindowState(Qt::WindowNoState);
    setGeometry(normal);
    if (bIcon)
        setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowState(state);
    show();
    setAttribute(Qt::WA_ShowWithoutActivating, false);
}

void CPersistentFrame::OnDestroy()
{
    const Qt::WindowStates state = windowState();
    const bool bIcon = state.testFlag(Qt::WindowMinimized);
    const bool bMax = state.testFlag(Qt::WindowMaximized);
    QRect normal = geometry();
    // A minimized or maximized window's own geometry is not the one to restore later.
    if ((bIcon || bMax) && normalGeometry().isValid())
        normal = normalGeometry();

    CProfile profile;
    profile.WriteProfileString(m_profileHeading, m_strRectKey, FormatRect(normal));
    profile.WriteProfileInt(m_profileHeading, m_strIconKey, bIcon ? 1 : 0);
    profile.WriteProfileInt(m_profileHeading, m_strMaxKey, bMax ? 1 : 0);
    // isVisibleTo ignores whether the frame itself is shown, so a hidden frame doesn't save its
    // bars as hidden.
    if (QWidget* bar = GetDialogBar())
        profile.WriteProfileInt(m_profileHeading, m_strToolKey, bar->isVisibleTo(this) ? 1 : 0);
    if (QWidget* bar = GetStatusBar())
        profile.WriteProfileInt(m_profileHeading, m_strStatusKey, bar->isVisibleTo(this) ? 1 : 0);
}
