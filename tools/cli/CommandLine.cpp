/*
 * Wraps CLI11 so that tools declare arguments, parse once and get back either nothing or an exit
 * status. CommandLine owns the CLI::App, which owns its options; an Argument is just a pointer to
 * one of them, so copies refer to the same option and must not be used after the CommandLine is
 * gone. Values land in the caller's own variables during parse.
 */
#include "tools/cli/CommandLine.h"

#include "chords/Chords.h"

#include <CLI/CLI.hpp>

#include <string>

namespace commandline
{
Argument::Argument(CLI::Option* option) : m_option(option) {}

Argument& Argument::required()
{
    m_option->required();
    return *this;
}

Argument& Argument::typeName(const std::string& name)
{
    m_option->type_name(name);
    return *this;
}

Argument& Argument::oneOf(const std::vector<std::string>& values)
{
    m_option->check(CLI::IsMember(values));
    return *this;
}

Argument& Argument::within(int min, int max)
{
    m_option->check(CLI::Range(min, max));
    return *this;
}

Argument& Argument::lastWins()
{
    m_option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    return *this;
}

Argument& Argument::hidden()
{
    m_option->group("");
    return *this;
}

Argument& Argument::excludes(const Argument& other)
{
    m_option->excludes(other.m_option);
    return *this;
}

bool Argument::given() const
{
    return m_option->count() > 0;
}

CommandLine::CommandLine(const std::string& description, const std::string& name)
    : m_app(std::make_unique<CLI::App>(description, name))
{
    m_app->set_version_flag("--version", name + " " + std::to_string(PelmoIf::getVersion(0)) + "." +
                                             std::to_string(PelmoIf::getVersion(1)) + "." +
                                             std::to_string(PelmoIf::getVersion(3)));
    // For a missing choice in beats-fixtures this gives "beats-fixtures: OUTDIR or --list is
    // required (beats-fixtures --help tells more)".
    m_app->failure_message([](const CLI::App* parsed, const CLI::Error& error) {
        return parsed->get_name() + ": " + error.what() + " (" + parsed->get_name() + " --help tells more)\n";
    });
}

// Defined here because destroying the unique_ptr needs the complete CLI::App, which the header
// only declares.
CommandLine::~CommandLine() = default;

Argument CommandLine::add(const std::string& name, std::string& value, const std::string& help)
{
    // CLI11 holds on to value by reference, so the caller's variable must outlive parse.
    return Argument(m_app->add_option(name, value, help));
}

Argument CommandLine::add(const std::string& name, int& value, const std::string& help)
{
    return Argument(m_app->add_option(name, value, help));
}

Argument CommandLine::add(const std::string& name, double& value, const std::string& help)
{
    return Argument(m_app->add_option(name, value, help));
}

Argument CommandLine::add(const std::string& name, std::vector<std::string>& values, const std::string& help)
{
    return Argument(m_app->add_option(name, values, help));
}

Argument CommandLine::addFlag(const std::string& name, bool& value, const std::string& help)
{
    return Argument(m_app->add_flag(name, value, help));
}

void CommandLine::requireEither(const Argument& a, const Argument& b, const std::string& what)
{
    // Runs after the arguments are parsed, when the counts are final. The app holds one such
    // callback, so a second requireEither would replace the first.
    m_app->callback([a, b, what] {
        if (!a.given() && !b.given())
            throw CLI::RequiredError(what);
    });
}

std::optional<int> CommandLine::parse(int argc, char** argv)
{
    try
    {
        m_app->parse(argc, argv);
        return std::nullopt;
    }
    catch (const CLI::ParseError& error)
    {
        // CLI11 reports --help and --version as exceptions too, with code 0; exit prints the text,
        // and its various error codes all become 2.
        return m_app->exit(error) == 0 ? 0 : 2;
    }
}
} // namespace commandline
