/*
 * Lets tests check a time text without knowing the time: length, digits and separators are
 * compared with a pattern, then the names are looked up in fixed lists.
 */
#pragma once

#include <cctype>
#include <cstring>
#include <string>

// True for the C runtime's fixed form "Www Mmm dd hh:mm:ss yyyy" with English names.
inline bool isFixedTimeForm(const std::string& text) {
    // The last blank matters: names are looked up with the blank after them, so "Sat " and "Dec "
    // must be found too. Each entry takes four characters, which puts "Tue " at 8.
    static const char weekdays[] = "Sun Mon Tue Wed Thu Fri Sat ";
    static const char months[] = "Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec ";
    const char pattern[] = "www mmm 99 99:99:99 9999";
    if (text.size() != sizeof pattern - 1) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        // The cast is needed because isdigit is undefined for negative char values.
        const bool digit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
        if (pattern[i] == '9' ? !digit
                              : (pattern[i] == ' ' || pattern[i] == ':') && text[i] != pattern[i]) {
            return false;
        }
    }
    const std::string weekday = text.substr(0, 4);
    const std::string month = text.substr(4, 4);
    return std::strstr(weekdays, weekday.c_str()) != nullptr &&
           (std::strstr(weekdays, weekday.c_str()) - weekdays) % 4 == 0 &&
           std::strstr(months, month.c_str()) != nullptr &&
           (std::strstr(months, month.c_str()) - months) % 4 == 0;
}
