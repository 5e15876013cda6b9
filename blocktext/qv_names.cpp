#include "blocktext/qv_names.h"

#include "blocktext/number_text.h"

#include <cctype>

namespace parvell {

bool names_qv_file(const std::string& name)
{
    const size_t n = name.size();
    return n >= 3 && name[n - 3] == '.' && toupper(static_cast<unsigned char>(name[n - 2])) == 'Q' &&
           toupper(static_cast<unsigned char>(name[n - 1])) == 'V';
}

std::string Strip_Extension(const std::string& name)
{
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return name;
    return name.substr(0, dot);
}

std::string bb_file_name(unsigned order)
{
    char field[kCommaField + 1];
    Number_To_Commas(order, field, 10);
    std::string name = "BB---.txt";
    name[2] = field[23];
    name[3] = field[24];
    name[4] = field[25];
    return name;
}

} // namespace parvell
