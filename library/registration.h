#pragma once
// Start-up services kept under the shared settings application "QEL-Shared":
// recording where the running program lives, and looking for a newer release
// of it in a configured tree of released versions.

#include <string>

namespace library {

// Stores the program's folder as "QEL-Shared" \ "Directories" \ <name> &
// " Application Path" and deletes the older record named <name> alone.
void register_app_path();

// "" when no newer release lies in the release folders of the setting
// "Newer-Version-Directory" (folders separated by "?"), else the question to
// put to the user; "Unable to parse " & release when a release name is no
// version. The folder that held a release file becomes the stored setting.
// Skipped with "-nonewversioncheck" on the command line or a non-empty
// QEL_NO_NEW_VERSION_CHECK.
std::string check_new_version(const std::string& title, const std::string& product_folder);

}  // namespace library
