#pragma once
// The instrument's configuration words and hex records: the one definition
// of every field (by its mask), of every record format and of the readings
// the instrument reports. Dialogs, the lister, the report, the poll cycle and
// the tools read and write through these and define none of their own.
//
// Words travel most significant digit first as fixed-width upper-case hex.
// Record formats use the letters of the hex record decoder: "f" float (8
// digits), "l" 32-bit (8), "s" 16-bit (4), "b" byte (2).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zlink {

// Module codes of the "TY" reply.
namespace module_code {
inline constexpr const char* kPexo = "PEXO";
inline constexpr const char* kPext = "PEXT";
inline constexpr const char* kRomb = "ROMB";
inline constexpr const char* kRomk = "ROMK";
inline constexpr const char* kRonk = "RONK";
inline constexpr const char* kRont = "RONT";
inline constexpr const char* kRuxe = "RUXE";
inline constexpr const char* kSopt = "SOPT";
inline constexpr const char* kFomy = "FOMY";
inline constexpr const char* kWepi = "WEPI";
inline constexpr const char* kCalc = "CALC";
inline constexpr const char* kNone = "NONE";
}  // namespace module_code

// PEXO, PEXT, ROMB, ROMK, RONK, RONT and SOPT.
bool is_amplifier(std::string_view module);
// The readable title of a module code ("Unknown Model Id" for any other).
std::string module_title(std::string_view module);

namespace limit_control_byte {
inline constexpr int kDigits = 2;
inline constexpr int32_t kAbsolute = 0x01;
inline constexpr int32_t kLatchHigh = 0x02;
inline constexpr int32_t kLatchLow = 0x04;
inline constexpr int32_t kNoFlash = 0x08;
inline constexpr int32_t kLimitData = 0x70;  // kLimitDataNames
inline constexpr int32_t kUnused = 0x80;
inline constexpr std::array<const char*, 5> kLimitDataNames = {"Current Data", "Max Data", "Min Data", "Spread Data",
                                                               "Held Data"};
}  // namespace limit_control_byte

namespace key_display_byte {
inline constexpr int kDigits = 2;
inline constexpr int32_t kTareDisabled = 0x01;
inline constexpr int32_t kResetKeepsTare = 0x02;
inline constexpr int32_t kRawMaxMin = 0x04;
inline constexpr int32_t kResetCounter = 0x08;  // WEPI only
inline constexpr int32_t kResolution = 0xF0;    // display-resolution index
inline constexpr int kResolutionNone = 7;
// The resolution index as the dialogs read it: the byte divided by 16.
int resolution_index(int32_t byte);
}  // namespace key_display_byte

namespace system_options_word {
inline constexpr int kDigits = 4;
inline constexpr int32_t kPowerUpTest = 0x0001;
inline constexpr int32_t kPowerUpView = 0x0006;
inline constexpr int32_t kPowerUpChannel = 0x0018;
inline constexpr int32_t kPowerUpData = 0x00E0;
inline constexpr int32_t kLimitsByLogic = 0x0100;
inline constexpr int32_t kMaxMinByLogic = 0x0200;
inline constexpr int32_t kBacklight = 0x0400;
inline constexpr int32_t kNoLogo = 0x0800;
inline constexpr int32_t kPlusSign = 0x1000;
inline constexpr int32_t kStateMachine = 0x2000;
inline constexpr int32_t kLineFeedEnd = 0x4000;
inline constexpr int32_t kUnused = 0x8000;
inline constexpr std::array<const char*, 4> kViewNames = {"2 Channel Display", "Limit Status Display",
                                                          "I/O Status Display", "1 Channel Display"};
inline constexpr std::array<const char*, 6> kDataNames = {"Current Data", "Max Data",  "Min Data",
                                                          "Spread Data",  "Held Data", "Tare Data"};
}  // namespace system_options_word

