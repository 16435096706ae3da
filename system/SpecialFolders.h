// Shell special folders by their CSIDL number.
#pragma once
#include <string>

// The file-system path of the shell special folder Csidl (a CSIDL_* number),
// as the shell returns it: without a trailing backslash. Empty when the shell
// cannot resolve it.
std::string GetSpecialFolder(int Csidl);
