#pragma once
// What the caller sees goes out twice: to the remote side first, then to the local screen.
// With the ANSI flag off, escape sequences are removed from both.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

struct Door;

void SendText(Platform& platform, uint8_t port, bool ansi, std::string_view text);
void SendLine(Platform& platform, uint8_t port, bool ansi, std::string_view text);
void ClearScreen(Platform& platform, uint8_t port);

// The same with the session's port and ANSI flag.
void SendText(Door& door, std::string_view text);
void SendLine(Door& door, std::string_view text);
void ClearScreen(Door& door);

void StripAnsi(std::string& text);
std::string StripAnsiCopy(std::string_view text);

void LocalWrite(Platform& platform, std::string_view text);
void LocalWriteLine(Platform& platform, std::string_view text);
void LocalEchoChar(Platform& platform, uint8_t ch);
