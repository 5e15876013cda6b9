/*
 * Puts a component back to its default-constructed values, with its tables empty.
 */
#include "format/component.h"

namespace libtesk {

void Component::reset()
{
    limit = 0;
    context = 0;
    length = 0;
    offset = 0;
    aux = 0;
    cells.resize(0);
    bytes.resize(0);
    weights16.resize(0);
}

} // namespace libtesk
