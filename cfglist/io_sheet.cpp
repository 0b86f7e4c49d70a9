/*
 * Turns the lines of a configuration file into the rows of the logic I/O sheet, without any
 * window. An empty sheet with all titles is made first; then a decoder takes the lines in file
 * order and writes each word's bits into the row that its key, channel digit and letter select.
 * Order matters: the identity line supplies the module codes that later lines are checked against,
 * and a pattern's care word is laid over the match word already shown. At the end, input and
 * output rows that got no word are hidden, while pattern rows stay.
 */
#include "cfglist/io_sheet.h"

#include "library/hexstr.h"
#include "link/words.h"

namespace cfglist {

namespace {

namespace io = zlink::io_word;
namespace mc = zlink::module_code;

// Three codes of 4 characters with one character between them: 3 * 4 + 2 = 14, starting at offsets
// 0, 5 and 10.
constexpr size_t kCodesLength = 14;
constexpr size_t kCodeStride = 5;
constexpr size_t kCodeLength = 4;
constexpr size_t kShortestLine = 6;
constexpr int kCalcInputRows = 8;    // A to H
constexpr int kPlainInputRows = 10;  // A to J; K only on a counter module

const std::array<const char*, kInputRowsPerChannel> kInputTitles = {
    "Tare",         "Clear Tare",  "Hold",       "Clear Hold", "Reset Max/Mins", "Clear Latched Limits",
    "Check Limits", "Do Max/Mins", "Apply +CAL", "Apply -CAL", "Reset Counter"};
const std::array<const char*, kOutputRowsPerChannel> kOutputTitles = {
    "High Limit",    "NOT High Limit", "In Limit",   "NOT In Limit", "Low Limit",
    "NOT Low Limit", "At Max",         "NOT At Max", "At Min",       "NOT At Min"};

// Cells of a row that shows inputs, outputs and matrix, or outputs and matrix.
constexpr std::array<int32_t, 3> kThreeGroups = {io::kInputs, io::kOutputs, io::kMatrix};
constexpr std::array<int32_t, 2> kTwoGroups = {io::kOutputs, io::kMatrix};

std::string part(const std::string& s, size_t from) { return from < s.size() ? s.substr(from) : std::string(); }

IoRow row(const std::string& title, size_t cells) { return {title + " ", std::vector<std::string>(cells), true}; }

// Index 0 reads "Pattern 1 OUT " and index 1 "NOT Pattern 1 OUT "; with `states`, "State" replaces
// "Pattern".
std::string output_title(bool states, int k, bool matched) {
  return std::string(matched ? "" : "NOT ") + (states ? "State " : "Pattern ") + std::to_string(k + 1) + " OUT ";
}

void recaption_outputs(IoSheet& sheet, bool states) {
  for (size_t i = 0; i < sheet.pattern_outputs.size(); ++i)
    sheet.pattern_outputs[i].title = output_title(states, static_cast<int>(i / 2), i % 2 == 0);
}

template <size_t N>
void show_bits(IoRow& r, int32_t value, const std::array<int32_t, N>& groups) {
  for (size_t c = 0; c < N; ++c) r.cells[c] = bit_text(value, groups[c]);
}

class IoDecoder {
 public:
  IoDecoder(IoSheet& sheet, int pattern_count) : sheet_(sheet), patterns_(pattern_count) {}

  void line(const std::string& text) {
    if (text.rfind("# ID:", 0) == 0 && text.size() >= kCodesLength) {
      // The codes are counted from the end of the line, so the text before them may vary in
      // length.
      const size_t at = text.size() - kCodesLength;
      for (size_t c = 0; c < 3; ++c) sheet_.modules[c] = text.substr(at + c * kCodeStride, kCodeLength);
    }
    if (text.size() < kShortestLine) return;
    const int ch = static_cast<unsigned char>(text[2]) - '0';
    const int r = static_cast<unsigned char>(text[3]) - 'A';
    // Words for channel 1 or 2 are dropped when its module code is kNone; channel 3 is not tested.
    // This works only once the identity line has been read.
    if ((ch == 1 || ch == 2) && sheet_.modules[static_cast<size_t>(ch - 1)] == mc::kNone) return;
    const std::string key = text.substr(0, 2);
    // The word starts at index 5, after key, digit, letter and one more character. "IA2C" gives
    // channel 2 and r = 2, hence row (2 - 1) * 11 + 2 = 13.
    if (key == "IA") input_action(ch, r, text);
    if (key == "OE") output_event(ch, r, text);
    if (key == "SP") pattern_word(static_cast<unsigned char>(text[2]) - 'A', text);
    if (key == "SS")
      recaption_outputs(sheet_, (library::hex_to_long(part(text, 3)) & zlink::system_options_word::kStateMachine) != 0);
  }

