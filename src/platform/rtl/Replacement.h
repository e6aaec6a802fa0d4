#pragma once
// The steps by which an output file replaces a file that is already there: which file a
// name stands for, and the new file made beside it. POSIX calls; errors are errno values.
#include <sys/types.h>

#include <string>

namespace rtl {

// The file that `name` stands for once its symbolic links are followed, a relative link
// from the folder that holds it. A link to nothing stands for the file it names, so that
// creating it leaves the link in place. Stops after 40 links, as the system does; the
// name then left makes the open fail as the system's would.
std::string FollowLinks(const std::string& name);

// Creates a new, empty file with `mode` (less the umask) in the folder of `target`, under
// a name of its own that starts with `target`'s, and opens it for writing. Returns the
// descriptor and sets `made` to the new file's name; -1 with errno when the folder takes
// no new file.
int CreateBeside(const std::string& target, mode_t mode, std::string& made);

}  // namespace rtl
