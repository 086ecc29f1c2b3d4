/*
 * Gathers winner lines in memory and appends them to the log as one run of bytes. The first add()
 * opens the file, and lines still in the batch reach it only through write() or close(), so
 * close() has to end every use. The length and cut functions open the file by name on their own,
 * apart from a WinnersLog.
 */
#include "data/winners_log.h"

#include <span>
#include <string>

#include "host/file_system.h"
#include "util/stamps.h"
#include "util/text.h"

namespace {

constexpr int16_t kRuleLength = 80;

std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

void CreateWithHeader(Clock& clock) {
  const std::string created = HourMinuteSecondStamp(clock);
  const std::string title = "DAZIZevude v1.0 log file created at " + created + " on " + LongDate(clock) + "\r\n";
  const std::string rule = RepeatChar(kRuleLength, '\xc4') + "\r\n";
  // A header cut short leaves no file, so the next winner writes it again.
  CreateFileHolding(kWinnersLogFile, Bytes(title + rule));
}

}  // namespace

void LogWinner(Clock& clock, std::string_view line) {
  WinnersLog log(clock);
  log.add(line);
  log.close();
}

void WinnersLog::add(std::string_view line) {
  if (!file_.isOpen()) {
    if (!FileExists(kWinnersLogFile)) CreateWithHeader(clock_);
    file_ = DosFile(kWinnersLogFile, DosFile::Mode::kAppendText);
  }
  batch_ += Clip(line);
  batch_ += "\r\n";
}

void WinnersLog::write() {
  // add() opens the file before it puts a line in the batch, so past this check the file has been
  // opened.
  if (batch_.empty()) return;
  file_.append(0, Bytes(batch_));
  batch_.clear();
}

void WinnersLog::close() {
  write();
  if (file_.isOpen()) file_.close();
}

int64_t WinnersLogLength() {
  if (!FileExists(kWinnersLogFile)) return -1;
  DosFile log(kWinnersLogFile, DosFile::Mode::kReadOnly);
  const int64_t length = log.size();
  log.close();
  return length;
}

void CutWinnersLogBack(int64_t length) {
  if (!FileExists(kWinnersLogFile)) return;
  // A negative length is what WinnersLogLength gives for no file, so going back to it removes the
  // header too.
  if (length < 0) {
    EraseFile(kWinnersLogFile);
    return;
  }
  DosFile log(kWinnersLogFile, DosFile::Mode::kOpenExisting);
  if (log.size() > length) {
    log.truncate(length);
    log.sync();
  }
  log.close();
}
