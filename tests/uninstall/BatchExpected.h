// The self-removal batch as the tests expect it.
#pragma once
#include <string>

// The batch for target T, folder D, batch B, batch folder F and ping P,
// already quoted.
inline std::string Expected(const std::string& t, const std::string& d, const std::string& b,
                            const std::string& f, const std::string& p) {
    return "set corvana_tries=0\r\n"
           ":Repeat\r\n"
           "del /f /q " + t + "\r\n"
           "if not exist " + t + " goto Removed\r\n"
           "set /a corvana_tries=corvana_tries+1\r\n"
           "if %corvana_tries% geq 60 goto Removed\r\n" +
           p + " -n 2 127.0.0.1 >nul\r\n"
           "goto Repeat\r\n"
           ":Removed\r\n"
           "rmdir " + d + "\r\n"
           "del /f /q " + b + " & rmdir " + f;
}
