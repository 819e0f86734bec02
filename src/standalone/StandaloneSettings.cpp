#include "StandaloneSettings.h"

#include "../core/UserFolders.h"

namespace velorn::standaloneSettings
{

juce::PropertiesFile::Options options (const juce::String& applicationName)
{
    juce::PropertiesFile::Options o;
    o.applicationName = applicationName;
    o.filenameSuffix = ".settings";
    o.osxLibrarySubFolder = "Application Support";
   #if JUCE_LINUX || JUCE_BSD
    // An absolute folder: JUCE takes it as it is instead of below the home folder.
    o.folderName = userFolders::configHome().getFullPathName();
   #endif
    return o;
}

bool adoptEarlierFile (const juce::PropertiesFile::Options& o)
{
   #if JUCE_LINUX || JUCE_BSD
    const auto file = o.getDefaultFile();
    const auto earlier = juce::File ("~/.config").getChildFile (file.getFileName());

    if (file == earlier || file.exists() || ! earlier.existsAsFile())
        return false;

    return file.getParentDirectory().createDirectory().wasOk() && earlier.copyFileTo (file);
   #else
    juce::ignoreUnused (o);
    return false;
   #endif
}

} // namespace velorn::standaloneSettings
