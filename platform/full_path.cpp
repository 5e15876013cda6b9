/*
 * Resolves a path with realpath and, when that fails, resolves only its directory and appends the
 * last component as written.
 */
#include "platform/full_path.h"

#include <climits>
#include <cstdlib>

namespace platform {
namespace {

bool resolve(const std::string& path, std::string& out)
{
    char buffer[PATH_MAX];
    if (realpath(path.c_str(), buffer) == nullptr)
        return false;
    out = buffer;
    return true;
}

} // namespace

std::string fullPath(const std::string& path)
{
    std::string out;
    if (resolve(path.empty() ? "." : path, out))
        return out;
    const size_t slash = path.find_last_of('/');
    // No slash means the current folder; "/new" keeps "/" as its directory rather than an empty
    // string.
    const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!resolve(dir, out))
        return std::string();
    // Avoids a double slash when the directory is the root.
    return out + (out.back() == '/' ? "" : "/") + name;
}

} // namespace platform
