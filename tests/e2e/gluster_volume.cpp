/*
 * Brings up a replicated GlusterFS volume on this machine, mounts it twice, and takes it all down
 * again. The constructor runs setUp, whose steps each note in a member what they have started;
 * tearDown undoes what those members name, in reverse order. It can therefore follow a setUp that
 * stopped at any step as well as a complete one. A failed step leaves its reason in whyNot_, and
 * the test then gets no mounts. A lock file held from early in setUp to the end of tearDown keeps
 * two such volumes from being up at once.
 */
#include "e2e/gluster_volume.h"

#include <fcntl.h>
#include <netdb.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <utility>

namespace {

// The options under which GlusterFS keeps the door's files consistent between hosts:
// no translator that caches or delays data, and no eager lock that can hold a writer.
const char* const kVolumeOptions[] = {
    "performance.write-behind", "performance.quick-read",  "performance.io-cache",
    "performance.read-ahead",   "performance.stat-prefetch", "performance.open-behind",
    "performance.readdir-ahead", "cluster.eager-lock",
};
// Zero timeouts make the kernel ask GlusterFS again for attributes, names and missing names, and
// direct I/O bypasses the page cache; a mount could otherwise go on showing what it read before
// the other one wrote.
const char* const kMountOptions = "attribute-timeout=0,entry-timeout=0,negative-timeout=0,direct-io-mode=enable";

bool Executable(const std::string& name) {
  for (const char* dir : {"/usr/sbin", "/usr/bin", "/sbin", "/bin", "/usr/local/sbin"})
    if (access((std::string(dir) + "/" + name).c_str(), X_OK) == 0) return true;
  return false;
}

// A zombie has ended but still has its entry in /proc, so its state, "Z (zombie)", counts as not
// running.
bool ProcessRuns(const std::string& name) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream comm(entry.path() / "comm");
    std::string command;
    if (std::getline(comm, command) && command == name) {
      std::ifstream status(entry.path() / "status");
      for (std::string line; std::getline(status, line);)
        if (line.rfind("State:", 0) == 0) return line.find('Z') == std::string::npos;
    }
  }
  return false;
}

std::string HostName() {
  char name[256] = {};
  // One byte less than the zeroed buffer, so that even a truncated name ends in a null.
  if (gethostname(name, sizeof name - 1) != 0) return "";
  addrinfo* found = nullptr;
  if (getaddrinfo(name, nullptr, nullptr, &found) != 0) return "";
  freeaddrinfo(found);
  return name;
}

// Bounds when the last try starts, not how long it takes: a 20-second wait on a command that is
// itself allowed 10 seconds can last about 30, or 35 if the command has to be killed.
bool WaitFor(int seconds, const auto& ready) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < until) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return false;
}

}  // namespace

GlusterVolume::GlusterVolume() {
  // tearDown empties mounted_ but not mounts_, which holds one path when the second mount failed,
  // so it is cleared here. The destructor's later tearDown finds nothing left to undo.
  if (!setUp()) {
    tearDown();
    mounts_.clear();
  }
}

GlusterVolume::~GlusterVolume() { tearDown(); }

bool GlusterVolume::refuse(std::string why) {
  whyNot_ = std::move(why);
  return false;
}

bool GlusterVolume::run(const std::string& command, int seconds) {
  const std::string log = scratch_.empty() ? "/dev/null" : scratch_ + "/steps.log";
  // timeout sends SIGTERM after `seconds` and SIGKILL 5 seconds later. A command that ran out of
  // time gives a nonzero status and so counts as failed.
  const std::string line = "timeout -k 5 " + std::to_string(seconds) + " " + command + " >>" + log + " 2>&1";
  return std::system(line.c_str()) == 0;
}

