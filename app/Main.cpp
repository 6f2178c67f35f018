#include "app/window/pelmoDemoApplication.h"

#include <cstdio>
#include <unistd.h>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

namespace
{

juce::JUCEApplicationBase* createApplication()
{
    return new pelmoDemoApplication();
}

} // namespace

// What JUCE's START_JUCE_APPLICATION writes, except for the end. When the
// framework's main returns, the application has shut down and the framework
// has released all it held: the window, the audio device, the files, the
// connection to the X server. All that exit would still do is run the
// finalisers of the 140 or so shared libraries the program links, most of
// them pulled in by FFmpeg's libraries and never used. Their code is paged
// in only then, and the system may have dropped those pages since the
// start: each is then a read from disk, which made quitting take over a
// second on a busy machine, with the window already gone. The process ends
// here instead.
int main (int argc, char* argv[])
{
    juce::JUCEApplicationBase::createInstance = &createApplication;
    const auto exitCode = juce::JUCEApplicationBase::main (argc, (const char**) argv);

    std::fflush (nullptr);
#ifdef __SANITIZE_ADDRESS__
    // The leak check that exit would have run.
    __lsan_do_leak_check();
#endif
    _exit (exitCode);
}
