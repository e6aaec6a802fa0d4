#pragma once
// The bytes of a result list as Save writes them to a file and Copy puts them on the
// clipboard: each line exactly as it stands, followed by CR LF, the last one too.
#include <string>
#include <vector>

std::string ResultFileBytes(const std::vector<std::string>& lines);
