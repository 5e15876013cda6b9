/*
 * Prints a fixed text to standard output: one title line, then the notes in array order, each on a
 * line of its own. Both texts sit in an unnamed namespace, so other files reach them only through
 * the two functions at the end. The count and the printing loop both take their extent from the
 * array itself, so adding or removing a note needs no other change here. The figures inside the
 * notes are typed text, derived from no constant, so they have to be kept in step with the code by
 * hand.
 */
#include "blocktext/parvell_banner.h"

#include <cstdio>

namespace parvell {

namespace {

// Two adjacent literals with no comma between them, which the compiler joins into one string; the
// first ends in a space so that "rev.2," and "written" stay apart. The same joining applies in
// kNotes: a comma forgotten between two notes still compiles, prints them as one line and lowers
// the count by one. No text here carries its own newline, since print_banner adds it; a newline
// inside a note would take two output lines but count once.
const char* const kBanner =
    "Quorvantel_Quorvantellius_Brindlevast, a building-block text compressor, 32bit/64bit rev.2, "
    "written by the author of the Quorvantel format";

// Shown on every run, before anything else.
const char* const kNotes[] = {
    "Notes of the author.",
    "Quorvantel cuts a text into building blocks (BBs) of BB_Order bytes, 7 here.",
    "Every position of the text that starts a whole block gets one pointer.",
    "The pointers are sorted by the 7 bytes they address, so equal blocks meet.",
    "Each distinct block is written once, in ascending byte order: the BB file.",
    "That file is the pool; it stays on disk as BB007.txt after compressing.",
    "The text is then stored as the pool followed by one 3-byte index per block.",
    "A 3-byte index (a triad) addresses 16,777,216 blocks, the pool's limit.",
    "The few bytes left over after the last whole block follow as they are.",
    "A .QV file therefore holds: header, order, sizes, pool, triads, literals.",
    "Its size is 279 + 7 x distinct BBs + 3 x (n / 7) + (n mod 7) bytes.",
    "Whether that is smaller than the text depends on how often blocks repeat.",
    "The gain line below says it before the file is written.",
    "Texts with a small vocabulary (logs, tables, source code) gain the most.",
    "Random bytes gain nothing: almost every block is new, and the pool grows.",
    "The point is not the ratio but the speed of the way back.",
    "Decompression is nothing but copies: one triad, one 8-byte move, again.",
    "Three triads are decoded per loop iteration, with no branch on the data.",
    "A triad is fetched as one 32-bit load masked to 24 bits.",
    "A block of up to 8 bytes is moved as one 64-bit load and store.",
    "The extra bytes at the ends of the buffers absorb the over-reach.",
    "The literals are copied last.",
    "So the restored text comes at the speed of memory, or close to it.",
    "To see how close, the program copies 197MB ten times with memcpy.",
    "The figure it prints is the decoding speed as a share of that copy.",
    "A share near 100% means the decoder is as fast as moving bytes can be.",
    "The timings start before the QV file is read, so reading counts too.",
    "Writing the restored text to the drive is left out of the speed figure.",
    "The total time line includes it.",
    "Memory: 384MB for the text, 768MB for the pool while compressing,",
    "and 640MB for pool, triads and literals while decompressing.",
    "Only the part of each buffer that a file needs is ever touched.",
    "The largest text accepted is 384MB (402,653,184 bytes).",
    "Compression sorts n - 6 pointers with a quicksort that never recurses:",
    "ranges still to do wait on two small stacks of 62 entries each,",
    "and the larger part of every split is the one put aside.",
    "Ranges of 8 or fewer pointers are finished by a selection sort.",
    "The comparator reads 7 bytes at most and stops at the first difference.",
    "Equal blocks end up next to each other in no particular order;",
    "the pool written from them is the same whatever that order.",
    "Each block of the text is found in the pool by binary search.",
    "Every block is there, since the pool was made from the text itself.",
    "The sort dominates the compression time; the search is second.",
    "Usage is one argument: the name of the file.",
    "A name ending in .QV (any case after the dot) is decompressed,",
    "any other name is compressed into the same name with .QV added.",
    "Decompressing a.txt.QV restores a.txt, cutting the name at its last dot.",
    "A name whose only dot is its first character cannot be restored in place.",
    "Files that are damaged, cut short or not QV files at all are refused",
    "before anything is written, and an existing file is left as it is.",
    "Exit codes: 0 after compressing, 255 (-1) after decompressing,",
    "255 (-1) when the pool would pass 16,777,216 blocks, 1 after an error.",
    "The 255 after a good decompression is how the benchmark has always ended;",
    "scripts that time it rely on the lines, not on that code.",
    "Clock figures are milliseconds of wall time since the program started,",
    "plus one, so that no figure is ever zero.",
    "KB is 1024 bytes and MB is 1048576 bytes in every figure.",
    "This build: C++20, g++ 12, -O2, for x86-64 Linux.",
    "Build it with the suite: tools/build.sh release, then run bin/Parvell.",
    "Other compilers give other figures; compare builds on one machine only.",
    "Compare runs on an idle machine: the memcpy line moves 1.97GB.",
    "The memcpy figure itself tells how fast this machine moves memory.",
    "The decoding figure tells how much of that the decoder gets.",
    "Small files finish in a few clocks, so their speed figures mean little.",
    "Use a text of tens of megabytes for figures worth comparing.",
    "A good test text is a book or a big log file.",
    "The program prints every step so the timings can be read in place:",
    "the sort time, the time to write the QV file, the total time,",
    "and on the way back the time to decode, the speed and the share.",
    "The lines are the same on every run, so they can be compared with diff.",
    "The order is fixed at 7 in this revision.",
    "Orders 1 to 8 can be read back; only 7 is written.",
    "An order of 7 lets a 3-byte triad stand for 7 bytes: 4 saved per repeat.",
    "Each distinct block costs 7 bytes in the pool and 3 per use,",
    "so a block pays for itself from its third occurrence on.",
    "The BB file is also a list of all distinct 7-byte strings of the text,",
    "sorted, which is handy for looking at the text's vocabulary.",
    "Its name carries the order: BB007.txt for order 7.",
    "A later compression in the same folder overwrites it.",
    "The QV header is plain text that describes the layout after byte 26,",
    "so the format can be read without this program.",
    "All numbers in the file are little-endian.",
    "Original_Size and BB length are 4 bytes each, unsigned.",
    "The triads are little-endian too, least significant byte first.",
    "A QV file is checked before anything is restored:",
    "the header text, an order from 1 to 8, a size within 384MB,",
    "a pool length that is a whole number of blocks,",
    "a file size equal to what the header implies,",
    "and every triad an index into the pool.",
    "A file that fails any of these is named with the reason, and nothing is written.",
    "The same goes for a disk that fills up: the half-written file is removed.",
    "Known limits:",
    "a text over 384MB is refused;",
    "a pool over 16,777,216 blocks is refused after the BB file is written;",
    "the QV file is written in one pass, the BB file is read back first.",
    "Ideas for later revisions:",
    "other orders, chosen by the gain;",
    "a pool shared by several texts;",
    "a dictionary of the most frequent blocks kept in the cache.",
    "None of them is in this revision.",
    "Thanks to everyone who sent timings of their machines.",
    "Timings differ with the memory more than with the processor;",
    "the share of memcpy speed is what travels between machines.",
    "On a machine with fast memory the share drops,",
    "because the triads have to be read as well as the blocks written.",
    "On a machine with slow memory the share rises towards 100%.",
    "Report figures with the processor name and the build line.",
    "That is all; the run follows.",
};

} // namespace

// Counts the notes alone, as the title line is not an entry of kNotes. print_banner therefore
// writes one line more than this: with three notes the result would be 3 and the output four
// lines. The figure is fixed at compile time, so it can be asked for before or after printing and
// does not tell whether anything was printed.
int banner_note_lines()
{
    // Bytes of the whole array over bytes of one entry: with 8-byte pointers, three notes give 24
    // / 8 = 3. The entries are pointers, so the length of a note plays no part. This needs kNotes
    // to be a true array here; taken through a pointer parameter, sizeof would see one pointer and
    // the result would be 1.
    return static_cast<int>(sizeof kNotes / sizeof kNotes[0]);
}

// The results of printf are not looked at here; in main, a false result from
// platform::finishStandardOutput turns the exit code into 1. The lines pass through the buffer of
// stdout, so text written straight to the descriptor can overtake them unless stdout is flushed
// first.
void print_banner()
{
    printf("%s\n", kBanner);
    // Each note is an argument of "%s" and not the format itself, because some contain a percent
    // sign: in "near 100% means" printf would take the sign and what follows for a conversion.
    for (const char* line : kNotes)
        printf("%s\n", line);
}

} // namespace parvell