namespace cal_flags {
inline constexpr int kDigits = 8;
inline constexpr int32_t kFilter = 0x00FF0000;

// Amplifier flags in the firmware's layout; a zero mask is a flag the
// layout does not have (it reads 0 and writing it places nothing).
struct AmplifierLayout {
  int32_t positive_only;
  int32_t load;
  int32_t mv_per_v;
  int32_t excitation;  // SOPT only
};
AmplifierLayout amplifier_layout(std::string_view version);
inline constexpr int32_t kAmplifierKept = 0x00FFFFFF;
inline constexpr std::array<const char*, 4> kExcitationNames = {"2.5kHz", "3kHz", "5kHz", "10kHz"};
// The calibration type index of an amplifier: 4 x mV/V + 2 x load +
// positive-only, or for SOPT the positive-only flag (its list has two entries).
int amplifier_cal_type(std::string_view module, int32_t word, std::string_view version);
// The word to write for calibration type `index`, from the word read when
// the dialog opened: bits 0-23 kept, the top byte replaced (SOPT keeps
// `word_read`'s excitation and always sets the load flag).
int32_t put_amplifier_cal_type(std::string_view module, int32_t word_read, int index, std::string_view version);
// The names of the calibration types in index order.
std::array<const char*, 6> amplifier_cal_type_names(std::string_view module);
// How many of them the module's list offers on firmware `version`: the mV/V
// types only where the layout has an mV/V bit to hold them.
int amplifier_cal_type_count(std::string_view module, std::string_view version);

// Frequency input FOMY.
inline constexpr int32_t kFomyInputType = 0x0000FF00;
inline constexpr int32_t kFomyLowest = 0x01000000;  // 1: 0.01% of FS, 0: 1% of FS
inline constexpr int32_t kFomyInverted = 0x02000000;
inline constexpr int32_t kFomyFiltered = 0x04000000;
inline constexpr int32_t kFomyKept = static_cast<int32_t>(0xF0FF00FFu);
inline constexpr std::array<const char*, 7> kFomyInputNames = {"TTL",     "TTL (Quadrature)", "10mVp-p", "20mVp-p",
                                                               "50mVp-p", "100mVp-p",         "200mVp-p"};

// DC current amplifier RUXE.
inline constexpr int32_t kRuxeRange = 0x07000000;
inline constexpr int32_t kRuxeKept = static_cast<int32_t>(0xF0FFFFFFu);
inline constexpr std::array<const char*, 4> kRuxeRangeNames = {"+/-10 mA", "+/-20 mA", "4-20 mA", "12+/-8 mA"};

// Up/down counter WEPI (every other bit is written 0).
inline constexpr int32_t kWepiType = 0x00008000;
inline constexpr int32_t kWepiCountMode = 0x00030000;
inline constexpr int32_t kWepiCountEdge = 0x00040000;
inline constexpr int32_t kWepiDirection = 0x00080000;
inline constexpr int32_t kWepiResetSignal = 0x00300000;
inline constexpr int32_t kWepiResetArm = 0x00C00000;
inline constexpr int32_t kWepiResetPosition = 0x0F000000;
inline constexpr int32_t kWepiSoftwareReset = 0x10000000;
inline constexpr std::array<const char*, 2> kWepiTypeNames = {"Linear", "Rotary"};
inline constexpr std::array<const char*, 4> kWepiCountModeNames = {"1x (Quadrature)", "2x (Quadrature)",
                                                                   "4x (Quadrature)", "Event (Signal A)"};
inline constexpr std::array<const char*, 2> kWepiCountEdgeNames = {"Rising Edge", "Falling Edge"};
inline constexpr std::array<const char*, 2> kWepiDirectionNames = {"B leads A", "A leads B"};
inline constexpr std::array<const char*, 3> kWepiResetSignalNames = {"TTL High Resets", "TTL Low Resets", "Ignored"};
inline constexpr std::array<const char*, 3> kWepiResetArmNames = {"Ignored", "TTL High Arms", "TTL Low Arms"};
inline constexpr std::array<const char*, 10> kWepiResetPositionNames = {
    "Leading Edge", "Level", "A and B", "A and /B", "/A and B", "/A and /B", "A", "/A", "B", "/B"};
inline constexpr std::array<const char*, 2> kWepiSoftwareResetNames = {"Level", "Edge"};

// Calculated channel.
inline constexpr int32_t kCalcType = 0x7F000000;
inline constexpr int kCalcUserDefined = 26;
inline constexpr std::array<const char*, 13> kCalcExpressions = {
    "(CH1*CH2)", "(CH1/CH2)", "(CH2/CH1)", "(Sqrt(CH1)*CH2)", "(Sqrt(CH2)*CH1)", "(CH1+CH2)", "(CH1-CH2)", "CH1",
    "(CH1^2)",   "Sqrt(CH1)", "CH2",       "(CH2^2)",         "Sqrt(CH2)"};
// "(CH1*CH2)/A" for 0, "(CH1*CH2)*A" for 13, "User Defined" for 26; "" outside.
std::string calc_type_name(int type);
}  // namespace cal_flags

