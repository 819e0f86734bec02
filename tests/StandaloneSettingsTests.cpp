// Where the Standalone application keeps its own settings, and how it takes
// over the file that earlier versions kept in ~/.config.

#include "standalone/StandaloneSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

using namespace velorn;

namespace
{
    /** One environment variable set (or unset) for a scope, then put back. */
    class ScopedVariable
    {
    public:
        explicit ScopedVariable (const char* nameIn) : name (nameIn)
        {
            if (const auto* value = std::getenv (name))
                previous = value;
        }

        ~ScopedVariable()
        {
            if (previous.has_value())
                setenv (name, previous->c_str(), 1);
            else
                unsetenv (name);
        }

        void set (const juce::String& value) const { setenv (name, value.toRawUTF8(), 1); }
        void unset() const { unsetenv (name); }

    private:
        const char* name;
        std::optional<std::string> previous;
    };
}

TEST (StandaloneSettings, TheFileFollowsTheConfigFolderAndTakesOverTheEarlierOneOnlyIntoAnEmptyPlace)
{
    const juce::TemporaryFile folder ("velorn-standalone-settings");
    const auto home = folder.getFile();
    ASSERT_TRUE (home.createDirectory().wasOk());
    const ScopedVariable homeVariable ("HOME");
    const ScopedVariable configVariable ("XDG_CONFIG_HOME");
    homeVariable.set (home.getFullPathName());

    const auto earlier = home.getChildFile (".config/Velorn.settings");
    ASSERT_TRUE (earlier.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (earlier.replaceWithText ("earlier"));

    // Unset, empty or relative: the file is the earlier one, nothing to copy.
    for (const auto* value : { static_cast<const char*> (nullptr), "", "relative/config" })
    {
        if (value == nullptr)
            configVariable.unset();
        else
            configVariable.set (value);

        const auto options = standaloneSettings::options ("Velorn");
        EXPECT_EQ (options.getDefaultFile(), earlier) << (value == nullptr ? "unset" : value);
        EXPECT_FALSE (standaloneSettings::adoptEarlierFile (options));
    }

    // A folder of the user's choice, not there yet: the earlier file is copied in once.
    configVariable.set (home.getChildFile ("chosen/config").getFullPathName());
    const auto options = standaloneSettings::options ("Velorn");
    const auto file = options.getDefaultFile();
    EXPECT_EQ (file, home.getChildFile ("chosen/config/Velorn.settings"));
    EXPECT_TRUE (standaloneSettings::adoptEarlierFile (options));
    EXPECT_EQ (file.loadFileAsString(), "earlier");
    EXPECT_EQ (earlier.loadFileAsString(), "earlier");

    // Never over the settings already there.
    ASSERT_TRUE (file.replaceWithText ("newer"));
    EXPECT_FALSE (standaloneSettings::adoptEarlierFile (options));
    EXPECT_EQ (file.loadFileAsString(), "newer");

    // Nothing earlier: nothing made.
    ASSERT_TRUE (file.deleteFile());
    ASSERT_TRUE (earlier.deleteFile());
    EXPECT_FALSE (standaloneSettings::adoptEarlierFile (options));
    EXPECT_FALSE (file.exists());
    EXPECT_TRUE (home.deleteRecursively());
}
