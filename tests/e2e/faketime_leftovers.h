#pragma once
// libfaketime gives each process it runs in a shared-memory object and a semaphore in
// /dev/shm and removes them as the process exits; a process killed outright leaves them.
// The tests that kill doors running under libfaketime take theirs away afterwards, so runs of
// the suite do not fill /dev/shm (a few thousand objects a run, a page of memory each).

// Removes this user's libfaketime objects in /dev/shm whose process is gone.
void RemoveFaketimeLeftovers();
