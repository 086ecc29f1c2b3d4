// The caller-input decoder by table: the bytes a line delivers (in pieces, at given times)
// and the keys the door receives from them.

#include "caller_line/caller_input.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// One delivery from the line. The time goes to feed() as a plain number, so cases play split and
// late input without real waiting, and cases where timing does not matter leave it at 0.
struct Piece {
  std::string bytes;
  int64_t atMs = 0;
};

struct Case {
  const char* what;
  bool telnet;
  std::vector<Piece> pieces;
  std::string keys;
};

// Every key the pieces give, once nothing is held any more.
std::string Keys(CallerInput& input, const std::vector<Piece>& pieces) {
  std::string keys;
  int64_t last = 0;
  for (const Piece& piece : pieces) {
    // Drained after each piece, so a byte the decoder still holds stays behind in it while
    // finished keys are already out.
    input.feed(reinterpret_cast<const uint8_t*>(piece.bytes.data()), piece.bytes.size(), piece.atMs);
    while (!input.empty()) keys += static_cast<char>(input.take());
    last = piece.atMs;
  }
  // Releases what is still held after the last piece: in the lone-ESC case, fed at 0, the key
  // appears only through this call.
  input.expire(last + CallerInput::kSequenceWaitMs);
  while (!input.empty()) keys += static_cast<char>(input.take());
  return keys;
}

// A separate string, because a hex escape in a literal takes in following hex digits: "\xffb"
// would be one escape, not 255 and 'b'.
const std::string kIac = "\xff";

// Inputs containing a NUL need an explicit length, or the string would stop there: the 9 bytes a
// CR LF b CR NUL c CR d lose their LF and NUL and give seven keys. The joined sequence has gaps of
// 10 ms and the late one a gap of 100 ms, which bounds the values kSequenceWaitMs can take. Rows
// use kIac, so it must be defined above them.
const Case kCases[] = {
    {"plain keys", false, {{"q1 y"}}, "q1 y"},
    {"Enter as CR LF, CR NUL or CR alone", false, {{std::string("a\r\nb\r\0c\rd", 9)}}, "a\rb\rc\rd"},
    {"a second CR is a second Enter", false, {{"\r\r\n"}}, "\r\r"},
    {"LF alone stays LF", false, {{"\n"}}, "\n"},
    {"the LF of CR LF may come in the next piece", false, {{"\r", 0}, {"\n", 5}}, "\r"},
    {"DEL is Backspace", false, {{"ab\x7f"}}, "ab\b"},
    {"cursor keys are swallowed", false, {{"a\x1b[Ab\x1b[B\x1b[C\x1b[D"}}, "ab"},
    {"a sequence with parameters", false, {{"\x1b[1;5C\x1b[2~\x1b[15~x"}}, "x"},
    {"SS3 keys (application cursor, F1-F4)", false, {{"\x1bOA\x1bOPy"}}, "y"},
    {"a lone ESC stays ESC once the wait is over", false, {{"\x1b", 0}}, "\x1b"},
    {"ESC and a letter are two keys", false, {{"\x1bx"}}, "\x1bx"},
    {"ESC ESC [ A: the first ESC is a key", false, {{"\x1b\x1b[A"}}, "\x1b"},
    {"a split sequence joined within the wait", false, {{"\x1b", 0}, {"[", 10}, {"A", 20}}, ""},
    {"a sequence whose rest comes too late is keys", false, {{"\x1b[", 0}, {"A", 100}}, "\x1b[A"},
    {"a control byte inside a sequence ends it", false, {{"\x1b[1\r"}}, "\x1b[1\r"},
    {"a run longer than any key's sequence is keys", false, {{"\x1b[" + std::string(20, '1') + "A"}},
     "\x1b[" + std::string(20, '1') + "A"},
    {"telnet options are stripped", true, {{"a" + kIac + "\xfb\x01" + kIac + "\xfd\x03" + "b" + kIac + "\xfc\x22"}}, "ab"},
    {"IAC IAC is the byte 255", true, {{"a" + kIac + kIac + "b"}}, "a\xff" "b"},
    {"a subnegotiation is stripped, IAC IAC inside it too", true,
     {{"x" + kIac + "\xfa\x18" + std::string(1, '\0') + "xterm" + kIac + kIac + kIac + "\xf0" + "y"}}, "xy"},
    {"two-byte commands (NOP, AYT) are stripped", true, {{kIac + "\xf1" + "z" + kIac + "\xf6"}}, "z"},
    {"a command split over pieces", true, {{kIac, 0}, {"\xfb", 1}, {"\x01q", 2}}, "q"},
    {"telnet Enter is CR NUL", true, {{std::string("\r\0", 2)}}, "\r"},
    {"arrows on a telnet line", true, {{"\x1b[A" + kIac + "\xf1" + "m"}}, "m"},
    {"without telnet, 255 is a byte like any other", false, {{kIac + "\xfb\x01"}}, "\xff\xfb\x01"},
};

