#include "panes/CPersistentFrame.h"

#include "platform/CProfile.h"

#include <QGuiApplication>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QStatusBar>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace {

// The normal rectangle of a first start: left 4, top 5, right 544, bottom 475.
const QRect kDefaultRect(4, 5, 540, 470);

// Window coordinates are 16-bit, as in the windowing protocol; a number
// beyond that range is read as its end, so no difference overflows.
constexpr int kMinCoordinate = std::numeric_limits<std::int16_t>::min();
constexpr int kMaxCoordinate = std::numeric_limits<std::int16_t>::max();

// The decimal integer at pos: leading blanks, an optional sign, digits up to
// the first other character; 0 when there is none.
int ReadIntAt(const std::string& text, std::size_t pos)
{
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        negative = text[pos++] == '-';
    int number = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos)
        number = std::min(number * 10 + (text[pos] - '0'), kMaxCoordinate + 1);
    return std::clamp(negative ? -number : number, kMinCoordinate, kMaxCoordinate);
}

// The area that all screens together cover.
QRect ScreensArea()
{
    QRect area;
    for (const QScreen* screen : QGuiApplication::screens())
        area |= screen->geometry();
    return area;
}

// The areas of the screens that windows may take (without panels and docks).
QList<QRect> AvailableScreenAreas()
{
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas << screen->availableGeometry();
    return areas;
}

// How far apart two rectangles are along one axis: 0 when they overlap.
int Gap(int start, int length, int otherStart, int otherLength)
{
    return std::max({0, otherStart - (start + length), start - (otherStart + otherLength)});
}

// Where a length starting at start goes within the span: inside it when it
// fits, else from the span's start.
int PlaceWithin(int start, int length, int spanStart, int spanLength)
{
    return std::max(spanStart, std::min(start, spanStart + spanLength - length));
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
    const int left = ReadIntAt(text, 0);
    const int top = ReadIntAt(text, 5);
    const int right = ReadIntAt(text, 10);
    const int bottom = ReadIntAt(text, 15);
    return QRect(left, top, right - left, bottom - top);
}

QRect CPersistentFrame::FitToScreens(const QRect& rect, const QRect& screens)
{
    return QRect(rect.topLeft(), QSize(std::clamp(rect.width(), 0, std::max(screens.width(), 0)),
                                       std::clamp(rect.height(), 0, std::max(screens.height(), 0))));
}

QRect CPersistentFrame::MoveOntoScreens(const QRect& rect, const QList<QRect>& screens)
{
    const QRect* nearest = nullptr;
    qint64 nearestDistance = 0;
    for (const QRect& screen : screens) {
        if (rect.intersects(screen))
            return rect;
        const qint64 dx = Gap(rect.x(), rect.width(), screen.x(), screen.width());
        const qint64 dy = Gap(rect.y(), rect.height(), screen.y(), screen.height());
        const qint64 distance = dx * dx + dy * dy;
        if (!nearest || distance < nearestDistance) {
            nearest = &screen;
            nearestDistance = distance;
        }
    }
    if (!nearest)
        return rect;
    return QRect(PlaceWithin(rect.x(), rect.width(), nearest->x(), nearest->width()),
                 PlaceWithin(rect.y(), rect.height(), nearest->y(), nearest->height()), rect.width(),
                 rect.height());
}

std::string CPersistentFrame::FormatRect(const QRect& rect)
{
    char text[64];
    std::snprintf(text, sizeof text, "%04d %04d %04d %04d", rect.left(), rect.top(),
                  rect.left() + rect.width(), rect.top() + rect.height());
    return text;
}

void CPersistentFrame::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    NoteNormalRect();
}

void CPersistentFrame::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    NoteNormalRect();
}

void CPersistentFrame::NoteNormalRect()
{
    if (windowState() == Qt::WindowNoState)
        m_normalRect = geometry();
}

QWidget* CPersistentFrame::GetStatusBar() const
{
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
    const QRect normal = MoveOntoScreens(
        FitToScreens(rectText.empty() ? kDefaultRect : ParseRect(rectText), ScreensArea()), AvailableScreenAreas());
    const bool bIcon = profile.GetProfileInt(m_profileHeading, m_strIconKey, 0) != 0;
    const bool bMax = profile.GetProfileInt(m_profileHeading, m_strMaxKey, 0) != 0;

    Qt::WindowStates state = Qt::WindowNoState;
    if (bIcon)
        state = bMax ? (Qt::WindowMinimized | Qt::WindowMaximized) : Qt::WindowMinimized;
    else if (bMax)
        state = Qt::WindowMaximized;

    ShowBarAsSaved(GetDialogBar(), profile.GetProfileInt(m_profileHeading, m_strToolKey, 1));
    ShowBarAsSaved(GetStatusBar(), profile.GetProfileInt(m_profileHeading, m_strStatusKey, 1));

    setWindowState(Qt::WindowNoState);
    setGeometry(normal);
    // A hidden window gets its move and resize events only when shown, in
    // the restored state, which may be minimized.
    m_normalRect = normal;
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
    if (bMax && normalGeometry().isValid())
        normal = normalGeometry();
    else if (bIcon && m_normalRect.isValid())
        normal = m_normalRect;

    CProfile profile;
    profile.WriteProfileString(m_profileHeading, m_strRectKey, FormatRect(normal));
    profile.WriteProfileInt(m_profileHeading, m_strIconKey, bIcon ? 1 : 0);
    profile.WriteProfileInt(m_profileHeading, m_strMaxKey, bMax ? 1 : 0);
    if (QWidget* bar = GetDialogBar())
        profile.WriteProfileInt(m_profileHeading, m_strToolKey, bar->isVisibleTo(this) ? 1 : 0);
    if (QWidget* bar = GetStatusBar())
        profile.WriteProfileInt(m_profileHeading, m_strStatusKey, bar->isVisibleTo(this) ? 1 : 0);
}
