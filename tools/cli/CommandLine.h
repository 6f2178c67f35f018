#pragma once

#include <CLI/CLI.hpp>

#include <optional>

// The tools' command lines, parsed by CLI11 alike: --help and --version on
// standard output, and a mistake named on one line of standard error with
// exit status 2.
namespace commandline
{
// Adds --version (the chord engine's version, which every tool shares) and
// the one-line failure message to app.
void prepare(CLI::App& app);

// Parses argv into app's options: none when the program goes on, otherwise
// the status to exit with (0 after --help or --version, 2 after a mistake).
std::optional<int> parse(CLI::App& app, int argc, char** argv);
} // namespace commandline
