/*
 * The empty body lets callers mark the run without a platform check.
 */
#include "runningmark.h"

void markRunning() {}
