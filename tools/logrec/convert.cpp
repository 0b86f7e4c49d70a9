/*
 * Turns a raw file of hex records into a text file of seconds and scaled channel values.
 * convert_data_file() first parses both scale replies, then streams the raw file through a
 * LineCutter, which hands each line to output_line(). The layout tells output_line() which field
 * is which, and a record it cannot read in full is counted instead of written. The text grows
 * under a temporary name and is renamed at the end, so a failure before that leaves an earlier
 * text file as it was.
 */
#include "tools/logrec/convert.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "library/number_format.h"
#include "library/number_text.h"
#include "platform/file_system.h"

namespace tools::logrec {

namespace {

constexpr double kStampsPerSecond = 2000;
constexpr size_t kStampDigits = 8;
constexpr size_t kSampleDigits = 4;
constexpr size_t kReadChunk = 65536;

// The value of 1 to `digits` hex digits; nullopt for anything else.
std::optional<uint32_t> hex_value(const std::string& text, size_t digits) {
  // The length limit also keeps the sum below in range: eight hex digits just fill 32 bits.
  if (text.empty() || text.size() > digits) return std::nullopt;
  uint32_t v = 0;
  for (char c : text) {
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (d < 0) return std::nullopt;
    v = v * 16 + static_cast<uint32_t>(d);
  }
  return v;
}

// Empty fields are kept, so "1A,,2" gives "1A", "" and "2" and later fields do not move into the
// wrong place. An empty line gives one empty field.
std::vector<std::string> split_fields(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1)
    fields.push_back(line.substr(start, comma - start));
  fields.push_back(line.substr(start));
  return fields;
}

std::string errno_text(int number) { return std::strerror(number); }

}  // namespace

std::optional<ScalePair> parse_scale_pair(const std::string& reply) {
  std::vector<std::string> parts = split_fields(reply);
  if (parts.size() != 2) return std::nullopt;
  auto positive = library::parse_number(parts[0]);
  auto negative = library::parse_number(parts[1]);
  if (!positive || !negative) return std::nullopt;
  return ScalePair{static_cast<float>(*positive), static_cast<float>(*negative)};
}

std::optional<float> scale_sample(const std::string& hex, float positive, float negative) {
  auto raw = hex_value(hex, kSampleDigits);
  if (!raw) return std::nullopt;
  // Two's complement over the full 16 bits: "FFFE" is -2 and takes the negative scale, "7FFF" is
  // 32767 and takes the positive one. A shorter field is not sign-extended, so "FF" is 255.
  auto v = static_cast<int16_t>(static_cast<uint16_t>(*raw));
  return static_cast<float>(v) * (v < 0 ? negative : positive);
}

std::optional<std::string> output_line(const std::string& record, const Layout& layout, const ScalePair& chn1,
                                       const ScalePair& chn2) {
  std::vector<std::string> fields = split_fields(record);
  // Only too few fields are refused; surplus fields at the end are ignored.
  if (static_cast<int>(fields.size()) < layout.field_count()) return std::nullopt;
  std::string out;
  size_t index = 0;
  if (layout.time) {
    auto stamp = hex_value(fields[index++], kStampDigits);
    if (!stamp) return std::nullopt;
    // The stamp is signed before the division: "00000FA0" is 4000 counts, 2 s, and "FFFFFFFF" is
    // -1 count, -0.0005 s.
    out = library::format_number(static_cast<int32_t>(*stamp) / kStampsPerSecond, "0.0000");
  }
  // `index` moves on only for a ticked channel, so with channel 2 alone the first field after any
  // stamp is channel 2.
  for (auto [ticked, scale] : {std::pair{layout.chn1, chn1}, std::pair{layout.chn2, chn2}}) {
    if (!ticked) continue;
    auto v = scale_sample(fields[index++], scale.positive, scale.negative);
    if (!v) return std::nullopt;
    if (!out.empty()) out += ",";
    out += library::single_text(*v);
  }
  return out;
}

std::string text_path_of(const std::string& raw_path) {
  // "logrec0007.dat" becomes "logrec0007.txt"; a path shorter than three characters becomes just
  // "txt".
  return raw_path.substr(0, raw_path.size() < 3 ? 0 : raw_path.size() - 3) + "txt";
}

Conversion convert_data_file(const std::string& raw_path, const Layout& layout, const std::string& sc1,
                             const std::string& sc2) {
  Conversion result;
  auto chn1 = parse_scale_pair(sc1);
  auto chn2 = parse_scale_pair(sc2);
  // Both replies must parse even if only one channel was recorded. This is tested before a file is
  // opened, and the message quotes the first bad reply.
  if (!chn1 || !chn2) {
    result.error = "The data was not converted: the scale reply \"" + (chn1 ? sc2 : sc1) +
                   "\" is not two numbers.\r\nThe raw data is in the file " + raw_path;
    return result;
  }
  std::FILE* raw = platform::open_own_stream(raw_path, "rb");
  if (!raw) {
    result.error = "Unable to read " + raw_path + ": " + errno_text(errno);
    return result;
  }
  const std::string text_path = text_path_of(raw_path);
  std::string temp_path;
  std::FILE* text = platform::open_replacement(text_path, temp_path);
  if (!text) {
    // The error text is built before fclose(), which may change errno.
    result.error = "Unable to write " + text_path + ": " + errno_text(errno);
    std::fclose(raw);
    return result;
  }
  bool written = true;
  auto take = [&](const std::string& line) {
    std::optional<std::string> out = output_line(line, layout, *chn1, *chn2);
    if (!out) {
      ++result.left_out;
      return;
    }
    *out += "\r\n";
    // After one failed write the && skips all later ones, so `written` stays false.
    written = written && std::fwrite(out->data(), 1, out->size(), text) == out->size();
  };
  // Keeps an unfinished line and a pending CR between chunks, so a record split at the chunk
  // border comes out whole.
  LineCutter cutter;
  std::vector<char> buffer(kReadChunk);
  for (size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), raw)) > 0;)
    cutter.feed(std::string(buffer.data(), got), take);
  cutter.finish(take);
  // fread() returns 0 at the end and on an error alike; only ferror() tells them apart, and it
  // needs the open stream.
  const bool read_ok = !std::ferror(raw);
  std::fclose(raw);
  // fclose() stands first so that it runs even after a failed write. It flushes the buffer, so a
  // full disk may show only here.
  written = std::fclose(text) == 0 && written;
  // The rename is tried only when reading and writing both succeeded; otherwise the temporary file
  // is removed.
  if (!read_ok || !written || std::rename(temp_path.c_str(), text_path.c_str()) != 0) {
    result.error = (read_ok ? "Unable to write " + text_path : "Unable to read " + raw_path) + ": " + errno_text(errno);
    std::remove(temp_path.c_str());
    result.left_out = 0;
    return result;
  }
  result.text_path = text_path;
  return result;
}

std::string conversion_message(const Conversion& c) {
  std::string text = "Your data is in the file " + c.text_path;
  if (c.left_out > 0) text += " (" + std::to_string(c.left_out) + " incomplete records left out)";
  return text;
}

}  // namespace tools::logrec
