#include "StandaloneSettings.h"

#include "../core/PlainXmlFile.h"
#include "../core/UserFolders.h"

#include <iostream>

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

juce::File setAsideIfUnreadable (const juce::PropertiesFile::Options& o)
{
    const auto file = o.getDefaultFile();

    if (! file.existsAsFile() || plainXml::isPlainTextFile (file))
        return {};

    const auto aside = file.getSiblingFile (file.getFileName() + ".unreadable").getNonexistentSibling();

    if (! file.moveFileTo (aside))
        return {};

    std::cerr << "Velorn could not read its settings file " << file.getFullPathName() << " and moved it to "
              << aside.getFullPathName() << "; the audio devices and the strip start at their defaults." << std::endl;
    return aside;
}

} // namespace velorn::standaloneSettings
