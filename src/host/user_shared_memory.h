#pragma once
// Memory shared by this user's processes on this host, as a named POSIX shared memory
// object readable and writable by him alone: a process of another user could shrink it
// under a mapping (a bus error) or move words our processes sleep on.

#include <cstddef>
#include <string>

// The object `name` ("/zgame-...-UID"), made `size` bytes of zeros when new; null when it
// cannot be had whole and safe (another owner, other rights, another size).
void* MapUserSharedMemory(const std::string& name, std::size_t size);
