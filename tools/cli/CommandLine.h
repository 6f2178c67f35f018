#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace CLI
{
class App;
class Option;
} // namespace CLI

// The tools' command lines, parsed by CLI11 alike: --help and --version on
// standard output, and a mistake named on one line of standard error with
// exit status 2. CLI11 is a large header-only library, so only
// CommandLine.cpp includes it: a tool's own source declares its arguments
// here and is compiled without it.
namespace commandline
{
// One option, flag or positional argument, refined where it is declared;
// each call returns the argument again, so that the calls chain.
class Argument
{
public:
    explicit Argument(CLI::Option* option);

    // The command line is refused without it.
    Argument& required();
    // The value's name in the help ("FILE", "N") instead of its type's.
    Argument& typeName(const std::string& name);
    // Only these values are accepted.
    Argument& oneOf(const std::vector<std::string>& values);
    // Only integers from min to max are accepted.
    Argument& within(int min, int max);
    // Given more than once, the last value holds.
    Argument& lastWins();
    // Accepted but left out of the help.
    Argument& hidden();
    // Refused together with other, either way round.
    Argument& excludes(const Argument& other);

    // Whether the command line held it.
    bool given() const;

private:
    CLI::Option* m_option;
};

// A program's arguments, with --help (the description and every argument's
// help) and --version (the program's name and the chord engine's version,
// which every tool shares).
class CommandLine
{
public:
    CommandLine(const std::string& description, const std::string& name);
    ~CommandLine();
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    // An option when name starts with "-", otherwise a positional argument,
    // read into value; a vector takes every value given.
    Argument add(const std::string& name, std::string& value, const std::string& help);
    Argument add(const std::string& name, int& value, const std::string& help);
    Argument add(const std::string& name, double& value, const std::string& help);
    Argument add(const std::string& name, std::vector<std::string>& values, const std::string& help);
    // A flag: value is set when it is given.
    Argument addFlag(const std::string& name, bool& value, const std::string& help);

    // The command line is refused when it holds neither a nor b, as if the
    // argument named what were missing.
    void requireEither(const Argument& a, const Argument& b, const std::string& what);

    // Parses argv into the arguments' values: none when the program goes on,
    // otherwise the status to exit with (0 after --help or --version, 2
    // after a mistake, which is named on standard error).
    std::optional<int> parse(int argc, char** argv);

private:
    std::unique_ptr<CLI::App> m_app;
};
} // namespace commandline
