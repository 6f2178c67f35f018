#include "tests/app/AlertWindows.h"
#include "tests/app/MessageLoop.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace
{

// A load's note box is shown asynchronously: left alone it would turn up in
// the next test, or still be open when the application shuts down, which
// JUCE's shutdown does not survive. A test's boxes go with it.
class ClosesMessageBoxes final : public testing::EmptyTestEventListener
{
    void OnTestEnd (const testing::TestInfo&) override
    {
        // What was posted before this comes first.
        const auto reached = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([reached] { *reached = true; });
        dispatchUntil ([reached] { return *reached; });
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        dispatchUntil ([] { return findAlertWindow() == nullptr; });
    }
};

// The application tests run inside a JUCE application, as the program does:
// JUCE's start-up installs the X error handlers and the message loop that
// windows, timers and modal loops need. The tests run straight from
// initialise, not from a posted message, so a modal loop inside a test runs
// the same way the program's own does.
class TestRunnerApplication final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "app_tests"; }
    const juce::String getApplicationVersion() override { return "1.0"; }

    // CTest starts one instance per test, several at a time.
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        {
            std::cerr << "app_tests needs an X display: run it under xvfb-run (scripts/test.sh does)" << std::endl;
            setApplicationReturnValue (1);
            quit();
            return;
        }

        std::vector<std::string> arguments { "app_tests" };
        for (const auto& parameter : getCommandLineParameterArray())
            arguments.push_back (parameter.toStdString());

        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back (argument.data());
        argv.push_back (nullptr);
        auto argc = static_cast<int> (arguments.size());

        testing::InitGoogleTest (&argc, argv.data());
        testing::UnitTest::GetInstance()->listeners().Append (new ClosesMessageBoxes());
        setApplicationReturnValue (RUN_ALL_TESTS());
        quit();
    }

    void shutdown() override {}
};

} // namespace

START_JUCE_APPLICATION (TestRunnerApplication)
