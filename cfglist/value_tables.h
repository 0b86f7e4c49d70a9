/*
 * Describes the bit fields the lister takes from instrument words and the texts it prints for
 * their values. A mask in `field` says where a value sits in its word; once shifted down to start
 * at 0, that value is the index `table_text` uses in a table. The order of a table's entries is
 * therefore part of the data: inserting or sorting entries changes what existing codes print.
 * `kRuxeRange` and `kCalculation` exist in both namespaces, once as a mask and once as texts, so
 * they need their qualifier.
 */
#pragma once
// The lister's own fields and value texts. Where a field of the printed
// sheet differs from the word's definition in link/words.h (the filter code,
// the RUXE range, the calculation and resolution fields, the analog-output
// channel), the lister's field is named here; the texts are the sheet's.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace cfglist {

namespace field {
// Four bits give 0 to 15, more codes than there are filter texts; `filter_text` covers the rest
// with "".
inline constexpr int32_t kFilterCode = 0x0F;                                // "FL" & n
// The same four-bit width, but in bits 16 to 19: 0x00050000 holds code 5.
inline constexpr int32_t kCalFilterCode = 0x000F0000;                       // "CF" & n
// Bits 4 to 6, so 0x30 holds index 3.
inline constexpr int32_t kResolution = 0x70;                                // "CK" & n: index 0 to 7
inline constexpr int32_t kAnalogChannel = 0x03;                             // "A1", "A2"
// Bits 24 and 25: 0x02000000 holds 2, "4-20mA" in `table::kRuxeRange`, which has a text for each
// of the four values.
inline constexpr int32_t kRuxeRange = 0x03000000;                           // "CF" & n of a RUXE channel
// The top byte, sign bit included. The literal is too large for int32_t, hence the unsigned suffix
// and the cast, and the mask itself is negative. A word with a code of 128 or more is negative
// too, so a plain signed right shift by 24 would give a negative number instead of the code.
inline constexpr int32_t kCalculation = static_cast<int32_t>(0xFF000000u);  // "CF" & n of a CALC channel
}  // namespace field

using ValueTable = std::span<const char* const>;

// The table's entry for a field value; "" for a value beyond the table.
std::string table_text(ValueTable table, int32_t value);

