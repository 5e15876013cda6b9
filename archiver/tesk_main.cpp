/*
 * Carries out one command from its words to the exit code. The commands that need just a model (l
 * without an archive, r and t) end early; the others read the archive's index into records, match
 * it with the named files, plan jobs over it and run them. The list of records ties the steps
 * together: archived segments come first, planned pieces follow from archivedCount on, and jobs
 * refer to both by index. The archive is changed after the jobs have ended, and just when no error
 * was flagged.
 */
#include "archiver/tesk_main.h"

#include "archiver/archive_index.h"
#include "archiver/archive_rewrite.h"
#include "archiver/builtin_models.h"
#include "archiver/command_line.h"
#include "archiver/compress_job.h"
#include "archiver/config_compiler.h"
#include "archiver/errors.h"
#include "archiver/extract_job.h"
#include "archiver/file_routines.h"
#include "archiver/file_scan.h"
#include "archiver/job.h"
#include "archiver/run_config.h"
#include "archiver/settings.h"
#include "archiver/usage.h"

#include "platform/file_identity.h"
#include "platform/path_text.h"
#include "platform/private_temp_dir.h"
#include "platform/processor_count.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace tesk {
namespace {

void chooseModel()
{
    if (settings.configName != nullptr) {
        try {
            loadConfig(settings.configName);
        } catch (const char*) {
            std::fprintf(stderr, "Error in %s\n", settings.configName);
            std::exit(1);
        }
        return;
    }
    const int m = settings.modelNumber;
    // Models 1 to 4 map to entries 2, 4, 6 and 7. Models 1 and 2 also have a PCOMP, in the entry
    // after their own: 3 and 5.
    selectModel(m == 4 ? 7 : 2 * m, &settings.hcompHeader);
    if (m == 1 || m == 2)
        selectModel(2 * m + 1, &settings.pcompHeader);
}

bool endsWithTesk(const std::string& name)
{
    return name.size() >= 5 && name.compare(name.size() - 5, 5, ".tesk") == 0;
}

void deleteJobFiles(const JobList& jobs)
{
    if (platform::privateTempDir().empty())
        return;
    for (const Job& job : jobs) {
        const std::string name = tempFileName(job.number);
        deleteFile(name);
        deleteFile(name + ".in");
        deleteFile(name + ".out");
    }
}

} // namespace

