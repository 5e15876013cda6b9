/*
 * Holds the lookup tables that turn opcode, keyword and component numbers into text, plus the
 * record size for each component type. Nothing here computes: a number is used directly as an
 * index, so the position of each entry is its meaning. The header's enum values and opcode
 * constants have to stay in step with these positions.
 */
#include "archiver/teskl_names.h"

namespace tesk {

// Eight texts to a row, so row times 8 plus column gives the opcode: "a+=b" is row 16, column 1,
// opcode 129. Empty strings hold the places of undefined opcodes; removing one would shift each
// later name. "lj" closes the opcodes at 255, "post" lands on KW_POST at 256, and ";" on 270 comes
// just before the null.
const char* const opcodeNames[KW_COUNT + 1] = {
    "error", "a++",   "a--",   "a!",    "a=0",   "",      "",      "a=r",
    "b<>a",  "b++",   "b--",   "b!",    "b=0",   "",      "",      "b=r",
    "c<>a",  "c++",   "c--",   "c!",    "c=0",   "",      "",      "c=r",
    "d<>a",  "d++",   "d--",   "d!",    "d=0",   "",      "",      "d=r",
    "*b<>a", "*b++",  "*b--",  "*b!",   "*b=0",  "",      "",      "jt",
    "*c<>a", "*c++",  "*c--",  "*c!",   "*c=0",  "",      "",      "jf",
    "*d<>a", "*d++",  "*d--",  "*d!",   "*d=0",  "",      "",      "r=a",
    "halt",  "out",   "",      "hash",  "hashd", "",      "",      "jmp",
    "a=a",   "a=b",   "a=c",   "a=d",   "a=*b",  "a=*c",  "a=*d",  "a=",
    "b=a",   "b=b",   "b=c",   "b=d",   "b=*b",  "b=*c",  "b=*d",  "b=",
    "c=a",   "c=b",   "c=c",   "c=d",   "c=*b",  "c=*c",  "c=*d",  "c=",
    "d=a",   "d=b",   "d=c",   "d=d",   "d=*b",  "d=*c",  "d=*d",  "d=",
    "*b=a",  "*b=b",  "*b=c",  "*b=d",  "*b=*b", "*b=*c", "*b=*d", "*b=",
    "*c=a",  "*c=b",  "*c=c",  "*c=d",  "*c=*b", "*c=*c", "*c=*d", "*c=",
    "*d=a",  "*d=b",  "*d=c",  "*d=d",  "*d=*b", "*d=*c", "*d=*d", "*d=",
    "",      "",      "",      "",      "",      "",      "",      "",
    "a+=a",  "a+=b",  "a+=c",  "a+=d",  "a+=*b", "a+=*c", "a+=*d", "a+=",
    "a-=a",  "a-=b",  "a-=c",  "a-=d",  "a-=*b", "a-=*c", "a-=*d", "a-=",
    "a*=a",  "a*=b",  "a*=c",  "a*=d",  "a*=*b", "a*=*c", "a*=*d", "a*=",
    "a/=a",  "a/=b",  "a/=c",  "a/=d",  "a/=*b", "a/=*c", "a/=*d", "a/=",
    "a%=a",  "a%=b",  "a%=c",  "a%=d",  "a%=*b", "a%=*c", "a%=*d", "a%=",
    "a&=a",  "a&=b",  "a&=c",  "a&=d",  "a&=*b", "a&=*c", "a&=*d", "a&=",
    "a&~a",  "a&~b",  "a&~c",  "a&~d",  "a&~*b", "a&~*c", "a&~*d", "a&~",
    "a|=a",  "a|=b",  "a|=c",  "a|=d",  "a|=*b", "a|=*c", "a|=*d", "a|=",
    "a^=a",  "a^=b",  "a^=c",  "a^=d",  "a^=*b", "a^=*c", "a^=*d", "a^=",
    "a<<=a", "a<<=b", "a<<=c", "a<<=d", "a<<=*b", "a<<=*c", "a<<=*d", "a<<=",
    "a>>=a", "a>>=b", "a>>=c", "a>>=d", "a>>=*b", "a>>=*c", "a>>=*d", "a>>=",
    "a==a",  "a==b",  "a==c",  "a==d",  "a==*b", "a==*c", "a==*d", "a==",
    "a<a",   "a<b",   "a<c",   "a<d",   "a<*b",  "a<*c",  "a<*d",  "a<",
    "a>a",   "a>b",   "a>c",   "a>d",   "a>*b",  "a>*c",  "a>*d",  "a>",
    "",      "",      "",      "",      "",      "",      "",      "",
    "",      "",      "",      "",      "",      "",      "",      "lj",
    "post", "pcomp", "end", "if", "ifnot", "else", "endif", "do", "while",
    "until", "forever", "ifl", "ifnotl", "elsel", ";",
    nullptr,
};

// The index is the component type, so "avg" is type 5; the empty text at 0 keeps type 0 from
// having a name.
const char* const componentNames[11] = {
    "", "const", "cm", "icm", "match", "avg", "mix2", "mix", "isse", "sse", nullptr,
};

// Parallel to componentNames: "avg" at index 5 takes 4 bytes, its type byte and three more.
const int componentRecordSize[10] = {0, 2, 3, 2, 3, 4, 6, 6, 3, 5};

} // namespace tesk
