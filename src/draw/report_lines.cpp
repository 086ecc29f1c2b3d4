/*
 * Empties the line buffer to the console, either as one batch of finished lines or with the
 * current line apart.
 */
#include "draw/report_lines.h"

ReportLines::ReportLines(LocalConsole& console)
    : console_(console), bytes_(kBatchBytes + kLongestLine + kLongestReach) {}

void ReportLines::flush() {
  const std::string_view batch(bytes_.data(), size_);
  // Reset before the console call, so a batch whose write throws is not sent twice.
  size_ = 0;
  lineStart_ = 0;
  if (!batch.empty()) console_.writeShortPlainLines(batch);
}

void ReportLines::writeAlone(bool lineEnd) {
  const std::string_view batch(bytes_.data(), lineStart_);
  const std::string_view line(bytes_.data() + lineStart_, size_ - lineStart_);
  size_ = 0;
  lineStart_ = 0;
  if (!batch.empty()) console_.writeShortPlainLines(batch);
  if (lineEnd) {
    console_.writePlainLine(line);
  } else {
    console_.writePlain(line);
  }
}
