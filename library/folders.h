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
// sub-folder added (and created); "" when none is writeable.
std::string writeable_dir(const std::string& preferred, const std::string& sub_folder);

// The first of TMP, TEMP, TMPDIR and TEMPDIR that names an existing folder,
// else "/tmp" when it exists; "" when none does.
std::string temp_dir();

}  // namespace library
