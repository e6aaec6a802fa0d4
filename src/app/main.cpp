// The command line is answered before anything of the toolkit is made, so that --help and
// --version work without a display; then the program runs.
#include <iostream>

#include "app/CommandLine.h"
#include "app/Startup.h"

int main(int argc, char** argv) {
    if (const auto exitCode = AnswerCommandLine(argc, argv, std::cout, std::cerr)) {
        return *exitCode;
    }
    return RunTarvolin(argc, argv);
}
