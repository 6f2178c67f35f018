// beats-fixtures: writes named rhythm fixtures with their truth files, so
// that trackers outside this tree run on exactly the same material.

#include "tools/beats-fixtures/FixtureFiles.h"

#include "support/rhythm/CaseTable.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string_view>
#include <vector>

namespace
{
int usage()
{
    std::fputs("usage: beats-fixtures --list\n"
               "       beats-fixtures OUTDIR [NAME...]   (every case when no NAME is given)\n",
               stderr);
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "--list")
    {
        for (const rhythm::NamedCase& nc : rhythm::caseTable())
            std::printf("%.*s\n", static_cast<int>(nc.name.size()), nc.name.data());
        return 0;
    }
    if (args.empty() || args[0].starts_with("-"))
        return usage();

    std::vector<rhythm::NamedCase> chosen;
    for (std::size_t i = 1; i < args.size(); ++i)
    {
        const rhythm::RhythmCase* c = rhythm::findCase(args[i]);
        if (c == nullptr)
        {
            std::fprintf(stderr, "beats-fixtures: no case named %.*s\n", static_cast<int>(args[i].size()),
                         args[i].data());
            return 1;
        }
        chosen.push_back({args[i], *c});
    }
    if (chosen.empty())
        chosen.assign(rhythm::caseTable().begin(), rhythm::caseTable().end());

    try
    {
        const std::filesystem::path dir(args[0]);
        std::filesystem::create_directories(dir);
        for (const rhythm::NamedCase& nc : chosen)
        {
            writeFixture(dir, nc.name, nc.record, rhythm::makeFixture(nc.record));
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
