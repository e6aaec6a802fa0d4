/*
 * Searches argv anew on each call; the number and list readers build on the text lookup and take
 * empty text for a missing option.
 */
#include "support/Options.h"

#include <cstdlib>
#include <cstring>

namespace bench {

std::string TextOption(int argc, char** argv, const char* name, const std::string& fallback) {
    const std::string prefix = std::string("--") + name + "=";
    for (int i = 1; i < argc; ++i) {
        // The prefix ends in "=", so "size" does not match "--sizes=3". The first match wins.
        if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) == 0) {
            return argv[i] + prefix.size();
        }
    }
    return fallback;
}

int Option(int argc, char** argv, const char* name, int fallback) {
    const std::string text = TextOption(argc, argv, name, "");
    return text.empty() ? fallback : std::atoi(text.c_str());
}

bool Runs(int argc, char** argv, const std::string& client) {
    const std::string clients = TextOption(argc, argv, "clients", "");
    if (clients.empty()) {
        return true;
    }
    // The added commas force whole names to match: "curl" is not found in ",curl2,plain,".
    return ("," + clients + ",").find("," + client + ",") != std::string::npos;
}

}  // namespace bench
