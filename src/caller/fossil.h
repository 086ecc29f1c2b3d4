#pragma once
// Serial port access through the FOSSIL driver: each call builds the register block
// (AH function, AL argument, DX = port - 1) and hands it to the driver.

#include <cstdint>
#include <string_view>

#include "machine/platform.h"

// Ends the run with exit code 1 (after a local message) when the driver does not answer.
void FossilInit(Platform& platform, uint8_t port);
void FossilSetParams(Platform& platform, uint8_t port, uint16_t speed, uint8_t dataBits, char parity,
                     uint8_t stopBits);
void FossilSetDtr(Platform& platform, uint8_t port, uint8_t on);
bool FossilCarrier(Platform& platform, uint8_t port);
bool FossilCharReady(Platform& platform, uint8_t port);
void FossilSendChar(Platform& platform, uint8_t port, uint8_t ch);
uint8_t FossilReceiveChar(Platform& platform, uint8_t port);
// To the caller's line alone, escapes as they are: no local copy.
void SendRemoteText(Platform& platform, uint8_t port, std::string_view text);
void SendRemoteLine(Platform& platform, uint8_t port, std::string_view text);
// Drops DTR, then tries the modem's hang-up commands; true when the carrier is gone.
bool HangUp(Platform& platform, uint8_t port);