bool GlusterVolume::setUp() {
  if (geteuid() != 0) return refuse("GlusterFS needs root to mount");
  if (access("/dev/fuse", R_OK | W_OK) != 0) return refuse("no /dev/fuse");
  for (const char* tool : {"glusterd", "gluster", "mount.glusterfs", "timeout"})
    if (!Executable(tool)) return refuse(std::string(tool) + " is not installed (glusterfs-server, glusterfs-client)");
  // A flock lasts until every copy of its descriptor is closed. O_CLOEXEC keeps glusterd and the
  // mount helpers from inheriting one and holding the turn after this object is gone.
  turnFd_ = open("/tmp/zgame-gluster-volume.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (turnFd_ < 0) return refuse("no lock file for the machine's one volume");
  // Within the time a test may take, less a whole run of its own.
  if (!WaitFor(60, [&] { return flock(turnFd_, LOCK_EX | LOCK_NB) == 0; }))
    return refuse("another test's GlusterFS volume stayed up for a minute");
  const std::string host = HostName();
  if (host.empty()) return refuse("this machine's host name does not resolve (GlusterFS names bricks by host)");

  std::string pattern = "/tmp/zgame-gluster-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return refuse("no scratch directory");
  // Set only once the directory exists, since tearDown deletes whatever scratch_ names.
  scratch_ = pattern;
  for (const char* dir : {"brick1", "brick2", "host1", "host2"}) std::filesystem::create_directory(scratch_ + "/" + dir);

  // A glusterd the system runs (the package's service) is used and left running.
  if (!ProcessRuns("glusterd")) {
    const std::string pidFile = scratch_ + "/glusterd.pid";
    if (!run("glusterd -p " + pidFile + " --log-file=" + scratch_ + "/glusterd.log", 30))
      return refuse("glusterd did not start");
    // glusterd puts itself in the background, so its number comes from the pid file, which may be
    // missing or still empty at first.
    WaitFor(10, [&] {
      std::ifstream in(pidFile);
      return static_cast<bool>(in >> glusterdPid_);
    });
  }
  if (!WaitFor(20, [&] { return run("gluster --mode=script peer status", 10); }))
    return refuse("glusterd does not answer");

  volume_ = "zgame-test-" + std::to_string(getpid());
  const std::string bricks = host + ":" + scratch_ + "/brick1 " + host + ":" + scratch_ + "/brick2";
  // `force`: both bricks on one machine, on its root file system.
  if (!run("gluster --mode=script volume create " + volume_ + " replica 2 " + bricks + " force", 60))
    return refuse("the volume could not be created");
  volumeCreated_ = true;
  for (const char* option : kVolumeOptions)
    if (!run("gluster --mode=script volume set " + volume_ + " " + option + " off", 30))
      return refuse(std::string("the volume refused ") + option + " off");
  if (!run("gluster --mode=script volume start " + volume_, 60)) return refuse("the volume did not start");
  volumeStarted_ = true;

  for (const char* hostDir : {"host1", "host2"}) {
    const std::string mount = scratch_ + "/" + hostDir;
    if (!run("mount -t glusterfs -o " + std::string(kMountOptions) + " " + host + ":/" + volume_ + " " + mount, 60))
      return refuse("the volume could not be mounted on " + mount);
    // mounted_ is tearDown's list of what to unmount; mounts_ is what the test sees.
    mounted_.push_back(mount);
    mounts_.push_back(mount);
  }
  // Each mount sees what the other writes before the test begins.
  std::ofstream(mounts_[0] + "/ready") << "ready";
  if (!WaitFor(20, [&] { return std::filesystem::exists(mounts_[1] + "/ready"); }))
    return refuse("the second mount does not see the first one's file");
  std::filesystem::remove(mounts_[0] + "/ready");
  return true;
}

void GlusterVolume::tearDown() {
  // The order matters: mounts go before the volume they use, the volume is stopped before it is
  // deleted, and glusterd ends before its bricks and log are removed. A busy mount is detached
  // lazily, so that remove_all does not descend into it.
  for (const std::string& mount : mounted_)
    if (!run("umount " + mount, 30)) run("umount -l " + mount, 10);
  mounted_.clear();
  if (volumeStarted_) run("gluster --mode=script volume stop " + volume_ + " force", 60);
  volumeStarted_ = false;
  if (volumeCreated_) run("gluster --mode=script volume delete " + volume_, 60);
  volumeCreated_ = false;
  if (glusterdPid_ > 0) {
    kill(glusterdPid_, SIGTERM);
    const int pid = glusterdPid_;
    // Signal 0 only asks whether the process exists. A zombie still answers it, hence the second
    // question.
    if (!WaitFor(10, [pid] { return kill(pid, 0) != 0 || !ProcessRuns("glusterd"); })) kill(pid, SIGKILL);
  }
  glusterdPid_ = -1;
  if (!scratch_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(scratch_, ignored);
  }
  scratch_.clear();
  // Closing the descriptor gives up the turn; done last, so the next test starts after everything
  // here is gone.
  if (turnFd_ >= 0) close(turnFd_);
  turnFd_ = -1;
}
