/*
 * Records the program's folder in the shared settings and searches release folders for a version
 * above the running one. check_new_version reads the folder list, maps share prefixes and tries
 * the folders in order; the first with a usable release file decides the answer, and the rest are
 * not looked at. Both versions are folded into one double from major and minor, so the revision
 * plays no part.
 */
#include "library/registration.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "library/folders.h"
#include "library/number_text.h"
#include "library/program_info.h"
#include "library/settings.h"
#include "library/text_values.h"
#include "platform/process.h"

namespace library {

namespace {

const char* const kSharedApp = "QEL-Shared";
const char* const kDirectories = "Directories";
const char* const kReleaseKey = "Newer-Version-Directory";

// Site settings: where released versions are kept, and the network-share
// prefixes that stand for a mounted root on this site (none by default).
const char* const kDefaultReleaseFolder = "/srv/qel/releases";
const std::vector<std::pair<std::string, std::string>> kSharePrefixes = {};

constexpr size_t kMaxReleaseFolders = 10;

std::string program_name() {
  std::string name = executable_name();
  const size_t dot = name.rfind('.');
  // Cuts at the last dot, so "tool.exe" gives "tool"; a name whose last dot comes first, such as
  // ".tool", stays whole.
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// The first file of the folder whose name begins with "version" (by name).
std::optional<std::string> release_file(const std::string& folder) {
  // With an error code, a folder that is absent or unreadable ends the loop instead of throwing.
  std::error_code ec;
  std::vector<std::string> names;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code fec;
    const std::string name = it->path().filename().string();
    if (name.rfind("version", 0) == 0 && it->is_regular_file(fec)) names.push_back(name);
  }
  if (names.empty()) return std::nullopt;
  // Directory order is unspecified, so the smallest name is picked. The comparison goes by
  // characters: "version4.10" comes before "version4.9".
  return *std::min_element(names.begin(), names.end());
}

// The release number's first two parts; more parts ("4.190.1") are left out.
std::optional<double> release_value(const std::string& release) {
  // Dots + 1 slots would hold the pieces; the two extra give parts[1] a place even when the
  // release has no dot.
  std::vector<std::string> parts(static_cast<size_t>(std::count(release.begin(), release.end(), '.')) + 3);
  split_text(release, ".", parts);
  std::optional<double> major = parse_number(parts[0]);
  std::optional<double> minor = parse_number(parts[1]);
  if (!major || !minor) return std::nullopt;
  // Minor numbers count in millionths, so 4.9 (4.000009) ranks below 4.190 (4.00019). The order
  // holds while minor stays below 1000000.
  return *major + *minor * 0.000001;
}

std::string outdated_question(const std::string& title, const std::string& release, const std::string& folder) {
  return "This version of " + title + " (version " + version_text() + ") is outdated. \r\n" + "Version " + release +
         ".0 is in the directory\r\n" + "   " + folder + "\r\n" + "Continue Anyway?";
}

}  // namespace

void register_app_path() {
  const std::string name = program_name();
  save_setting(kSharedApp, kDirectories, name + " Application Path", platform::program_folder());
  delete_setting(kSharedApp, kDirectories, name);
}

std::string check_new_version(const std::string& title, const std::string& product_folder) {
  // Matches anywhere in the joined arguments, also inside a longer one.
  if (command_line().find("-nonewversioncheck") != std::string::npos) return {};
  if (const char* off = std::getenv("QEL_NO_NEW_VERSION_CHECK"); off && *off) return {};

  // Paths keep their case: this file system tells "Releases" from "releases".
  std::string list = get_setting_or_store_default(kSharedApp, kDirectories, kReleaseKey, kDefaultReleaseFolder, false);
  for (const auto& [share, root] : kSharePrefixes) list = replace_text(list, share, root);
  std::vector<std::string> folders(kMaxReleaseFolders + 1);
  const int count = split_text(list, "?", folders);

  const VersionRecord& own = suite_version();
  // The same formula as release_value, so equal versions give equal doubles.
  const double running = own.major + own.minor * 0.000001;
  for (int k = 0; k < count; ++k) {
    const std::string folder = without_trailing_separators(folders[static_cast<size_t>(k)]);
    const std::string latest = folder + "/" + product_folder + "/latest";
    std::optional<std::string> file = release_file(latest);
    // "version" takes 7 characters, so at least two must follow; "version4" is passed over.
    if (!file || file->size() < 9) continue;
    const std::string release = file->substr(7);
    std::optional<double> value = release_value(release);
    // An unreadable release ends the search here, before the setting is touched.
    if (!value) return "Unable to parse " + release;
    // Replaces the stored list with this one folder, even when its release is not newer.
    save_setting(kSharedApp, kDirectories, kReleaseKey, folder);
    // Strictly greater: with 4.200 running, a release 4.200.1 asks nothing and 4.201 does.
    return *value > running ? outdated_question(title, release, latest) : std::string();
  }
  return {};
}

}  // namespace library
