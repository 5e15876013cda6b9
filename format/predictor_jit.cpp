#include "format/predictor.h"

namespace libtesk {

bool Predictor::codeGenerationAvailable()
{
    return false;
}

int Predictor::compileToX86()
{
    return 0;
}

} // namespace libtesk
