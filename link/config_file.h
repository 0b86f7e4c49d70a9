#pragma once
// Configuration files: the instrument's whole configuration as text, one
// parameter per line ("FS1", a tab, the reply), under comment lines that say
// which program wrote the file, when, and for which instrument. Download and
// upload go key by key; the main front end adds its own settings as "#REG"
// lines and reads them back.

#include <string>

namespace zlink {

// Queries every parameter and writes a new file in place of `path`. False
// when the file could not be opened (the user cancelled the retry box);
// a link failure or a stop midway shows in link_error: an earlier file at
// `path` then stays as it was, else the new file keeps what came.
bool save_configuration(const std::string& path);
// Queries one parameter and writes its line (the key, a tab, the reply) to
// an open file, unless the exchange failed or the reply was empty.
void save_parameter_line(int file, const std::string& key);
// The set command of a parameter line: the printable key before the first
// tab or blank, then the rest of the line unchanged.
std::string command_from_line(const std::string& line);
// Sends the file to the instrument; "" on success, else the error text. A
// file whose read fails, or a parameter line whose key holds a character
// outside "!" to "~" or whose value holds a control character or is longer
// than 64 characters, ends the upload with its error, and "RSA" is not
// sent; a refused "RSA" is an
// error too. A link failure or a stop ends it with "" and the failure in
// link_error.
std::string upload_configuration(const std::string& path);
// Appends the "#REG" lines of the main front end's settings; false when the
// file could not be opened.
bool export_registry_settings(const std::string& path);
// Stores the "#REG" lines of the file; "" on success, else "Error with:" & path.
std::string import_registry_settings(const std::string& path);

// The last 14 characters of an "# ID:" line: the three module types.
std::string module_types_of_id_line(const std::string& line);

}  // namespace zlink
