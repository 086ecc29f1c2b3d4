#include "host/thread_without_signals.h"

#include <pthread.h>
#include <signal.h>

#include <utility>

std::thread StartThreadWithoutSignals(std::function<void()> body) {
  // A thread starts with its creator's mask: every signal is blocked for the start alone.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  try {
    std::thread thread(std::move(body));
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return thread;
  } catch (...) {
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    throw;
  }
}
