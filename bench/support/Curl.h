#pragma once
// Runs the curl command line tool, when it is installed, as a peer to compare with.
#include <string>
#include <vector>

namespace bench {

struct CurlRun {
    bool ran = false;  // false: curl is not installed or could not start
    int exitCode = -1;
    double seconds = 0;  // from start to exit
    long maxRssKiB = 0;  // the curl process's peak memory
};

// The path of curl on PATH, or "" when there is none.
std::string FindCurl();
// Runs curl with the arguments (without argv[0]) and waits for it to end. Bound its run
// with --max-time among the arguments.
CurlRun RunCurl(const std::string& curl, const std::vector<std::string>& args);

}  // namespace bench
