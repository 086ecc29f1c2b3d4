#pragma once
// A replicated GlusterFS volume on two bricks of this machine, mounted twice as two BBS
// hosts would mount it, with the volume and mount options the door needs. The object stops
// whatever it started (mounts, volume, and glusterd unless one ran already), and every step
// is bounded in time. One volume at a time on the machine: a test that wants one waits
// for another's to go, so that two never start or stop glusterd under each other.

#include <string>
#include <vector>

class GlusterVolume {
 public:
  GlusterVolume();
  ~GlusterVolume();
  GlusterVolume(const GlusterVolume&) = delete;
  GlusterVolume& operator=(const GlusterVolume&) = delete;

  // Empty when both mounts are up; otherwise why there is no volume (glusterd, FUSE or root
  // missing, or a step that failed), for the test's skip message.
  const std::string& whyNot() const { return whyNot_; }
  const std::vector<std::string>& mounts() const { return mounts_; }

 private:
  bool setUp();
  void tearDown();
  bool refuse(std::string why);  // false, with the reason kept
  // Runs a shell command under `timeout`, its output appended to the scratch log.
  bool run(const std::string& command, int seconds);

  int turnFd_ = -1;  // holds the machine's turn while open
  std::string whyNot_;
  std::string scratch_;
  std::string volume_;
  bool volumeCreated_ = false;
  bool volumeStarted_ = false;
  int glusterdPid_ = -1;  // when this object started it
  std::vector<std::string> mounts_;
  std::vector<std::string> mounted_;
};
