#pragma once

// Opening the display at start-up. Given no display it can open, Qt prints the
// messages of every platform plugin it tried, blames the installation and aborts; the
// program says instead which display it could not open, and ends with status 1.
namespace DisplayOpening {

// Before the application object: chooses the platform, and holds Qt's messages back
// until end(). Returns argc, to pass on to the application object.
int &begin(int &argc, char **argv);

// Once the application object stands: prints the messages held back, as Qt would have.
void end();

} // namespace DisplayOpening