namespace io_word {
inline constexpr int kDigits = 4;
inline constexpr int32_t kOutputs = 0x003F;                   // logic outputs 1 to 6
inline constexpr int32_t kMatrix = 0x0FC0;                    // internal matrix bits 1 to 6
inline constexpr int32_t kInputs = 0xF000;                    // logic inputs 1 to 4
inline constexpr int32_t kOverrideMask = kOutputs | kMatrix;  // what the set may force on
inline constexpr int kBits = 16;
}  // namespace io_word

namespace input_action_row {
inline constexpr int kDigits = 4;
inline constexpr std::array<const char*, 11> kActionNames = {
    "Tare",         "Clear Tare",  "Hold",       "Clear Hold", "Reset Max/Mins", "Clear Latched Limits",
    "Check Limits", "Do Max/Mins", "Apply +CAL", "Apply -CAL", "Reset Counter"};
// Rows of a channel: 8 for CALC, 11 for WEPI, 10 for every other module.
int row_count(std::string_view module);
// Rows carried by a configuration file: A to J, and K for a WEPI channel.
int file_row_count(std::string_view module);
}  // namespace input_action_row

namespace output_event_row {
inline constexpr int kDigits = 4;
inline constexpr int32_t kUsed = 0x0FFF;
inline constexpr int kRows = 10;
inline constexpr std::array<const char*, 10> kEventNames = {"High Limit", "Not High Limit", "In Limit", "Not In Limit",
                                                            "Low Limit",  "Not Low Limit",  "At Max",   "Not At Max",
                                                            "At Min",     "Not At Min"};
}  // namespace output_event_row

namespace pattern_word {
inline constexpr int kDigits = 4;
inline constexpr int kWordsPerPattern = 4;
enum Word { kMatch = 0, kCare = 1, kOutputsMatched = 2, kOutputsUnmatched = 3 };
// 8 patterns on firmware above 4.0, else 3.
int pattern_count(std::string_view version);
int word_count(std::string_view version);
// The row letter of word j of pattern k: "A" + 4k + j.
char word_letter(int pattern, int word);
// '1', '0' or '-' (not cared for) for bit k of a pattern.
char bit_state(int32_t match_word, int32_t care_word, int bit);
// The match and care words from 16 states ('1', '0', '-'), bit 0 first.
void words_from_states(std::string_view states, int32_t& match_word, int32_t& care_word);
}  // namespace pattern_word

namespace channel_status_byte {
inline constexpr int32_t kLamp2 = 0x01;
inline constexpr int32_t kLamp1 = 0x02;
inline constexpr int32_t kLamp0 = 0x04;
inline constexpr int32_t kLamp0Red = 0x08;
inline constexpr int32_t kLamp2Red = 0x40;
inline constexpr int32_t kOverload = 0x80;
inline constexpr int32_t kAnyLamp = 0x7F;
enum class Lamp { white, green, yellow, red };
// The colour of lamp 0, 1 or 2 for a status byte.
Lamp lamp(int32_t status, int index);
// The three bytes of an "ST0" reply ("00,02,00"); nothing when malformed.
std::optional<std::array<int32_t, 3>> parse(std::string_view reply);
// Firmware up to 7.3 reports test mode in the low digits of the reply.
bool shows_test_mode(std::string_view reply);
}  // namespace channel_status_byte

