/*
 * Turns the arguments into either an exit code or nullopt. AnswerCommandLine judges the first
 * argument, then the count, and leaves the writing to Print, which reports success, or to Refuse,
 * which supplies exit code 2.
 */
#include "app/CommandLine.h"

#include <string>
#include <string_view>

#ifndef TARVOLIN_VERSION
#error "TARVOLIN_VERSION must name the project version"
#endif

namespace {

constexpr const char* kUsage =
    "Usage: tarvolin [--help | --version]\n"
    "\n"
    "Checks a list of web addresses for a piece of text. Without an option it opens\n"
    "its window: open a URL list with File > Open..., type the text to look for and\n"
    "press the find button. Help > Help Contents explains the rest.\n"
    "\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n";

// Writes text to out and says whether it reached its destination (a full disk, a closed
// pipe): a --version that printed nothing must not report success.
bool Print(std::ostream& out, std::string_view text) {
    out << text;
    // A buffered stream may hide a write error until it is flushed, so the state is tested
    // afterwards.
    out.flush();
    return static_cast<bool>(out);
}

int Refuse(std::ostream& err, const std::string& complaint) {
    err << "tarvolin: " << complaint << '\n' << kUsage;
    err.flush();
    return 2;
}

}  // namespace

const char* UsageText() {
    return kUsage;
}

std::optional<int> AnswerCommandLine(int argc, const char* const* argv, std::ostream& out,
                                     std::ostream& err) {
    // This also covers an argc of 0, where argv[1] must not be read.
    if (argc <= 1) {
        return std::nullopt;
    }
    const std::string first = argv[1];
    if (first != "--help" && first != "--version") {
        // A lone "-" or an empty string counts as an argument, while "-x" is an unknown option.
        const bool looksLikeOption = first.size() > 1 && first[0] == '-';
        return Refuse(err, looksLikeOption ? "unknown option '" + first + "'"
                                           : "unexpected argument '" + first + "'");
    }
    // Reached only with a valid first argument, so "--help x" complains about x.
    if (argc > 2) {
        return Refuse(err, "unexpected argument '" + std::string(argv[2]) + "' after " + first);
    }
    const bool written = first == "--help"
                             ? Print(out, kUsage)
                             : Print(out, std::string("Tarvolin ") + TARVOLIN_VERSION + "\n");
    if (!written) {
        err << "tarvolin: cannot write the answer to " << first << '\n';
        return 1;
    }
    return 0;
}
