/*
 * Runs the program by handing its arguments on to LuProgramMain.
 */
#include "gui/app/main/AppMain.h"

int main(int argc, char** argv)
{
    return LuProgramMain(argc, argv);
}