// Found by GoogleTest through the argument's namespace; without it a failing row would be printed
// as raw bytes.
void PrintTo(const Case& row, std::ostream* out) { *out << row.what; }

class CallerInputTable : public ::testing::TestWithParam<Case> {};

// Each row gets its own decoder, so a CR or IAC left pending cannot leak into the next row.
TEST_P(CallerInputTable, GivesTheKeys) {
  const Case& row = GetParam();
  CallerInput input(row.telnet);
  EXPECT_EQ(Keys(input, row.pieces), row.keys) << row.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, CallerInputTable, ::testing::ValuesIn(kCases));

// An ESC may begin a sequence: it is held, says when it is due, and then waits no longer.
TEST(CallerInput, HeldEscapeIsDueOnTime) {
  CallerInput input;
  // -1 means that nothing is held, so there is no due time.
  EXPECT_EQ(input.heldUntil(), -1);
  input.feed(reinterpret_cast<const uint8_t*>("\x1b"), 1, 1000);
  EXPECT_TRUE(input.empty()) << "an ESC may begin a sequence: not a key yet";
  EXPECT_EQ(input.heldUntil(), 1000 + CallerInput::kSequenceWaitMs);
  // One millisecond early must change nothing; the call at exactly the due time releases the key.
  input.expire(1000 + CallerInput::kSequenceWaitMs - 1);
  EXPECT_TRUE(input.empty());
  input.expire(1000 + CallerInput::kSequenceWaitMs);
  ASSERT_FALSE(input.empty());
  EXPECT_EQ(input.take(), 0x1b);
  EXPECT_EQ(input.heldUntil(), -1);
}

// A flood keeps the oldest keys; what overflows the ring is dropped and counted.
TEST(CallerInput, RingDropsTheOverflow) {
  CallerInput input;
  std::string flood;
  // The repeating alphabet makes a lost or shifted key visible when the contents are compared.
  for (size_t i = 0; i < CallerInput::kRingBytes + 1000; ++i) flood += static_cast<char>('a' + i % 26);
  input.feed(reinterpret_cast<const uint8_t*>(flood.data()), flood.size(), 0);
  EXPECT_EQ(input.size(), CallerInput::kRingBytes);
  EXPECT_EQ(input.dropped(), 1000u);

  EXPECT_EQ(input.take(), 'a');
  // Goes in behind the oldest keys: the ring was full and one take() freed a single place.
  input.feed(reinterpret_cast<const uint8_t*>("!"), 1, 1);  // room for one again
  std::string keys;
  while (!input.empty()) keys += static_cast<char>(input.take());
  // The first 'a' was already taken, so kRingBytes - 1 flood keys remain before the "!".
  EXPECT_EQ(keys, flood.substr(1, CallerInput::kRingBytes - 1) + "!");
  EXPECT_EQ(input.dropped(), 1000u);
}

}  // namespace
