#include "tframeextents.h"

// Where Qt has no X11 platform, no window manager is asked before the window shows:
// the frame known so far stands for it.
std::optional<QMargins> TFrameExtents::request(QWidget &) { return std::nullopt; }

void TFrameExtents::watch(QWidget &, const QMargins &, std::function<void(const QMargins &)>) {}
