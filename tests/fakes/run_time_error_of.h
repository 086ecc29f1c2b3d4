#pragma once
// The run-time error a piece of code ends with, for the tests of failing file operations.

#include <gtest/gtest.h>

#include "machine/program_end.h"

template <typename Body>
RunTimeError RunTimeErrorOf(Body body) {
  try {
    body();
  } catch (const RunTimeError& error) {
    return error;
  }
  ADD_FAILURE() << "no run-time error";
  return RunTimeError{0, ""};
}
