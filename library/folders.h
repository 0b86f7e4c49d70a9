#pragma once
// Folder and file-name parts of paths, a probe that proves a folder can be
// written, the fall-back folder for one that cannot, and the temporary folder.
//
// Paths use "/"; stored paths may also use "\", and both count as separators.
// Folder results never end with a separator.

#include <string>

namespace library {

// The text before the last separator that stands after the first character;
// "" when there is none.
std::string directory_part(const std::string& path);
// The text after the last separator; the whole path when it has none.
std::string file_name_part(const std::string& path);

// The path without its trailing "/" and "\" characters.
std::string without_trailing_separators(std::string path);

// True when the probe file ",,,.tmp" can be created, written, closed and
// deleted inside the folder.
bool is_writeable_dir(const std::string& folder);

// The preferred folder when it is writeable; else the first writeable of the
// documents folders, the temporary folders and the program folder, with the
// sub-folder added (created for this user alone, mode 0700); "" when none is
// writeable. A fall-back's sub-folder must be private (platform::
// is_private_folder: not a link, this user's, writeable by no one else) and
// writeable, else the next candidate is tried: a folder that another user
// made first in a shared temporary folder is never used. The preferred
// folder is the user's choice and is taken as it is.
std::string writeable_dir(const std::string& preferred, const std::string& sub_folder);

// The base name of automatically named data files (base "." n ".csv"): one
// that names a file inside the data folder and leaves room for the number
// and extension within the system's limit on a name. Any other (empty, "."
// or "..", holding a separator, or too long) becomes `default_name`.
std::string safe_base_name(const std::string& base, const std::string& default_name);

// The first of TMP, TEMP, TMPDIR and TEMPDIR that names an existing folder,
// else "/tmp" when it exists; "" when none does.
std::string temp_dir();

}  // namespace library
