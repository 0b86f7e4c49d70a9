#pragma once
// The technical information report: a plain-text sheet of the instrument's
// calibration data, one column per channel (module type, scaling, flag words
// and the module's calibration record), then the data of the two analog
// outputs. Lines and columns are fixed so that they line up in a
// fixed-pitch font.

#include <string>

namespace zlink {

// Queries the instrument and returns the report, each line ending with CR LF.
std::string technical_info_text();

}  // namespace zlink
