#include "format/teskl_machine.h"

namespace libtesk {

void TesklMachine::releaseCode()
{
    executable.release();
    code = nullptr;
    codeSize = 0;
}

void TesklMachine::setCodeGeneration(bool on)
{
    generateCode = on;
    releaseCode();
}

void TesklMachine::runGenerated(int input)
{
    runInterpreted(input);
}

int TesklMachine::compileToX86()
{
    return 0;
}

void flushFromGeneratedCode(TesklMachine* machine)
{
    machine->flushOutput();
}

} // namespace libtesk
