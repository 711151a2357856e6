#pragma once

#include <QMargins>

#include <functional>
#include <optional>

class QWidget;

// The frame that the desktop's window manager draws around a window: asked for before
// the window first shows, so that the window can be placed with its frame, and watched
// as the window first shows, for a manager that knows its frame only then.
class TFrameExtents {
public:
    // The frame's width on each side, in the window's own pixels; none where the
    // platform has no such request or no window manager answers it in time.
    static std::optional<QMargins> request(QWidget &window);

    // Calls `drawn` once, with the frame's widths, if the window manager sets a frame
    // other than `placedWith` around the window as it first shows. Where the frame is
    // known before the window shows, never.
    static void watch(QWidget &window, const QMargins &placedWith,
                      std::function<void(const QMargins &)> drawn);
};
