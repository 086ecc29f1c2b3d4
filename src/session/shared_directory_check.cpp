/*
 * Turns the findings of a directory probe into a printed report and an exit code.
 * CheckSharedDirectory runs the probe and writes the text; ReportSharedDirectory only words the
 * findings it is handed, so it can be called with made-up ones. Plain report lines and faults are
 * gathered separately, and a single fault is enough to change the closing result and the exit
 * code.
 */
#include "session/shared_directory_check.h"

#include <string_view>
#include <vector>

#include "host/standard_output.h"

namespace {

// Commas are put around both the list and the name so that only whole options match: "lock" is not
// found in "rw,nolock". The second search accepts an option with a value, so "local_lock" matches
// "local_lock=all".
bool HasOption(const std::string& options, std::string_view option) {
  const std::string list = "," + options + ",";
  return list.find("," + std::string(option) + ",") != std::string::npos ||
         list.find("," + std::string(option) + "=") != std::string::npos;
}

std::string Verdict(bool good, const char* yes, const char* no) { return good ? yes : no; }

}  // namespace

SharedCheckReport ReportSharedDirectory(const SharedFileProbe& probe, const std::string& shown) {
  std::string report = "Door directory: " + shown + "\n";
  std::vector<std::string> faults;
  const std::string& kind = probe.fileSystem;
  report += "File system: " + (kind.empty() ? std::string("not found in the mount table") : kind) + "\n";
  if (!probe.failure.empty()) faults.push_back("the probe could not run: " + probe.failure);

  // After a failed probe its findings are left out and the failure alone is the fault; the file
  // system is still judged below.
  if (probe.failure.empty()) {
    // Three outcomes: held and handed on, held only, or not held, which is shown whatever
    // locksHandedOn says. The last two add the same fault.
    report += "Locks between processes: " +
              Verdict(probe.locksExclude && probe.locksHandedOn, "held, and handed on when let go",
                      probe.locksExclude ? "held, but not handed on when let go" : "NOT held") +
              "\n";
    report += "Lock of a process that ended: " + Verdict(probe.deadHolderFreed, "freed at once", "NOT freed") + "\n";
    report += "File renamed over another: " +
              Verdict(probe.renameSeen, "seen at once by a fresh open, as a new file", "NOT seen at once") + "\n";
    if (!probe.locksExclude || !probe.locksHandedOn) faults.push_back("locks do not hold between processes");
    if (!probe.deadHolderFreed) faults.push_back("a lock outlives the process that held it");
    if (!probe.renameSeen) faults.push_back("a fresh open does not find a renamed file");
  }

  // What one host cannot see for itself: how the file system treats other hosts.
  const std::string& options = probe.mountOptions;
  // A prefix test, so "nfs4" comes in here as well; Linux lists version 4 mounts under that name
  // and older ones as plain "nfs".
  if (kind.rfind("nfs", 0) == 0) {
    if (kind == "nfs") faults.push_back("NFS before version 4: its locks need the separate lock manager; use NFSv4");
    // local_lock=none leaves locking to the server, so it is the one value that is no fault.
    if (HasOption(options, "nolock") ||
        (HasOption(options, "local_lock") && !HasOption(options, "local_lock=none")))
      faults.push_back("the NFS mount keeps locks on this host only (nolock or local_lock)");
    report += "NFS: every host must mount it with version 4 and working locks (see the README).\n";
  } else if (kind == "fuse.glusterfs") {
    // Advice only: no fault is added, so the check can still pass. This branch must stay ahead of
    // the general "fuse" prefix test, which would otherwise take it.
    report +=
        "GlusterFS: every host must mount it with attribute-timeout=0, entry-timeout=0,\n"
        "  negative-timeout=0 and direct-io-mode=enable, and the volume needs\n"
        "  performance.write-behind, quick-read, io-cache, read-ahead, stat-prefetch,\n"
        "  open-behind, readdir-ahead and cluster.eager-lock off (see the README);\n"
        "  this check cannot see those settings.\n";
  } else if (kind.rfind("fuse", 0) == 0 || kind == "cifs" || kind == "smb3" || kind == "9p") {
    report += "This file system is not one the door was tried on between hosts.\n";
  } else if (!kind.empty()) {
    report += "A local file system: the nodes of this host may share it; other hosts cannot.\n";
  }

  if (faults.empty()) return {report + "Result: the door's nodes may share this directory.\n", kSharedCheckPassed};
  for (const std::string& fault : faults) report += "Fault: " + fault + "\n";
  report += "Result: do not run the door from several hosts (or nodes) on this directory.\n";
  return {report, kSharedCheckFailed};
}

// The probe takes no path; the name given here is only printed in the report.
int CheckSharedDirectory(const std::string& shown) {
  const SharedCheckReport report = ReportSharedDirectory(ProbeSharedDirectory(), shown);
  WriteStandardOutput(report.text);
  return report.exitCode;
}
