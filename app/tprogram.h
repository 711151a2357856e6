#pragma once

#include "tapplication.h"
#include "tform1.h"

// The running program: the application object and the main window, with the desktop
// id and the icon that tie the window to the installed launcher entry. main() and the
// start-up benchmark both start the program through it, so they start alike.
class TProgram {
public:
    TProgram(int &argc, char **argv);

    TForm1 &mainWindow() { return m_form; }

    // Shows the main window and runs the event loop until the program ends.
    int run();

private:
    TApplication m_app;
    TForm1 m_form;
};
