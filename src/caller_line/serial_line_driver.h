#pragma once
// The FOSSIL driver of a native Linux door: the caller's line is the standard streams, as a
// BBS hands it over (a pty, plain pipes, a socket or, on a modem line, the serial tty).
// Input is read into a bounded ring through the caller-input decoder; output is buffered,
// written in large pieces, and given up when the caller stops reading.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "caller_line/caller_input.h"
#include "machine/platform.h"
#include "machine/program_end.h"
#include "host/terminal_mode.h"
#include "machine/wait_source.h"

class SerialLineDriver : public FossilDriver, public WaitSource {
 public:
  static constexpr uint16_t kLocalPort = 0xFFFF;  // COM0: a local session, no remote side
  // Output that makes no progress for as long as the idle limit means the caller is gone.
  static constexpr int64_t kOutputStallLimitMs = 4 * 60 * 1000;

  // `hangUpSignal`, when given, is the SIGHUP flag: once it is set the caller is gone.
  SerialLineDriver(int input, int output, const std::atomic<bool>* hangUpSignal = nullptr,
                   int64_t outputStallLimitMs = kOutputStallLimitMs);
  ~SerialLineDriver() override;
  SerialLineDriver(const SerialLineDriver&) = delete;
  SerialLineDriver& operator=(const SerialLineDriver&) = delete;

  void interrupt14(Registers& registers) override;
  void sessionEndsBy(Deadline deadline) override { sessionEnd_ = deadline.milliseconds; }
  // The socket a BBS names when it hands the standard streams nothing live (Synchronet's
  // socket mode gives /dev/null); where they carry a caller (Mystic gives both) they stay.
  bool takeHandedLine(int descriptor) override;

  // Told of every initialisation with its FOSSIL port.
  void onInitialise(std::function<void(uint16_t port)> hook) { initialiseHook_ = std::move(hook); }
  // True once a remote port is initialised: from then on the streams are the caller's.
  bool ownsLine() const { return claimed_; }
  void flush();
  // The run ends: flush, and give a tty line back the mode it had.
  void release();

  int pollDescriptor() const override;
  bool inputBuffered() override;
  int longestSleepMs() const override;

  // What the line has cost so far (system calls, bytes lost to a full ring).
  struct Counts {
    uint64_t polls = 0;
    uint64_t reads = 0;
    uint64_t droppedBytes = 0;
  };
  Counts counts() const { return {polls_, reads_, keys_.dropped()}; }

 private:
  enum class Kind {
    kSerialTty,  // DTR and the line format are real; DCD is the carrier unless CLOCAL is set
    kSocket,     // lowering DTR shuts the socket down
    kStream,     // pty, pipe or file: lowering DTR ends the line as the door sees it
  };

  void initialise(Registers& registers);
  bool streamsUsable() const;
  void claim();
  void setLine(uint8_t parameters);
  void setDtr(bool raise);
  uint16_t status();  // the status word from what the driver already knows
  void lookAtLine();
  void transmit(uint8_t byte);
  uint8_t receive();
  void readAvailable(int timeoutMs);
  bool carrier();
  bool outputOpen() const;

  int input_;
  int output_;
  const std::atomic<bool>* hangUpSignal_;
  std::function<void(uint16_t)> initialiseHook_;
  bool claimed_ = false;
  Kind kind_ = Kind::kStream;
  bool outputIsSocket_ = false;
  bool handedRelay_ = false;  // the line is a BBS's relay socket, not the caller's own
  bool telnet_ = false;       // raw telnet both ways: commands in, IAC doubled out
  bool watchDcd_ = false;
  TerminalMode inputMode_;
  TerminalMode outputMode_;

  CallerInput keys_;
  bool inputEnded_ = false;   // end of input, a hang-up, EIO or an error on the input side
  bool outputBroken_ = false; // EPIPE or another refusal on the output side
  bool lineEnded_ = false;    // DTR lowered on a line the door cannot hang up otherwise
  // Set once output waited too long: the session's end, told at the next key wait.
  std::optional<ProgramEnd> outputGaveUp_;
  // The line was looked at in this millisecond, and no key has been taken nor a sleep
  // begun since: a second status call of the same key-wait pass needs no system call.
  int64_t lookedAtMs_ = -1;
  int64_t outputStallLimitMs_;
  int64_t sessionEnd_ = -1;
  std::string pending_;
  uint64_t polls_ = 0;
  uint64_t reads_ = 0;
};
