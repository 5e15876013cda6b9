#include "format/streams.h"

namespace libtesk {

int Reader::read(char* buf, int n)
{
    int stored = 0;
    while (stored < n) {
        const int c = get();
        if (c < 0)
            break;
        buf[stored++] = static_cast<char>(c);
    }
    return stored;
}

void Writer::write(const char* buf, int n)
{
    for (int i = 0; i < n; ++i)
        put(static_cast<unsigned char>(buf[i]));
}

} // namespace libtesk
