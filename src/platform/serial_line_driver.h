#pragma once
// The FOSSIL driver of a native Linux door: the caller's line is the standard streams, as a
// BBS hands it over (a pty, plain pipes, a socket or, on a modem line, the serial tty).
// Input is read ahead into a buffer, output is buffered and written in large pieces.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "platform/platform.h"
#include "platform/terminal_mode.h"
#include "platform/wait_source.h"

class SerialLineDriver : public FossilDriver, public WaitSource {
 public:
  static constexpr uint16_t kLocalPort = 0xFFFF;  // COM0: a local session, no remote side

  // `hangUpSignal`, when given, is the SIGHUP flag: once it is set the caller is gone.
  SerialLineDriver(int input, int output, const std::atomic<bool>* hangUpSignal = nullptr);
  ~SerialLineDriver() override;
  SerialLineDriver(const SerialLineDriver&) = delete;
  SerialLineDriver& operator=(const SerialLineDriver&) = delete;

  void interrupt14(Registers& registers) override;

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
  uint16_t status();
  void transmit(uint8_t byte);
  uint8_t receive();
  void readAvailable(int timeoutMs);
  void accept(const uint8_t* bytes, size_t count);
  bool carrier();

  int input_;
  int output_;
  const std::atomic<bool>* hangUpSignal_;
  std::function<void(uint16_t)> initialiseHook_;
  bool claimed_ = false;
  Kind kind_ = Kind::kStream;
  bool watchDcd_ = false;
  TerminalMode inputMode_;
  TerminalMode outputMode_;

  std::deque<uint8_t> received_;
  bool afterCr_ = false;
  bool inputEnded_ = false;   // end of input, EIO or an error on the input side
  bool outputBroken_ = false; // EPIPE or another refusal on the output side
  bool lineEnded_ = false;    // DTR lowered on a line the door cannot hang up otherwise
  std::string pending_;
};
