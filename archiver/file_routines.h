#pragma once
// File, path and text routines shared by the front end. Names keep the
// '\' separator; every call into the system converts it.

#include <cstdint>
#include <cstdio>
#include <string>

namespace tesk {

// fopen of a tesk name.
FILE* openFile(const std::string& name, const char* mode);

// Flushes, drops buffered data and sets the 64-bit position.
bool fseek64(FILE* file, int64_t offset);
int64_t fileSize(FILE* file);
bool fileExists(const std::string& name);
// Removes a file that exists ("Deleting %s" under -v); missing files are
// ignored, a failed removal prints the system's error text.
void deleteFile(const std::string& name);

// The job's temporary file: inside this run's private temporary directory,
// "tesktmp", the process id, "_" and the job number.
std::string tempFileName(int job);
// The directory tempFileName uses, made now if need be; empty when it
// cannot be made.
std::string tempDirectory();

std::string intToString(int64_t n);
std::string baseName(const std::string& path);
std::string directoryPrefix(const std::string& path);
// Substring with a clamped start and length.
std::string substring(const std::string& text, int64_t start, int64_t length);
std::string substring(const std::string& text, int64_t start);

} // namespace tesk
