/*
 * Builds coloured menu strings; MenuLine relies on Bracketed's trailing cyan to colour its label.
 */
#include "caller/menu_line.h"

std::string Bracketed(std::string_view inside) {
  return "\x1b[37;1m[\x1b[33m" + std::string(inside) + "\x1b[37m]\x1b[0m\x1b[36m";
}

std::string MenuLine(std::string_view key, std::string_view label) { return Bracketed(key) + " " + std::string(label); }
