// Where the Standalone application keeps its own settings, and how it takes
// over the file that earlier versions kept in ~/.config.

#include "FileSizeLimit.h"
#include "core/SettingsFileSaver.h"
#include "standalone/StandaloneSettings.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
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

    /** An empty folder of its own as $XDG_CONFIG_HOME, removed afterwards. */
    class StandaloneSettingsFile : public testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE (config.createDirectory().wasOk());
            configVariable.set (config.getFullPathName());
        }

        void TearDown() override { EXPECT_TRUE (config.deleteRecursively()); }

        const juce::TemporaryFile folder { "velorn-standalone-settings" };
        const juce::File config = folder.getFile();
        const ScopedVariable configVariable { "XDG_CONFIG_HOME" };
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

    // A copy the disk cannot take in full is no copy (one cut short was put
    // in place, found unreadable at the start and set aside, and the earlier
    // file was never copied again): nothing is left, and the next start
    // copies it.
    {
        const velorn::test::FileSizeLimit limit (3);
        EXPECT_FALSE (standaloneSettings::adoptEarlierFile (options));
    }
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 0) << "no temporary file left";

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

TEST_F (StandaloneSettingsFile, AFileJucesParserCannotBeGivenIsMovedAsideWholeAndAPlainOneStays)
{
    const auto options = standaloneSettings::options ("Velorn");
    const auto file = options.getDefaultFile();

    // None there: nothing to do.
    EXPECT_EQ (standaloneSettings::setAsideIfUnreadable (options), juce::File());

    // What JUCE writes, and what a user's editor may leave of it, stays.
    const auto plain = juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- kept -->\n"
                                     "<PROPERTIES><VALUE name=\"shouldMuteInput\" val=\"0\"/></PROPERTIES>\n");
    ASSERT_TRUE (file.replaceWithText (plain, false, false, "\n"));
    EXPECT_EQ (standaloneSettings::setAsideIfUnreadable (options), juce::File());
    EXPECT_EQ (file.loadFileAsString(), plain);

    // The first two crashed the application at every start; the last is no text.
    const struct
    {
        const char* what;
        std::string bytes;
    } unreadable[] = {
        { "nested 40 000 deep", ("<PROPERTIES>" + juce::String::repeatedString ("<a>", 40000) + "</PROPERTIES>").toStdString() },
        { "a document type whose entity names itself", "<!DOCTYPE r [<!ENTITY a \"&xa;\">]><PROPERTIES v=\"&a;\"/>" },
        { "a NUL byte", std::string ("<PROPERTIES>") + '\0' + "</PROPERTIES>" },
    };
    juce::Array<juce::File> setAside;

    for (const auto& damaged : unreadable)
    {
        ASSERT_TRUE (file.replaceWithData (damaged.bytes.data(), damaged.bytes.size()));
        const auto aside = standaloneSettings::setAsideIfUnreadable (options);

        // Moved beside it, every byte kept, under a name no earlier one has.
        EXPECT_FALSE (file.exists()) << damaged.what;
        EXPECT_EQ (aside.getParentDirectory(), config) << damaged.what;
        EXPECT_TRUE (aside.getFileName().startsWith ("Velorn.settings")) << damaged.what;
        EXPECT_TRUE (aside.getFileName().endsWith (".unreadable")) << damaged.what;
        EXPECT_FALSE (setAside.contains (aside)) << damaged.what;
        setAside.add (aside);

        juce::MemoryBlock kept;
        EXPECT_TRUE (aside.loadFileAsData (kept)) << damaged.what;
        EXPECT_EQ (std::string (static_cast<const char*> (kept.getData()), kept.getSize()), damaged.bytes) << damaged.what;
    }

}

