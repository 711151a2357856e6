#include "displayopening.h"

// Windows has one platform, Qt's own, whatever DISPLAY an X server or Wine sets; it
// opens wherever the program runs on a desktop.
namespace DisplayOpening {

int &begin(int &argc, char **) { return argc; }

void end() {}

} // namespace DisplayOpening
