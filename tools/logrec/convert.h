#pragma once
// The data recorder's conversion: its raw file of hexadecimal records into a
// text file in engineering units.
//
// A record is one line of the instrument's continuous output: comma-
// separated hex fields, each present only when the mode asks for it: the
// time stamp (32-bit signed, counts of 1/2000 s), channel 1 and channel 2
// (16-bit signed raw values, times the channel's scale pair). A line ends
// at CR or CR LF; a lone LF stays in the line.
//
// A record that does not hold the layout's fields (cut off when the output
// was stopped, a field empty, not hex or wider than its field) is left out
// and counted: no value is made up for it.

#include <cstdint>
#include <optional>
#include <string>

namespace tools::logrec {

// Which fields a record holds, from the recorder's three check boxes.
struct Layout {
  bool time = false;
  bool chn1 = false;
  bool chn2 = false;
  int field_count() const { return time + chn1 + chn2; }
};

// The engineering units per raw count at or above 0 and below 0.
struct ScalePair {
  float positive = 0;
  float negative = 0;
};

// The reply of "SC<n>", "<positive>,<negative>"; nullopt when it is not
// two numbers.
std::optional<ScalePair> parse_scale_pair(const std::string& reply);

// The raw value (up to 4 hex digits, 16-bit signed) times its scale;
// nullopt when the text is empty, not hex or wider.
std::optional<float> scale_sample(const std::string& hex, float positive, float negative);

// The output line of one record: the stamp in seconds ("0.0000"), then the
// channels' values, "," between two values. nullopt when the record does
// not hold the layout's fields.
std::optional<std::string> output_line(const std::string& record, const Layout& layout, const ScalePair& chn1,
                                       const ScalePair& chn2);

// Cuts a byte stream into lines at CR or CR LF, the rule of the raw file.
// Bytes are fed in any chunks; each complete line goes to `take`.
class LineCutter {
 public:
  template <class Take>
  void feed(const std::string& bytes, Take take) {
    for (char c : bytes) {
      if (after_cr_) {
        after_cr_ = false;
        if (c == '\n') continue;
      }
      if (c == '\r') {
        take(line_);
        line_.clear();
        after_cr_ = true;
      } else {
        line_ += c;
      }
    }
  }
  // The last line when the file does not end with a line end.
  template <class Take>
  void finish(Take take) {
    if (!line_.empty()) take(line_);
    line_.clear();
  }

 private:
  std::string line_;
  bool after_cr_ = false;
};

struct Conversion {
  std::string text_path;   // "" when nothing was written
  long left_out = 0;       // records left out as incomplete
  std::string error;       // why there is no text file; "" on success
};

// The raw file's path with its last three characters replaced by "txt".
std::string text_path_of(const std::string& raw_path);

// One pass over the raw file; the text file (CR LF lines) is written under
// a temporary name and takes the place of an earlier one only when
// complete. The raw file is never changed. `sc1` and `sc2` are the replies
// of "SC1" and "SC2".
Conversion convert_data_file(const std::string& raw_path, const Layout& layout, const std::string& sc1,
                             const std::string& sc2);

// The final message: "Your data is in the file " & path, and
// " (N incomplete records left out)" when N > 0.
std::string conversion_message(const Conversion& c);

}  // namespace tools::logrec
