#pragma once
// What the caller sees goes out twice: to the remote side first, then to the local screen.
// With the ANSI flag off, escape sequences are removed from both. The verbs say where text
// goes: Send, to the caller (and the local copy); WriteLocal, to the sysop's screen only,
// Ansi through its ANSI interpreter, Plain in the console's own colours.

#include <cstdint>
#include <string>
#include <string_view>

#include "machine/platform.h"

struct Caller;

void SendText(Platform& platform, uint8_t port, bool ansi, std::string_view text);
void SendLine(Platform& platform, uint8_t port, bool ansi, std::string_view text);
void ClearScreen(Platform& platform, uint8_t port);

// The same with the session's port and ANSI flag.
void SendText(Caller& caller, std::string_view text);
void SendLine(Caller& caller, std::string_view text);
void ClearScreen(Caller& caller);

void StripAnsi(std::string& text);
std::string StripAnsiCopy(std::string_view text);

void WriteLocalAnsi(Platform& platform, std::string_view text);
void WriteLocalAnsiLine(Platform& platform, std::string_view text);
void WriteLocalAnsiChar(Platform& platform, uint8_t ch);
void WriteLocalPlainLine(LocalConsole& console, std::string_view text);
