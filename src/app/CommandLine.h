// The command line: Tarvolin takes no arguments, but answers --help and --version, and
// refuses anything else, before any window (or the toolkit's display connection) is made,
// so that both work on a machine without a display.
#pragma once

#include <optional>
#include <ostream>

// The usage text that --help prints, and that follows the error for a wrong argument.
const char* UsageText();

// Answers the command line. With no argument it returns nothing: the program starts its
// window. Otherwise it prints the answer and returns the exit code: 0 after --help (usage
// to out) or --version ("Tarvolin <version>" to out); 1 when out cannot be written; 2 for
// anything else (a one-line error and the usage to err).
std::optional<int> AnswerCommandLine(int argc, const char* const* argv, std::ostream& out,
                                     std::ostream& err);
