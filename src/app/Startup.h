#pragma once
// The program's run once its command line has been answered: the application object, the
// main window and the About box, the message loop, and the end. Returns the exit code.
int RunTarvolin(int argc, char** argv);
