#include "tools/analyse/BeatFile.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

std::vector<float> readBeatTimes(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error(path + ": cannot open beat file");
    std::vector<float> beats;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number)
    {
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        char* end = nullptr;
        const float t = std::strtof(line.c_str(), &end);
        const bool trailing = line.find_first_not_of(" \t\r", end - line.c_str()) != std::string::npos;
        if (end == line.c_str() || !std::isfinite(t) || trailing)
            throw std::runtime_error(path + ":" + std::to_string(number) + ": not a beat time");
        beats.push_back(t);
    }
    if (in.bad())
        throw std::runtime_error(path + ": read error");
    return beats;
}
