#include "tframeextents.h"

#include <QWidget>
#include <QWindow>

// Windows draws the frame that the window's style asks for, at the screen's scale, and
// Qt works its size out from both as soon as the native window exists: made now, hidden.
std::optional<QMargins> TFrameExtents::request(QWidget &window)
{
    window.winId();
    return window.windowHandle()->frameMargins();
}

// Known before the window shows.
void TFrameExtents::watch(QWidget &, const QMargins &, std::function<void(const QMargins &)>) {}
