#pragma once
// Text files by file number, with the retry boxes of the guarded operations;
// the file dialog; starting a program and waiting for it; log files.
//
// Text is written with CR LF; lines are read up to CR LF, LF or CR. The raw
// operations leave a failure to their caller (through the optional FileError);
// open_file and print_line ask the user instead. Every open file registers a
// closer with platform::end_program, so a fatal path flushes and closes it.

#include <cstdint>
#include <string>
#include <vector>

namespace library {

// The three open modes; any other value is no mode.
using file_mode = int32_t;
constexpr file_mode file_mode_input = 0x061B957C;   // reading; the open dialog
constexpr file_mode file_mode_output = 0x167773D5;  // writing (created or emptied); the save dialog
constexpr file_mode file_mode_append = 0x48EF0B17;  // appending (created when missing); the save dialog

// Why a raw operation failed: an errno-style number and its description.
struct FileError {
  int number = 0;
  std::string description;
  bool name_lost = false;  // the file being written no longer has its name
};

// The file number of the opened file, or 0 with `error` set. With
// `replace_whole` (output mode only) the text goes to a temporary file in the
// same folder that close_file renames over `path`, so a failure never leaves
// half a file where a good one stood. Writing and appending never go through
// a link: a link at `path` is replaced by the new file, its target untouched
// (platform::open_own_stream).
int open_file_raw(const std::string& path, file_mode mode, FileError* error = nullptr, bool replace_whole = false);
// As open_file_raw after removing enclosing double quotes; on failure asks
// "Retry opening?": Yes retries, No ends the program, Cancel returns 0.
int open_file(const std::string& path, file_mode mode, bool replace_whole = false);
// As open_file for a file the program keeps for itself (its graph file):
// reading it back never follows a link either.
int open_own_file(const std::string& path, file_mode mode);
// Creates and opens for output the first free file `stem` "." n `extension`
// (n = 0, 1, ...) and sets `path` to it. Each name is created exclusively, so
// a name taken by a file or a link is passed over and nothing is opened
// through a link; any other failure (a name too long, a folder that cannot
// be written) ends the search in open_file's "Retry opening?" box. 0 when
// the user cancelled. The file's name is watched (watch_file_name).
int open_numbered_file(const std::string& stem, const std::string& extension, std::string& path);
// The path as open_file opens it: enclosing double quotes removed.
std::string unquoted_path(const std::string& path);

// The next line without its end ("" with `error` set past the end, or when
// the read failed, also part-way through the line).
std::string read_line(int file, FileError* error = nullptr);
// True when nothing is left to read: at the end of the file, after a read
// that failed, or when the number names no file open for reading.
bool end_of_file(int file);
// True when a read of the file failed (a removed medium, a lost network
// share): the lines read so far are then not the whole file.
bool read_failed(int file);

// Writes the text, then CR LF when `line_end`; flushed at once (unless
// buffer_lines). A data file
// (one from open_numbered_file, or given to watch_file_name) that has lost
// its name (its folder removed, or the file deleted or replaced; looked at
// once a second) fails from then on, with `name_lost` set: what is written to
// it would be in no file.
bool print_line_raw(int file, const std::string& text, bool line_end, FileError* error = nullptr);
// As print_line_raw; on failure asks Retry (write again) or Cancel (end the program).
void print_line(int file, const std::string& text, bool line_end);

// As print_line for a data file: false with `error` set when the file has
// lost its name (for the caller to stop saving); any other failure asks
// Retry or Cancel as print_line does.
bool print_data_line(int file, const std::string& text, bool line_end, FileError& error);

// Has print_line_raw and close_file look whether the file, open for writing,
// has lost its name.
void watch_file_name(int file);

// Lines printed to the file stay in its buffer until it fills, the file is
// flushed or it is closed, in place of a write at each line: for a file that
// only this program reads back, after closing it (the graph's store of
// samples, written at every poll cycle). A failed write shows at the line
// that filled the buffer, and a Retry may write part of the buffer twice.
// Call it before anything is printed.
void buffer_lines(int file);
// Writes out what the file's buffer holds; false when that fails.
bool flush_file(int file);

// False, with `error` set, when the close failed or a data file had lost
// its name by then.
bool close_file(int file, FileError* error = nullptr);
// Closes a file opened with `replace_whole` without replacing anything.
void discard_file(int file);
// Deletes exactly the named file (never a pattern, never a folder).
bool delete_file(const std::string& path, FileError* error = nullptr);

// The open dialog (input) or the save dialog (output, append); `filters` holds
// description and pattern pairs separated by NUL characters. Returns the
// chosen path, or "" when the user cancelled. A `mode` that is no file_mode
// ends the program.
std::string choose_file(file_mode mode, const std::string& filters, const std::string& initial_dir,
                        const std::string& default_name, std::string& error_text, const std::string& title);

// Starts the program with its own argument list (never through a shell) and
// waits for it to end. "Can't find" and "Unable to run" boxes give false.
// `window_style` is the show-window code of the caller (a started program
// opens its own windows as usual).
bool run_and_wait(const std::string& program, const std::vector<std::string>& args, int window_style);

// Appends one time-stamped entry; "" on success, else "Error logging data to "
// & path & CR LF.
std::string append_log(const std::string& path, const std::string& text);

// The library's trace point: builds the trace line and writes it nowhere.
void debug_trace(const std::string& text, bool no_stamp);

}  // namespace library
