#pragma once
// Faults that an Instrument puts on its line on request, each for one unit
// (or all) and one command key (or all), for a number of replies or for good.

#include <optional>
#include <string>
#include <string_view>

namespace sim {

enum class FaultKind {
  silent,      // no reply; the command is not carried out
  delay,       // the reply comes `ms` milliseconds late
  error,       // an "!" reply (`text`, "!E" when empty); not carried out
  split,       // the reply goes out in `pieces` writes, `ms` apart
  junk,        // `text` (default "\x10") inside the reply
  wrong_unit,  // the unit also answers lines for `other` (0: any ID not on the line)
  cut_line,    // only the first `keep` characters (default half), no line end
  disconnect,  // the pseudo-terminal is closed when the command arrives
  record,      // one record of the running output goes out just before the reply
  backlog,     // the command is carried out but not answered; the unit answers
               // every such command, in order, before its next reply
  digit,       // a digit of the reply's last field becomes `text` (default "Y")
  stale,       // the unit's previous reply goes out again in the write of this
               // one, both delivered at once (unpaced), as in one read of the host
  flood,       // `pieces` lines of unsolicited `text` go out before the reply
};

// Built by chaining: Fault(FaultKind::delay).for_unit('A').for_key("EC0").times(3).with_ms(250)
struct Fault {
  Fault() = default;
  explicit Fault(FaultKind k) : kind(k) {}
  Fault& for_unit(char id) { unit = id; return *this; }
  Fault& for_key(std::string command_start) { key = std::move(command_start); return *this; }
  Fault& times(int replies) { count = replies; return *this; }
  Fault& with_ms(int milliseconds) { ms = milliseconds; return *this; }
  Fault& in_pieces(int n) { pieces = n; return *this; }
  Fault& keeping(int characters) { keep = characters; return *this; }
  Fault& with_text(std::string t) { text = std::move(t); return *this; }
  Fault& answering(char id) { other = id; return *this; }

  FaultKind kind = FaultKind::silent;
  char unit = 0;     // unit ID; 0 for every unit
  std::string key;   // the command text begins with it ("VR", "HL1"); "" for every command
  int count = -1;    // replies it affects; -1 for good
  int ms = 100;      // delay, or pause between the pieces of a split reply
  int pieces = 3;    // split, flood
  int keep = -1;     // cut_line: characters kept; -1 for half the reply
  std::string text;  // error reply, junk characters, a digit's letter, or flood text
  char other = 0;    // wrong_unit: the ID answered by mistake

  bool applies(char unit_id, std::string_view command) const;
};

// Reads "kind[,unit=A][,key=VR][,count=N][,ms=N][,pieces=N][,keep=N]
// [,text=T][,other=B]"; in `text`, "\xHH" stands for a byte. nullopt and an
// error message for a malformed description.
std::optional<Fault> parse_fault(std::string_view description, std::string& error);

std::string_view fault_kind_name(FaultKind kind);

}  // namespace sim
