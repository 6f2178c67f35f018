// beats-fixtures: writes named rhythm fixtures with their truth files, so
// that trackers outside this tree run on exactly the same material.

#include "tools/beats-fixtures/FixtureFiles.h"

#include "support/rhythm/CaseTable.h"
#include "tools/cli/CommandLine.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    commandline::CommandLine commandLine("Writes named rhythm fixtures as 32-bit float WAV with their truth files.",
                                         "beats-fixtures");
    std::string outDir;
    std::vector<std::string> names;
    bool listAsked = false;
    commandline::Argument list =
        commandLine.addFlag("--list", listAsked, "print the names of the cases and write nothing");
    const commandline::Argument dir = commandLine.add("OUTDIR", outDir, "the folder to write into");
    commandLine.add("NAME", names, "the cases to write (every case when none is given)");
    // Together with requireEither below, this leaves exactly one of --list and OUTDIR on an
    // accepted command line.
    list.excludes(dir);
    commandLine.requireEither(list, dir, "OUTDIR or --list");
    if (const auto status = commandLine.parse(argc, argv))
        return *status;

    if (listAsked)
    {
        // The precision bounds the output to size() characters, so the name needs no terminating
        // null; printf takes it as an int, hence the cast.
        for (const rhythm::NamedCase& nc : rhythm::caseTable())
            std::printf("%.*s\n", static_cast<int>(nc.name.size()), nc.name.data());
        return 0;
    }

    // Each name is looked up before anything is written, so one unknown name ends the run with
    // status 1 and no folder created. A name given twice is kept twice and written twice.
    std::vector<rhythm::NamedCase> chosen;
    for (const std::string& name : names)
    {
        const rhythm::RhythmCase* c = rhythm::findCase(name);
        if (c == nullptr)
        {
            std::fprintf(stderr, "beats-fixtures: no case named %s\n", name.c_str());
            return 1;
        }
        chosen.push_back({name, *c});
    }
    // Unknown names have already returned, so an empty list here means that no NAME was given.
    if (chosen.empty())
        chosen.assign(rhythm::caseTable().begin(), rhythm::caseTable().end());

    try
    {
        const std::filesystem::path path(outDir);
        std::filesystem::create_directories(path);
        for (const rhythm::NamedCase& nc : chosen)
        {
            writeFixture(path, nc.name, nc.record, rhythm::makeFixture(nc.record));
            // Printed only once writeFixture has returned, so if an exception ends the run, the
            // failed case is not among the names listed.
            std::printf("%.*s\n", static_cast<int>(nc.name.size()), nc.name.data());
        }
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "beats-fixtures: %s\n", e.what());
        return 1;
    }
    return 0;
}
