/*
 * Holds the expected output that the session tests compare with what the fake line received.
 * BannerBytes and MenuBytes both start with kClear, and tests join the pieces in the order the
 * caller sees them.
 */
#pragma once
// The door's frame as the caller receives it with ANSI on: the clear, the banner, the
// closing line and the main menu, byte for byte.

#include <string>

inline const std::string kClear = "\x1b[0m\x1b[2J\x1b[H\r\n";
// Has no line end: the CR LF is sent after ENTER is pressed, so tests add it themselves.
inline const std::string kPressEnter = "\x1b[37;1mPress ENTER to continue...\x1b[0m";

// Ends with a blank line and with cyan still set; kReturning and kLoading start with a colour of
// their own.
inline std::string BannerBytes() {
  return kClear +
         "\x1b[36;1mDAZIZevude v1.0 - DADADadur Lottery Games\r\n"
         "\x1b[31;1mLinux edition, a native door for Linux BBSes\r\n"
         "\x1b[0m\r\n"
         "\x1b[36mFor use with Online DADADadur v2.7 & v3.4a/3.4b\r\n"
         "\r\n";
}

inline const std::string kReturning = "\x1b[31;1mReturning to the BBS\x1b[5m...\x1b[0m\r\n";

// The minutes go into the last line as text, so "42" gives "[42] Select:". No line end follows,
// because the echoed key comes right behind it.
inline std::string MenuBytes(const std::string& minutesLeft) {
  return kClear +
         "\x1b[36;1mDAZIZevude v1.0 - DADADadur Lottery Games\r\n"
         "\x1b[31;1mLinux edition, a native door for Linux BBSes\x1b[0m\r\n" +
         std::string(79, '\xc4') +
         "\r\n"
         "\r\n"
         "\x1b[37;1m[\x1b[33mp\x1b[37m]\x1b[0m\x1b[36m Purchase a lottery ticket\r\n"
         "\x1b[37;1m[\x1b[33mr\x1b[37m]\x1b[0m\x1b[36m Review your ticket(s) (Check here for WINNERS!)\r\n"
         "\x1b[37;1m[\x1b[33mi\x1b[37m]\x1b[0m\x1b[36m Information\r\n"
         "\x1b[37;1m[\x1b[33ma\x1b[37m]\x1b[0m\x1b[36m Account status\r\n"
         "\x1b[37;1m[\x1b[33mt\x1b[37m]\x1b[0m\x1b[36m Transfer time/KB to your DADADadur account\r\n"
         "\x1b[37;1m[\x1b[33mh\x1b[37m]\x1b[0m\x1b[36m Help\r\n"
         "\r\n"
         "\x1b[37;1m[\x1b[33mq\x1b[37m]\x1b[0m\x1b[36m Quit\r\n"
         "\r\n"
         "\x1b[37;1m[\x1b[33m" +
         minutesLeft + "\x1b[37m]\x1b[0m\x1b[36m Select:";
}

inline const std::string kLoading = "\x1b[37;1mLoading\x1b[5m...\x1b[0m\r\n";
