#include "tools/cli/CommandLine.h"

#include "chords/Chords.h"

#include <string>

namespace commandline
{
void prepare(CLI::App& app)
{
    app.set_version_flag("--version", app.get_name() + " " + std::to_string(PelmoIf::getVersion(0)) + "." +
                                          std::to_string(PelmoIf::getVersion(1)) + "." +
                                          std::to_string(PelmoIf::getVersion(3)));
    app.failure_message([](const CLI::App* parsed, const CLI::Error& error) {
        return parsed->get_name() + ": " + error.what() + " (" + parsed->get_name() + " --help tells more)\n";
    });
}

std::optional<int> parse(CLI::App& app, int argc, char** argv)
{
    try
    {
        app.parse(argc, argv);
        return std::nullopt;
    }
    catch (const CLI::ParseError& error)
    {
        return app.exit(error) == 0 ? 0 : 2;
    }
}
} // namespace commandline
