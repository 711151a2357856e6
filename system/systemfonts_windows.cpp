#include "systemfonts.h"

// Windows has the window's faces, "MS Sans Serif" and Tahoma, among its own.
namespace SystemFonts {

void prepare() {}

} // namespace SystemFonts
