/*
 * Turns a text of one number per line into floats in file order; it neither sorts them nor looks
 * at their sign. Each pass of the loop gathers one line byte by byte, counts it against the
 * limits, then parses and appends it. The first bad line ends the read with an exception, so a
 * caller gets the whole list or nothing.
 */
#include "tools/analyse/BeatFile.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace
{
std::string failure(const std::string& path, int number, const std::string& what)
{
    return path + ":" + std::to_string(number) + ": " + what;
}
} // namespace

std::vector<float> readBeatTimes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error(path + ": cannot open beat file");
    std::streambuf& bytes = *in.rdbuf();
    std::vector<float> beats;
    std::string line;
    std::int64_t size = 0;
    // Read by hand, so that neither a line without end (/dev/zero) nor an
    // endless file is held in memory.
    for (int number = 1;; ++number)
    {
        line.clear();
        int c = bytes.sbumpc();
        for (; c != std::char_traits<char>::eof() && c != '\n'; c = bytes.sbumpc())
        {
            if (line.size() == kMaxBeatLineLength)
                throw std::runtime_error(
                    failure(path, number, "longer than " + std::to_string(kMaxBeatLineLength) + " characters"));
            line.push_back(static_cast<char>(c));
        }
        // The line feed counts only if one was read: "1.5" adds 4 bytes with it and 3 as an
        // unended last line.
        size += static_cast<std::int64_t>(line.size()) + (c == '\n' ? 1 : 0);
        if (size > kMaxBeatFileBytes)
            throw std::runtime_error(path + ": larger than " + std::to_string(kMaxBeatFileBytes >> 20) + " MB");
        if (line.find_first_not_of(" \t\r") != std::string::npos)
        {
            char* end = nullptr;
            const float t = std::strtof(line.c_str(), &end);
            // For "1.5 x" strtof stops at the space and the search from there finds the x, while
            // "1.5\r" passes.
            const bool trailing = line.find_first_not_of(" \t\r", end - line.c_str()) != std::string::npos;
            if (end == line.c_str() || !std::isfinite(t) || trailing)
                throw std::runtime_error(failure(path, number, "not a beat time"));
            beats.push_back(t);
        }
        // Tested after the parse, so that a last line without a line feed still gives its beat.
        if (c == std::char_traits<char>::eof())
            break;
    }
    if (in.bad())
        throw std::runtime_error(path + ": read error");
    return beats;
}
