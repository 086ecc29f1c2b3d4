#pragma once
// What the file system under the current directory does for processes that share it: the
// facts the door's nodes rely on, tried with scratch files of its own.

#include <string>

struct SharedFileProbe {
  std::string fileSystem;    // as the mount table names it: ext4, nfs4, fuse.glusterfs
  std::string mountOptions;  // the mount's own and its file system's options, as listed there
  bool locksExclude = false;     // another process could not take a range this one held
  bool locksHandedOn = false;    // ... and took it once it was let go
  bool deadHolderFreed = false;  // the lock of a process that ended was free at once
  bool renameSeen = false;       // a fresh open after a rename over a name found the new
                                 // file, under a new identity, in another process too
  std::string failure;           // why a probe could not run; empty when all ran
};

// Runs every probe in the current directory and removes its scratch files.
SharedFileProbe ProbeSharedDirectory();
