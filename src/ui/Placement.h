#pragma once

#include <QScreen>
#include <QWidget>

#include <algorithm>

// Puts a window in the middle of the window it belongs to, where the user is looking; in the
// middle of its screen when that window is not on screen. It stays on the screen whole, as
// far as it fits.
inline void centerOnOwner(QWidget& window, const QWidget* owner)
{
    const QWidget* over = owner ? owner->window() : nullptr;
    const bool overShown = over && over != &window && over->isVisible() && !over->isMinimized();
    const QScreen* screen = overShown ? over->screen() : window.screen();
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    const QPoint center = overShown ? over->frameGeometry().center() : room.center();
    const QSize size = window.frameGeometry().size();
    // Measured from the frame's corner, which move() places.
    const QPoint corner(std::clamp(center.x() - size.width() / 2, room.left(),
                                   std::max(room.left(), room.right() + 1 - size.width())),
                        std::clamp(center.y() - size.height() / 2, room.top(),
                                   std::max(room.top(), room.bottom() + 1 - size.height())));
    window.move(corner);
}

// Where an always-on-top tool window of `size` goes over the list windows' `area` (global):
// at its right, clear of the vertical scroll bar a list shows along that edge (`scrollBar`
// wide) and, for an `active` list window that is not maximised (its frame, global; empty for
// none), clear of that window's right edge and of its title bar with the close button
// (`titleBar` high). Never left of the area.
inline QPoint toolWindowPlace(const QRect& area, const QRect& active, QSize size, int scrollBar,
                              int titleBar)
{
    constexpr int gap = 8;
    const QRect room = active.isEmpty() ? area : active.intersected(area);
    const int top =
        room.isEmpty() ? area.top() + gap : room.top() + (active.isEmpty() ? 0 : titleBar) + gap;
    const int right = (room.isEmpty() ? area : room).right() - scrollBar - gap;
    return {std::max(area.left(), right + 1 - size.width()), top};
}
