#pragma once

#include "beats/bars/CDownbeatIf.h"
#include "beats/base/StatusCodes.h"

#include <algorithm>
#include <cstddef>
#include <vector>

// A stand-in for the bar analysis: records every window the tracker opens
// with the onset count and the audio it receives, and answers canned results,
// one per window in order (windows past the list answer kBeatNoBarLength).
struct DownbeatLog
{
    struct Window
    {
        int start = 0;
        int length = 0;
        int onsets = 0;
        int largestPiece = 0;
        std::vector<float> audio;
    };

    std::vector<Window> windows;
    std::vector<DownbeatResult> answers;
};

class FakeDownbeat : public CDownbeatIf
{
public:
    explicit FakeDownbeat(DownbeatLog& log) : m_log(log) {}

    int setOnsets(const BeatMark*, int n) override
    {
        m_onsets = n;
        return kBeatSuccess;
    }

    int setRange(int iStart, int iLength) override
    {
        m_log.windows.push_back({iStart, iLength, m_onsets, 0, {}});
        return kBeatSuccess;
    }

    int process(float** ppfInput, int n) override
    {
        DownbeatLog::Window& w = m_log.windows.back();
        w.audio.insert(w.audio.end(), ppfInput[0], ppfInput[0] + n);
        w.largestPiece = std::max(w.largestPiece, n);
        return kBeatSuccess;
    }

    int analyse() override { return m_log.windows.size() <= m_log.answers.size() ? kBeatSuccess : kBeatNoBarLength; }

    int getResult(DownbeatResult* pResult) override
    {
        *pResult = m_log.answers[m_log.windows.size() - 1];
        return kBeatSuccess;
    }

    int reset() override { return kBeatSuccess; }

private:
    DownbeatLog& m_log;
    int m_onsets = 0;
};
