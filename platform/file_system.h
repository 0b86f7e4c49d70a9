#pragma once
// The few file-system calls the library needs beyond the standard library:
// folder tests, one-level folder creation, deleting exactly one file, the
// temporary file that replaces a whole file when it is closed, and the opens
// of the programs' own files, which never follow a link.

#include <cstdio>
#include <functional>
#include <string>

namespace platform {

// True when a folder stands at `path` (a link to a folder counts).
bool is_folder(const std::string& path);

// Creates the one folder `path` (its parent must exist) with `mode` (less
// the umask); true when a folder stands there afterwards, also when it was
// there already.
bool make_folder(const std::string& path, unsigned mode = 0777);

// True when `path` is a folder itself (not a link to one) that this user
// owns and that no one else may write: no write permission for others, and
// none for a group other than the user's own.
bool is_private_folder(const std::string& path);

// Deletes exactly the file named `path`: never a pattern, never a folder.
// 0 on success, else the errno-style reason.
int remove_file(const std::string& path);

// A new temporary file beside `path`, open for writing, named in `temp_path`,
// for the caller to rename over `path` when the text is complete. It gets
// the permissions of the file at `path` (or those a new file gets there), so
// a replacement never changes who may read the file; a file at `path` that
// cannot be written is not replaced either. A link at `path` counts as no
// file: the rename puts the new file in the link's place. The temporary file
// is created exclusively under a name no one can guess. nullptr with errno
// set on failure.
std::FILE* open_replacement(const std::string& path, std::string& temp_path);

// Creates the empty file `path` for this user alone (mode 0600), only when
// nothing stands there: an existing file or a planted link is never opened.
// 0 on success, else the errno-style reason (EEXIST when the name is taken).
int create_exclusive(const std::string& path);

// Opens one of the programs' own files with the flags of std::fopen ("rb",
// "wb", "ab"; "wbx" creates it only when nothing stands there, EEXIST
// otherwise), never through a link and only as a plain file or a device, so
// that neither a planted link nor a named pipe at `path` is opened. A link
// where a file is written ("wb", "ab") is removed and a new file made in its
// place; its target is never touched. Reading through a link fails with
// ELOOP, a name that is neither a plain file nor a device with EINVAL. nullptr with errno set on failure. A
// test's opener (set_open_stream_hook) stands in for the reads too.
std::FILE* open_own_stream(const std::string& path, const char* flags);

// True when the open file has lost its name: it has no link left (its folder
// was removed, or it was deleted), or `path` no longer names it.
bool lost_its_name(std::FILE* stream, const std::string& path);

// Opens a file as std::fopen does. Tests put an opener of their own in its
// place to give a stream whose reading fails part-way, as one on a removed
// medium or a lost network share does.
std::FILE* open_stream(const std::string& path, const char* flags);
using OpenStreamHook = std::function<std::FILE*(const std::string& path, const char* flags)>;
void set_open_stream_hook(OpenStreamHook hook);

}  // namespace platform
