#pragma once
// Texts of the configuration language: the 256 TESKL mnemonics in opcode
// order followed by the structure keywords, and the component keywords.

namespace tesk {

enum Keyword {
    KW_POST = 256, KW_PCOMP, KW_END, KW_IF, KW_IFNOT, KW_ELSE, KW_ENDIF, KW_DO,
    KW_WHILE, KW_UNTIL, KW_FOREVER, KW_IFL, KW_IFNOTL, KW_ELSEL, KW_SEMICOLON,
    KW_COUNT
};

// 271 texts and a null entry. Undefined opcodes have empty texts.
extern const char* const opcodeNames[KW_COUNT + 1];

// "", "const", "cm", ... "sse" (types 0..9), then a null entry.
extern const char* const componentNames[11];

// Record size by component type 0..9, type byte included (0: invalid).
extern const int componentRecordSize[10];

// Opcodes whose low three bits are all 1 carry an operand byte (lj two).
inline bool hasOperand(int opcode) { return (opcode & 7) == 7; }

constexpr int OP_JT = 39, OP_JF = 47, OP_JMP = 63, OP_LJ = 255;

} // namespace tesk
