#pragma once

#include <QFont>

// The faces the window draws with, and the engine that draws them.
namespace SystemFonts {

// Before the application object: the text engine Qt is to draw with, where the
// system's own would draw the window's bitmap face at another size.
void chooseEngine();

// Makes the window's faces known to Qt before its first use of a face.
void prepare();

// The face of the desktop's title bars, in which message boxes measure their caption.
QFont titleBarFont();

} // namespace SystemFonts
