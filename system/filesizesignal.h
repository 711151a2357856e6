#pragma once

// A write past the file size limit (ulimit -f) sends SIGXFSZ, which by default ends
// the process and loses the window. Ignored, the write fails with EFBIG instead and a
// save reports it as it reports a full disk. A process-wide setting, so the program
// makes it at start-up, not the library that saves.
void ignoreFileSizeSignal();
