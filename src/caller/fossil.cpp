/*
 * Turns each serial port request into one interrupt 14h call on a register block, and builds text
 * output and hang-up from those single calls. FossilInit has to run first, since the other
 * functions do not check that a driver answered.
 */
#include "caller/fossil.h"

#include "caller/sysop_ending.h"
#include "machine/fossil_functions.h"
#include "machine/program_end.h"
#include "util/text.h"

using namespace fossil;

namespace {

constexpr const char* kDriverMissing = "\x04 Fossil driver is not loaded.";

// FOSSIL numbers ports from 0, the drop file from 1; comm port 0 becomes FFFFh.
Registers Call(Platform& platform, uint8_t port, uint8_t function, uint8_t argument = 0) {
  Registers registers;
  registers.setAh(function);
  registers.setAl(argument);
  registers.dx = static_cast<uint16_t>(port - 1);
  platform.fossil.interrupt14(registers);
  return registers;
}

uint8_t SpeedBits(uint16_t speed) {
  switch (speed) {
    case 150: return 0b001;
    case 300: return 0b010;
    case 600: return 0b011;
    case 1200: return 0b100;
    case 2400: return 0b101;
    case 4800: return 0b110;
    case 9600: return 0b111;
    default: return 0b000;
  }
}

uint8_t ParityBits(char parity) {
  switch (parity) {
    case 'O': case 'o': return 0b01;
    case 'E': case 'e': return 0b11;
    default: return 0b00;
  }
}

uint8_t StopBits(uint8_t stopBits) { return stopBits == 2 ? 1 : 0; }

uint8_t DataBits(uint8_t dataBits) { return dataBits >= 5 && dataBits <= 8 ? dataBits - 5 : 0; }

}  // namespace

void FossilInit(Platform& platform, uint8_t port) {
  // Any AX other than the presence value counts as no driver.
  if (Call(platform, port, kInitialise).ax == kPresent) return;
  // Nothing can reach the caller without the driver: tell the sysop only.
  platform.console.writeLineEnd();
  EndRunForSysop(platform, kDriverMissing, exit_code::kNoFossilDriver);
}

void FossilSetParams(Platform& platform, uint8_t port, uint16_t speed, uint8_t dataBits, char parity,
                     uint8_t stopBits) {
  if (speed == 0) return;  // keep what the BBS set
  // Speed goes in bits 7-5, parity in 4-3, stop bits in 2 and data bits in 1-0: 2400 baud, 'E', 7
  // data bits, 1 stop bit gives A0h + 18h + 0 + 2 = BAh.
  const uint8_t line = static_cast<uint8_t>(SpeedBits(speed) << 5 | ParityBits(parity) << 3 |
                                            StopBits(stopBits) << 2 | DataBits(dataBits));
  Call(platform, port, kSetLine, line);
}

// Any value but 1 drops DTR.
void FossilSetDtr(Platform& platform, uint8_t port, uint8_t on) { Call(platform, port, kDtr, on == 1 ? 1 : 0); }

bool FossilCarrier(Platform& platform, uint8_t port) {
  return (Call(platform, port, kStatus).ax & kCarrierDetect) != 0;
}

bool FossilCharReady(Platform& platform, uint8_t port) {
  return (Call(platform, port, kStatus).ax & kDataReady) != 0;
}

void FossilSendChar(Platform& platform, uint8_t port, uint8_t ch) { Call(platform, port, kTransmit, ch); }

// With no key waiting, the serial line driver blocks until one arrives or the carrier drops, so
// ask FossilCharReady first.
uint8_t FossilReceiveChar(Platform& platform, uint8_t port) { return Call(platform, port, kReceive).al(); }

void SendRemoteText(Platform& platform, uint8_t port, std::string_view text) {
  for (unsigned char ch : Clip(text)) FossilSendChar(platform, port, ch);
}

void SendRemoteLine(Platform& platform, uint8_t port, std::string_view text) {
  SendRemoteText(platform, port, text);
  FossilSendChar(platform, port, '\r');
  FossilSendChar(platform, port, '\n');
}

bool HangUp(Platform& platform, uint8_t port) {
  FossilSetDtr(platform, port, 0);
  // DTR stays low long enough for a modem to notice; raised at once, the drop could go unseen.
  platform.clock.pause(600);
  FossilSetDtr(platform, port, 1);
  // A modem that ignores DTR still understands the escape and the hang-up command.
  if (FossilCarrier(platform, port)) {
    // Each round takes six seconds, so a line that never drops holds the caller of this function
    // for about 18.6 seconds in all.
    for (int attempt = 0; attempt < 3; ++attempt) {
      SendRemoteText(platform, port, "+++");
      // The modem needs silence after the escape before it accepts commands; sent sooner, ATH0
      // would pass as data.
      platform.clock.pause(3000);
      SendRemoteLine(platform, port, "ATH0");
      platform.clock.pause(3000);
      if (!FossilCarrier(platform, port)) break;
    }
  }
  // Port 0 never shows a carrier, so there the result is true after the first pause alone.
  return !FossilCarrier(platform, port);
}
