#pragma once
// The few file-system calls the library needs beyond the standard library:
// folder tests, one-level folder creation, deleting exactly one file, and the
// temporary file that replaces a whole file when it is closed.

#include <cstdio>
#include <functional>
#include <string>

namespace platform {

// True when a folder stands at `path` (a link to a folder counts).
bool is_folder(const std::string& path);

// Creates the one folder `path` (its parent must exist); true when a folder
// stands there afterwards, also when it was there already.
bool make_folder(const std::string& path);

// Deletes exactly the file named `path`: never a pattern, never a folder.
// 0 on success, else the errno-style reason.
int remove_file(const std::string& path);

// A new temporary file beside `path`, open for writing, named in `temp_path`,
// for the caller to rename over `path` when the text is complete. It gets
// the permissions of the file at `path` (or those a new file gets there), so
// a replacement never changes who may read the file; a file at `path` that
// cannot be written is not replaced either. nullptr with errno set on failure.
std::FILE* open_replacement(const std::string& path, std::string& temp_path);

// Creates the empty file `path` for this user alone (mode 0600), only when
// nothing stands there: an existing file or a planted link is never opened.
// 0 on success, else the errno-style reason (EEXIST when the name is taken).
int create_exclusive(const std::string& path);

// Opens a file as std::fopen does. Tests put an opener of their own in its
// place to give a stream whose reading fails part-way, as one on a removed
// medium or a lost network share does.
std::FILE* open_stream(const std::string& path, const char* flags);
using OpenStreamHook = std::function<std::FILE*(const std::string& path, const char* flags)>;
void set_open_stream_hook(OpenStreamHook hook);

}  // namespace platform
