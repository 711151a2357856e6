#pragma once

// The faces the window draws with, made known to Qt before its first use of a face.
namespace SystemFonts {

void prepare();

} // namespace SystemFonts
