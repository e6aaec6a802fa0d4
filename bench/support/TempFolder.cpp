/*
 * Creates a uniquely named directory, writes files inside it and deletes the whole tree when the
 * object dies.
 */
#include "support/TempFolder.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace bench {

TempFolder::TempFolder() {
    char pattern[] = "/tmp/tarvolin-bench-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern must be a writable array.
    if (::mkdtemp(pattern) == nullptr) {
        throw std::runtime_error("cannot make a folder under /tmp");
    }
    root_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

std::string TempFolder::Write(const std::string& name, const std::string& bytes) const {
    const std::string path = Path(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

}  // namespace bench
