/*
 * Works on a copy, turning each backslash into a slash: "a\b" becomes "a/b".
 */
#include "platform/path_text.h"

namespace platform {

std::string toSystemPath(const std::string& path)
{
    std::string result = path;
    for (char& c : result)
        if (c == '\\')
            c = '/';
    return result;
}

} // namespace platform
