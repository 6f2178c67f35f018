#pragma once

#include "tests/app/MessageLoop.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <iostream>
#include <memory>

// What the waveform view's tests share: pending messages, WAV files, and
// mouse and wheel events as JUCE delivers them.
namespace viewtest
{

// Delivers what is waiting in the message loop (async updates, clicks).
inline void dispatchPending()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}

// A 16-bit WAV of the buffer's channels.
inline void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    ASSERT_TRUE (stream->openedOk());
    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
        stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), 16, {}, 0));
    ASSERT_NE (writer, nullptr);
    stream.release(); // the writer owns the stream now
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
}

// numFrames of a 220-Hz sine at half scale, mono.
inline void writeSineWav (const juce::File& file, int numFrames, double sampleRate)
{
    juce::AudioBuffer<float> audio (1, numFrames);
    for (int i = 0; i < numFrames; ++i)
        audio.setSample (0, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 220.0 * i / sampleRate));
    writeWav (file, audio, sampleRate);
}

// A press at the position, in the coordinates of the component it reaches,
// with the left button and any further modifier keys held.
inline juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position, int modifiers = 0)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             position,
             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | modifiers),
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &component,
             &component,
             now,
             position,
             now,
             1,
             false };
}

inline juce::MouseWheelDetails wheel (float deltaX, float deltaY)
{
    juce::MouseWheelDetails details;
    details.deltaX = deltaX;
    details.deltaY = deltaY;
    details.isReversed = false;
    details.isSmooth = false;
    details.isInertial = false;
    return details;
}

// Writes the image as a PNG of the name in the temporary folder, for a
// developer to look at, and prints where, after the label.
inline void writeSnapshot (const juce::Image& image, const juce::String& name, const char* label)
{
    const auto png = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name);
    png.deleteFile();
    juce::FileOutputStream stream (png);
    ASSERT_TRUE (stream.openedOk());
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
    std::cout << label << ": " << png.getFullPathName() << std::endl;
}

// One notch of an X11 mouse wheel, as JUCE reports it.
constexpr float wheelNotch = 50.0f / 256.0f;

} // namespace viewtest

namespace juce
{
// Readable rectangles in failure messages.
inline void PrintTo (const Rectangle<int>& r, std::ostream* os)
{
    *os << r.toString();
}
inline void PrintTo (const Rectangle<float>& r, std::ostream* os)
{
    *os << r.toString();
}
} // namespace juce
