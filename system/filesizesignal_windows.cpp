#include "filesizesignal.h"

// Windows has no file size signal: a write past a limit fails as on a full disk.
void ignoreFileSizeSignal() {}