TEST_F (StandaloneSettingsFile, AFileThatCanBeNeitherReadNorMovedStaysAndAnotherIsUsed)
{
    // A read-only folder stops the move; the tests run as root, whom no
    // folder's mode stops, so a name too long to take ".unreadable" does.
    const auto options = standaloneSettings::options (juce::String::repeatedString ("V", 236));
    const auto file = options.getDefaultFile();
    const auto damaged = "<PROPERTIES>" + juce::String::repeatedString ("<a>", 40000) + "</PROPERTIES>";

    // Written in place: replacing a file writes a temporary one of a longer name first.
    const auto write = [] (const juce::File& target, const juce::String& text)
    {
        target.deleteFile();
        juce::FileOutputStream out (target);
        return out.openedOk() && out.writeText (text, false, false, nullptr);
    };
    ASSERT_TRUE (write (file, damaged));

    // The damaged file stays whole; the one beside it that JUCE is given is
    // the same on every start, so the settings are kept there.
    const auto readable = standaloneSettings::readableOptions (options);
    const auto fallback = readable.getDefaultFile();
    EXPECT_EQ (file.loadFileAsString(), damaged);
    EXPECT_EQ (fallback.getParentDirectory(), config);
    EXPECT_EQ (fallback.getFileName(), file.getFileName() + ".fallback");
    EXPECT_EQ (standaloneSettings::readableOptions (options).getDefaultFile(), fallback);

    const auto plain = juce::String ("<PROPERTIES><VALUE name=\"shouldMuteInput\" val=\"1\"/></PROPERTIES>");
    ASSERT_TRUE (write (fallback, plain));
    EXPECT_EQ (standaloneSettings::readableOptions (options).getDefaultFile(), fallback);
    EXPECT_EQ (fallback.loadFileAsString(), plain);

    // When that one is damaged too: a file that does not exist, outside the folder.
    ASSERT_TRUE (write (fallback, damaged));
    const auto neither = standaloneSettings::readableOptions (options).getDefaultFile();
    EXPECT_FALSE (neither.exists());
    EXPECT_FALSE (neither.isAChildOf (config));
    EXPECT_EQ (file.loadFileAsString(), damaged);
    EXPECT_EQ (fallback.loadFileAsString(), damaged);

    // And a file that can be moved aside still is, and is given back as it was.
    const auto movable = standaloneSettings::options ("Velorn");
    ASSERT_TRUE (movable.getDefaultFile().replaceWithText (damaged, false, false, nullptr));
    EXPECT_EQ (standaloneSettings::readableOptions (movable).getDefaultFile(), movable.getDefaultFile());
    EXPECT_FALSE (movable.getDefaultFile().exists());

}

TEST_F (StandaloneSettingsFile, SavedAsJuceSavesItButNeverCutShort)
{
    // JUCE's own save did not notice a write that a full disk cut short: the
    // settings file cut short replaced the good one, and the next start
    // found it unreadable and set it aside, losing the strip's last state
    // and the audio set-up.
    const auto setValues = [] (juce::PropertySet& settings, const char* state)
    {
        settings.setValue ("audioSetup", juce::parseXML ("<DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"default\"/>").get());
        settings.setValue ("shouldMuteInput", false);
        settings.setValue ("filterState", juce::String::repeatedString (state, 400));
    };

    auto options = standaloneSettings::options ("Velorn");
    const auto byJuce = config.getChildFile ("by-juce.settings");
    {
        juce::PropertiesFile juces (byJuce, options);
        setValues (juces, "AAAA");
        ASSERT_TRUE (juces.save());
    }

    options.doNotSave = true;
    const auto file = options.getDefaultFile();
    juce::PropertiesFile settings (options);
    constexpr int retryDelayMs = 200;
    auto saver = std::make_unique<SettingsFileSaver> (settings, retryDelayMs);
    setValues (settings, "AAAA");
    ASSERT_TRUE (saver->saveIfNeeded().wasOk());

    // JUCE's own bytes, and JUCE reads them back.
    juce::MemoryBlock saved, juces;
    ASSERT_TRUE (file.loadFileAsData (saved) && byJuce.loadFileAsData (juces));
    EXPECT_EQ (saved, juces);
    EXPECT_EQ (juce::PropertiesFile (options).getAllProperties(), settings.getAllProperties());

    // Cut short by a byte: the earlier file stays whole, and the change waits.
    setValues (settings, "BBBB");
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);   // the change is told, and the saver waits its 3 s
    auto cutShort = juce::Result::ok();
    {
        const velorn::test::FileSizeLimit limit ((rlim_t) saved.getSize() - 1);
        cutShort = saver->saveIfNeeded();
    }
    EXPECT_TRUE (cutShort.failed());
    EXPECT_EQ (cutShort.getErrorMessage(), std::strerror (EFBIG));
    juce::MemoryBlock after;
    ASSERT_TRUE (file.loadFileAsData (after));
    EXPECT_EQ (after, saved);
    EXPECT_EQ (config.getNumberOfChildFiles (juce::File::findFiles), 2) << "no temporary file left";
    EXPECT_TRUE (settings.needsToBeSaved());

    // With room again it goes through by itself, with no further change (it
    // waited for one, and a crash meanwhile lost the change); and a change
    // the saver has not yet written is written when it goes, as the
    // application quits.
    for (int waitedMs = 0; settings.needsToBeSaved() && waitedMs < 50 * retryDelayMs; waitedMs += 10)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    EXPECT_TRUE (juce::PropertiesFile (options).getValue ("filterState").startsWith ("BBBB"));
    EXPECT_FALSE (settings.needsToBeSaved());
    setValues (settings, "CCCC");
    saver.reset();
    EXPECT_TRUE (juce::PropertiesFile (options).getValue ("filterState").startsWith ("CCCC"));
}
