#pragma once

#include <juce_core/juce_core.h>

// A fresh folder under the system's temporary directory, deleted with
// everything in it when the object goes.
class TemporaryFolder final
{
public:
    TemporaryFolder()
        // A fresh name each time: the tests run as parallel processes, and a
        // name that is merely free now could be taken by another before the
        // folder exists.
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("app_tests_" + juce::Uuid().toString()))
    {
        folder.createDirectory();
    }

    ~TemporaryFolder() { folder.deleteRecursively(); }

    TemporaryFolder (const TemporaryFolder&) = delete;
    TemporaryFolder& operator= (const TemporaryFolder&) = delete;

    juce::File getChildFile (const juce::String& name) const { return folder.getChildFile (name); }

private:
    juce::File folder;
};
