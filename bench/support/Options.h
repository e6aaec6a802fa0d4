#pragma once
// The benchmarks' command-line options: --name=value.
#include <string>

namespace bench {

std::string TextOption(int argc, char** argv, const char* name, const std::string& fallback);
int Option(int argc, char** argv, const char* name, int fallback);
// Whether a comma-separated --clients= list names the client; every client without one.
bool Runs(int argc, char** argv, const std::string& client);

}  // namespace bench