// The reply to "EC0": the 32-bit time counter and three channel texts.
struct CurrentData {
  uint32_t counter = 0;  // wraps at 2^32; FFFFFFFF is 2^32 - 1 counts
  std::array<std::string, 3> values;
};
// Nothing unless the reply has exactly four fields and a counter of 1 to 8
// hex digits.
std::optional<CurrentData> parse_current_data(std::string_view reply);

// The reply to "SC" & n: units per count for raw values >= 0 and < 0.
struct ScalePair {
  double positive = 0;
  double negative = 0;
  double scale(int32_t raw) const { return raw >= 0 ? raw * positive : raw * negative; }
};
std::optional<ScalePair> parse_scale_pair(std::string_view reply);

// Record formats and field names.
namespace record {
inline constexpr const char* kPlusMinusScaling = "ffs";  // "@A" & n, 20 digits
inline constexpr std::array<const char*, 2> kPlusMinusScalingNames = {"Plus Scaling", "Minus Scaling"};
inline constexpr const char* kOutputCal = "sbb";  // "@A"/"@B" without digit, 8 digits
inline constexpr std::array<const char*, 3> kOutputCalNames = {"CZ Offset", "Plus Gain", "Minus Gain"};
inline constexpr const char* kOutputSpan = "fsfsfsb";  // 19 bytes at 0x0D00 + 20k
inline constexpr std::array<const char*, 7> kOutputSpanNames = {
    "0 Volts", "0 Volts A/D", "+SPAN Volts", "+SPAN A/D", "-SPAN Volts", "-SPAN A/D", "TMC at 10V"};
inline constexpr int kOutputSpanAddress = 0x0D00;
inline constexpr int kOutputSpanStride = 20;
inline constexpr const char* kAnalogOutputPlus = "ffbb";  // "A1"/"A2" on the "+" edition
inline constexpr std::array<const char*, 4> kAnalogOutputPlusNames = {"Volts @ 0", "Volts @ FS", "Driving CHN",
                                                                      "mA Mode"};
inline constexpr const char* kAnalogOutput = "b";
// The driving channel index (0 to 2) of an "A1"/"A2" reply in either form:
// 2 hex digits, or the 20-digit "ffbb" record of a "+" unit (its third
// field). Nothing for any other reply, so that neither form can end a
// program that expects the other.
std::optional<int> analog_output_channel(std::string_view reply);
inline constexpr int kRpnCharacters = 12;  // "@B" of a CALC channel: 24 hex digits
inline constexpr int kRpnMaxLength = 11;
// The module record format: "ffsss" on the "+" edition for amplifiers other
// than SOPT, else "fssss"; "" for FOMY, WEPI, CALC and NONE (not decoded).
std::string module_record_format(std::string_view module, bool plus_edition);
// Names of the module record's fields; "" for a field that is not shown.
std::array<std::string, 5> module_record_names(std::string_view module, bool plus_edition);
// The "@B" value of a calculated channel: 12 character codes, "00" past the
// string's end (the caller keeps the string to 11 characters).
std::string rpn_record(const std::string& rpn);
// The RPN string of a calculated channel's record: the characters up to the
// first code outside 32 to 126, trailing blanks removed. Nothing for a reply
// that is not hex digit pairs (a refusal, a garbled reply kept by Ignore).
std::optional<std::string> rpn_from_record(const std::string& reply);
}  // namespace record

// Memory areas that the memory dump reads, 16 bytes per "mm" query.
struct MemoryArea {
  const char* name;
  int first;
  int last;
};
inline constexpr std::array<MemoryArea, 3> instrument_memory_map = {
    {{"ram", 0x0800, 0x0BFF}, {"eeprom", 0x0D00, 0x0FFF}, {"flash", 0x8000, 0xFFFF}}};

}  // namespace zlink