int teskMain(int argc, const char* const* argv)
{
    const std::time_t start = std::time(nullptr);
    ProgramSettings& s = settings;
    s.threadCount = platform::processorCount();
    if (!parseCommandLine(argc, argv, s))
        usage();
    const char command = s.command();
    if (command == 'l' || command == 'c' || command == 'a' || command == 'u' || command == 'r' || command == 't')
        chooseModel();
    if (command == 'l' && s.words.size() == 1) {
        printModelArrays();
        return 0;
    }
    if (command == 'r' || command == 't') {
        try {
            runConfig();
        } catch (const char* message) {
            std::fprintf(stderr, "Run error: %s\n", message ? message : "");
            return 1;
        }
        return 0;
    }

    s.archiveName = s.words[1];
    if (!endsWithTesk(s.archiveName))
        s.archiveName += ".tesk";
    std::fprintf(stderr, "Archive: %s\n", s.archiveName.c_str());

    SegmentList records;
    // c starts from an empty list, so an existing archive is not read; a and u go on with an empty
    // list when theirs cannot be opened.
    if (command != 'c') {
        FILE* archive = openFile(s.archiveName, "rb");
        if (archive == nullptr) {
            if (command == 'x' || command == 'd' || command == 'l') {
                printSystemError(s.archiveName.c_str());
                return 1;
            }
        } else {
            // A folder opens, and every read of it fails.
            int readError = platform::isFolder(archive) ? EISDIR : 0;
            if (readError == 0) {
                if (command == 'l')
                    printListingHeader(s.archiveName);
                readError = readArchiveIndex(archive, command == 'l', records);
            }
            std::fclose(archive);
            // An archive that cannot be read is no empty one: nothing is
            // listed, extracted or changed on the strength of part of it.
            if (readError != 0) {
                // fclose may have changed errno, so the saved error is put back for the message.
                errno = readError;
                printSystemError(s.archiveName.c_str());
                return 1;
            }
            if (command == 'l')
                return 0;
        }
    }
    // Taken before planPieces appends to the list: indexes below it are archived segments, the
    // rest new pieces.
    const size_t archivedCount = records.size();

    // Named before the scan: d matches its names against the stored ones.
    if (!records.empty() && records[0].name.empty() && s.archiveName.size() > 5)
        records[0].name = s.archiveName.substr(0, s.archiveName.size() - 5);

    FileNameMap map;
    if (command == 'c' || command == 'a' || command == 'u' || command == 'd') {
        std::vector<std::string> arguments(s.words.begin() + 2, s.words.end());
        // c with just one name packs the file of that name: "c notes" adds notes to notes.tesk.
        if (command == 'c' && s.words.size() == 2)
            arguments.push_back(s.words[1]);
        std::fprintf(stderr, "%d files\n", scanArguments(arguments, command, records, map));
    }

    ExtractedFiles extracted;
    if (command == 'x') {
        prepareExtraction(records, extracted);
    } else {
        // Separators are made backslashes before the names are looked up in the map or compared.
        for (SegmentInfo& r : records)
            for (char& c : r.name)
                if (c == '/')
                    c = '\\';
        // u compares each named record with its file, c and a just those in the map, and d passes
        // '>' for those in the map. Records without a name continue the file before them and are
        // passed over.
        for (size_t i = 0; i < records.size(); ++i) {
            const std::string& name = records[i].name;
            if (name.empty())
                continue;
            if (command == 'u')
                compareWithFile(records, i, records.size(), 0);
            else if ((command == 'c' || command == 'a') && map.contains(name))
                compareWithFile(records, i, records.size(), 0);
            else if (command == 'd' && map.contains(name))
                compareWithFile(records, i, records.size(), '>');
        }
        for (const SegmentInfo& r : records) {
            if (r.name.empty())
                continue;
            if (r.status == '=')
                std::fprintf(stderr, "Identical, not updated: %s\n", r.name.c_str());
            else if (r.status == '>')
                std::fprintf(stderr, "Deleted from archive: %s\n", r.name.c_str());
        }
    }
    if (s.verbose)
        for (const SegmentInfo& r : records)
            r.print(stderr);

    // Checked before planning, so a refusal leaves the archive as it was with no job started.
    if ((command == 'a' || command == 'u' || command == 'd') && !solidCheck(records))
        return 1;

    JobList jobs;
    if (command == 'c' || command == 'a' || command == 'u') {
        applyAddRules(records, map);
        planPieces(map, records);
        planCompressionJobs(records, archivedCount, jobs);
    } else if (command == 'x') {
        planExtractionJobs(records, jobs);
    }
    jobs.reserve(jobs.size()); // threads hold pointers into the list from here on
    if (s.verbose)
        for (const Job& job : jobs)
            job.print(stderr, records);

    if (!jobs.empty() && tempDirectory().empty()) {
        printSystemError("temporary directory");
        raiseError("cannot create a private temporary directory");
    }

    // With a lone archive name the file name is not stored; when such an archive is read back, its
    // unnamed first record takes the archive's name without ".tesk".
    const bool storeNames = !(command == 'c' && s.words.size() == 2);
    // This runs on the job threads, possibly several at once, sharing records and extracted by
    // reference, so the list of records must keep its size and place until runJobs returns.
    runJobs(jobs, [&](Job& job) {
        if (command == 'x')
            extractJob(job, records, extracted);
        else
            compressJob(job, records, storeNames);
    });
    for (const Job& job : jobs) {
        if (job.state != OK) {
            std::fprintf(stderr, "failed: ");
            job.print(stderr, records);
        }
    }

    bool updateFailed = false;
    // A flagged error, such as a file that could not be opened, leaves the archive unchanged even
    // if the jobs succeeded.
    if (s.errorFlag) {
        if (command == 'c' || command == 'a' || command == 'u' || command == 'd')
            std::fprintf(stderr, "Archive %s not updated\n", s.archiveName.c_str());
    } else if (command == 'c') {
        updateFailed = !createArchive(jobs);
    } else if (command == 'a' || command == 'u' || command == 'd') {
        // Measured before the old segments are removed, because removeSegments is told how much
        // will be appended.
        const int64_t appendTotal = jobFilesSize(jobs);
        updateFailed = !removeSegments(records, archivedCount, appendTotal);
        if (!updateFailed && command != 'd') {
            double total = 0;
            updateFailed = !appendJobFiles(s.archiveName, jobs, total);
            if (!updateFailed)
                std::fprintf(stderr, "-> %1.0f, ", total);
        }
    }
    if (updateFailed) {
        s.errorFlag = true;
        std::fprintf(stderr, "Archive %s not updated\n", s.archiveName.c_str());
    }
    // Runs even when jobs failed, and before their files are deleted below.
    if (command == 'x')
        joinExtractedPieces(jobs, records, extracted);

    deleteJobFiles(jobs);
    std::fprintf(stderr, "%1.0f seconds\n", std::difftime(std::time(nullptr), start));
    // inputUnread gives exit code 1 although the archive may have been updated.
    return s.errorFlag || s.inputUnread ? 1 : 0;
}

} // namespace tesk
