// talve's start-up up to its first complete paint: the program as main() starts it,
// ended as soon as the window is on the screen.
#include "quitonfirstpaint.h"
#include "tprogram.h"

int main(int argc, char *argv[])
{
    TProgram program(argc, argv);
    QuitOnFirstPaint quit;
    program.mainWindow().installEventFilter(&quit);
    return program.run();
}
