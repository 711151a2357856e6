#pragma once

#include <QMargins>

#include <optional>

class QWidget;

// The frame that the desktop's window manager will draw around a window, asked for
// before the window first shows, so that the window can be placed with its frame.
class TFrameExtents {
public:
    // The frame's width on each side, in the window's own pixels; none where the
    // platform has no such request or no window manager answers it in time.
    static std::optional<QMargins> request(QWidget &window);
};