 private:
  void input_action(int ch, int r, const std::string& text) {
    if (ch < 1 || ch > 3 || r < 0 || r >= kInputRowsPerChannel) return;
    const std::string& module = sheet_.modules[static_cast<size_t>(ch - 1)];
    if (module == mc::kCalc && r >= kCalcInputRows) return;
    // Row K is accepted only for kWepi, so before the identity line, with the code still empty, it
    // is dropped.
    if (module != mc::kWepi && r >= kPlainInputRows) return;
    show_bits(sheet_.input_actions[static_cast<size_t>((ch - 1) * kInputRowsPerChannel + r)],
              library::hex_to_long(part(text, 5)), kThreeGroups);
  }

  void output_event(int ch, int r, const std::string& text) {
    if (ch < 1 || ch > 3 || r < 0 || r >= kOutputRowsPerChannel) return;
    show_bits(sheet_.output_events[static_cast<size_t>((ch - 1) * kOutputRowsPerChannel + r)],
              library::hex_to_long(part(text, 5)), kTwoGroups);
  }

  void pattern_word(int n, const std::string& text) {
    namespace pw = zlink::pattern_word;
    // This bound keeps k inside both pattern vectors, provided the sheet was made for the same
    // pattern count.
    if (n < 0 || n >= patterns_ * pw::kWordsPerPattern) return;
    // Successive letters run through all words of one pattern before the next: the quotient picks
    // the pattern, the remainder the word.
    const size_t k = static_cast<size_t>(n / pw::kWordsPerPattern);
    const int32_t value = library::hex_to_long(part(text, 4));
    switch (n % pw::kWordsPerPattern) {
      case pw::kMatch:
        show_bits(sheet_.patterns[k], value, kThreeGroups);
        break;
      // Reads the cells the match word wrote, so that word must come first; over empty cells each
      // cared-for bit shows "1".
      case pw::kCare:
        for (size_t c = 0; c < kThreeGroups.size(); ++c)
          sheet_.patterns[k].cells[c] = care_text(value, kThreeGroups[c], sheet_.patterns[k].cells[c]);
        break;
      case pw::kOutputsMatched:
        show_bits(sheet_.pattern_outputs[2 * k], value, kTwoGroups);
        break;
      default:
        show_bits(sheet_.pattern_outputs[2 * k + 1], value, kTwoGroups);
        break;
    }
  }

  IoSheet& sheet_;
  int patterns_;
};

// A word of zero still writes dashes, so its row stays visible; only rows without any text are
// hidden.
void hide_empty_rows(std::vector<IoRow>& rows) {
  for (IoRow& r : rows) {
    r.visible = false;
    for (const std::string& c : r.cells)
      if (!c.empty()) r.visible = true;
  }
}

}  // namespace

std::string bit_text(int32_t value, int32_t mask) {
  std::string out;
  // Isolates the lowest set bit of the mask. Mask 0x30 with value 0x10 starts at 0x10 and gives
  // "1-". A zero mask gives "", and unsigned arithmetic lets the bit shift out at the top and end
  // the loop.
  uint32_t bit = static_cast<uint32_t>(mask) & (~static_cast<uint32_t>(mask) + 1);
  for (; bit != 0 && (static_cast<uint32_t>(mask) & bit); bit <<= 1)
    out += (static_cast<uint32_t>(value) & bit) ? '1' : '-';
  return out;
}

// With mask 0x30 and "1-" shown, care 0x30 gives "10" and care 0x10 gives "1-".
std::string care_text(int32_t care, int32_t mask, const std::string& shown) {
  std::string out;
  uint32_t bit = static_cast<uint32_t>(mask) & (~static_cast<uint32_t>(mask) + 1);
  for (size_t p = 0; bit != 0 && (static_cast<uint32_t>(mask) & bit); bit <<= 1, ++p) {
    if (!(static_cast<uint32_t>(care) & bit))
      out += '-';
    else
      out += p < shown.size() && shown[p] == '-' ? '0' : '1';
  }
  return out;
}

IoSheet empty_io_sheet(int pattern_count) {
  IoSheet s;
  // A negative count is treated as none, here and in decode_io_lines, so sheet and decoder agree.
  const int n = pattern_count > 0 ? pattern_count : 0;
  for (int ch = 0; ch < 3; ++ch) {
    for (const char* t : kInputTitles) s.input_actions.push_back(row(t, kThreeGroups.size()));
    for (const char* t : kOutputTitles) s.output_events.push_back(row(t, kTwoGroups.size()));
  }
  for (int k = 0; k < n; ++k) {
    s.patterns.push_back(row("Pattern " + std::to_string(k + 1), kThreeGroups.size()));
    for (int j = 0; j < 2; ++j) s.pattern_outputs.push_back({"", std::vector<std::string>(kTwoGroups.size()), true});
  }
  // Fills the output titles left empty above; an SS line may rename them later.
  recaption_outputs(s, false);
  return s;
}

IoSheet decode_io_lines(const std::vector<std::string>& lines, int pattern_count) {
  IoSheet s = empty_io_sheet(pattern_count);
  IoDecoder decoder(s, pattern_count > 0 ? pattern_count : 0);
  for (const std::string& l : lines) decoder.line(l);
  hide_empty_rows(s.input_actions);
  hide_empty_rows(s.output_events);
  return s;
}

}  // namespace cfglist