namespace table {
inline constexpr std::array<const char*, 2> kSwitch = {"Off", "On"};
inline constexpr std::array<const char*, 2> kLimitMode = {"Signed", "Absolute"};
// Value 0 is the alarm that flashes, so zero does not mean "off" here.
inline constexpr std::array<const char*, 2> kLimitAlarm = {"Flash", "None"};
inline constexpr std::array<const char*, 5> kLimitType = {"Current", "Max", "Min", "Spread", "Held"};
// Value 0 is the acting choice here and in `kResetKey`; in `kCounterResetKey` it is value 1 that
// acts.
inline constexpr std::array<const char*, 2> kTareKey = {"Tare", "Doesn't Tare"};
inline constexpr std::array<const char*, 2> kResetKey = {"Clear Tare", "Don't Clr Tare"};
inline constexpr std::array<const char*, 2> kMaxMinType = {"Filtered", "Raw"};
inline constexpr std::array<const char*, 2> kCounterResetKey = {"Don't Reset Cntr", "Reset Counter"};
inline constexpr std::array<const char*, 2> kIoControl = {"Always in Test", "Use I/O Control"};
inline constexpr std::array<const char*, 2> kPowerUpMode = {"Not In Test Mode", "In Test Mode"};
// The value is not a channel count: 0 is the two-channel view and 3 the one-channel view.
inline constexpr std::array<const char*, 4> kPowerUpView = {"2 Channel", "Limit Status", "I/O Status", "1 Channel"};
inline constexpr std::array<const char*, 3> kChannel = {"Channel 1", "Channel 2", "Channel 3"};
// Values 0 to 4 follow the order of `kLimitType`; 5 adds the tare data.
inline constexpr std::array<const char*, 6> kPowerUpData = {"Current Data", "Max Data",  "Min Data",
                                                            "Spread Data",  "Held Data", "Tare Data"};

// Calibration cells.
inline constexpr std::array<const char*, 4> kCalTypeAcStrain = {"Shunt Pos/Neg", "Shunt Positive", "Load Pos/Neg",
                                                                "Load Positive"};
// Differs from `kCalTypeAcStrain` only in 0 and 1, remote in place of shunt.
inline constexpr std::array<const char*, 4> kCalTypeVoltage = {"Remote Pos/Neg", "Remote Positive", "Load Pos/Neg",
                                                               "Load Positive"};
// Values 0 to 3 read as in `kCalTypeAcStrain`; 4 and 5 add the mV/V types.
inline constexpr std::array<const char*, 6> kCalTypeDcStrain = {"Shunt Pos/Neg", "Shunt Positive", "Load Pos/Neg",
                                                                "Load Positive", "mV/V Pos/Neg",   "mV/V Positive"};
inline constexpr std::array<const char*, 4> kCalTypeLvdt = {"??", "??", "Load Pos/Neg", "Load Positive"};
inline constexpr std::array<const char*, 4> kExcitation = {"2.5kHz", "3kHz", "5kHz", "10kHz"};
inline constexpr std::array<const char*, 4> kRuxeRange = {"+/-10mA", "+/-20mA", "4-20mA", "12+/-8"};
inline constexpr std::array<const char*, 7> kFomyInput = {
    "TTL Input", "TTL Quadrature Input", "10mVp-p", "20mVp-p", "50mVp-p", "100mVp-p", "200mVp-p"};
inline constexpr std::array<const char*, 2> kFomyPolarity = {"Not-Inverted", "Inverted"};
inline constexpr std::array<const char*, 2> kFomyFilter = {"Non-Filtered Input", "Filtered Input"};
inline constexpr std::array<const char*, 2> kFomyLowest = {"1% of Full Scale", "0.01% of Full Scale"};
// Values 0 to 2 are the quadrature modes; 3 counts events on signal A alone.
inline constexpr std::array<const char*, 4> kWepiCountMode = {"1x (Quadrature)", "2x (Quadrature)", "4x (Quadrature)",
                                                              "Event (Signal A)"};
inline constexpr std::array<const char*, 2> kWepiDirection = {"B leads A", "A leads B"};
inline constexpr std::array<const char*, 2> kWepiCountEdge = {"Rising Edge", "Falling Edge"};
inline constexpr std::array<const char*, 3> kWepiResetArm = {"Ignored", "TTL High arms", "TTL Low arms"};
// "Ignored" is the last entry here, value 2, but value 0 in `kWepiResetArm`.
inline constexpr std::array<const char*, 3> kWepiResetSignal = {"TTL High resets", "TTL Low reset", "Ignored"};
// Values 2 to 5 are conditions on both signals, 6 to 9 on a single one.
inline constexpr std::array<const char*, 10> kWepiResetMode = {
    "Leading Edge", "Level", "A AND B", "A AND /B", "/A AND B", "/A AND /B", "A", "/A", "B", "/B"};
// Codes 0 to 12 divide by A, and 13 to 25 repeat the same expressions in the same order multiplied
// by A, so code n + 13 is the multiplying form of code n: 6 is "(CH1-CH2)/A" and 19 "(CH1-CH2)*A".
// Code 26 stands outside that pairing, and a code from 27 up gives "".
inline constexpr std::array<const char*, 27> kCalculation = {"(CH1*CH2)/A",
                                                             "(CH1/CH2)/A",
                                                             "(CH2/CH1)/A",
                                                             "(Sqrt(CH1)*CH2)/A",
                                                             "(Sqrt(CH2)*CH1)/A",
                                                             "(CH1+CH2)/A",
                                                             "(CH1-CH2)/A",
                                                             "CH1/A",
                                                             "(CH1^2)/A",
                                                             "Sqrt(CH1)/A",
                                                             "CH2/A",
                                                             "(CH2^2)/A",
                                                             "Sqrt(CH2)/A",
                                                             "(CH1*CH2)*A",
                                                             "(CH1/CH2)*A",
                                                             "(CH2/CH1)*A",
                                                             "(Sqrt(CH1)*CH2)*A",
                                                             "(Sqrt(CH2)*CH1)*A",
                                                             "(CH1+CH2)*A",
                                                             "(CH1-CH2)*A",
                                                             "CH1*A",
                                                             "(CH1^2)*A",
                                                             "Sqrt(CH1)*A",
                                                             "CH2*A",
                                                             "(CH2^2)*A",
                                                             "Sqrt(CH2)*A",
                                                             "User Defined"};
}  // namespace table

// The text of filter code 0 to 15 for a module: "0.1Hz" to "200Hz" for 0 to
// 10, "" for 11 to 15 (and beyond); code 10 is "NONE" on FOMY and "1000Hz"
// on RONT.
std::string filter_text(std::string_view module, int32_t code);

}  // namespace cfglist
