#pragma once
// The FOSSIL calls this door makes and the bits of the status word it reads, shared by the
// side that makes the calls and the driver that answers them.

#include <cstdint>

namespace fossil {

// Function numbers, in AH.
inline constexpr uint8_t kSetLine = 0x00;
inline constexpr uint8_t kTransmit = 0x01;
inline constexpr uint8_t kReceive = 0x02;
inline constexpr uint8_t kStatus = 0x03;
inline constexpr uint8_t kInitialise = 0x04;
inline constexpr uint8_t kDeinitialise = 0x05;  // never called: the port stays the BBS's
inline constexpr uint8_t kDtr = 0x06;

// What initialisation leaves in AX when a driver is loaded.
inline constexpr uint16_t kPresent = 0x1954;

// The status word in AX.
inline constexpr uint16_t kCarrierDetect = 0x0080;     // AL bit 7
inline constexpr uint16_t kDataReady = 0x0100;         // AH bit 0
inline constexpr uint16_t kTransmitterRoom = 0x2000;   // AH bit 5
inline constexpr uint16_t kTransmitterEmpty = 0x4000;  // AH bit 6

}  // namespace fossil
