#include "StandaloneSettings.h"

#include "../core/CheckedFileStream.h"
#include "../core/PlainXmlFile.h"
#include "../core/RegularFile.h"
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

    if (file == earlier || file.exists() || ! isRegularFile (earlier))
        return false;

    // juce::File::copyFileTo would leave a copy cut short, which the start
    // then finds unreadable and sets aside, and the earlier file is not
    // copied again.
    juce::MemoryBlock bytes;
    return file.getParentDirectory().createDirectory().wasOk() && earlier.loadFileAsData (bytes)
        && replaceFileChecked (file, [&bytes] (juce::OutputStream& out) { out.write (bytes.getData(), bytes.getSize()); }).wasOk();
   #else
    juce::ignoreUnused (o);
    return false;
   #endif
}

namespace
{
    /** Nothing there, or text JUCE's parser can take. */
    bool juceCanRead (const juce::File& file)
    {
        return ! file.existsAsFile() || plainXml::isPlainTextFile (file);
    }

    /** Beside the settings file when it cannot be moved aside: a name
        shorter than the one it would have been moved to. */
    const juce::String fallbackSuffix = ".fallback";

    /** Moves an unreadable file to a name of its own ending in ".unreadable"
        beside it; the file it now has, or none when it could not be moved. */
    juce::File moveAside (const juce::File& file)
    {
        const auto aside = file.getSiblingFile (file.getFileName() + ".unreadable").getNonexistentSibling();

        if (! file.moveFileTo (aside))
            return {};

        std::cerr << "Velorn could not read its settings file " << file.getFullPathName() << " and moved it to "
                  << aside.getFullPathName() << "; the audio devices and the strip start at their defaults." << std::endl;
        return aside;
    }

    /** Whether JUCE can be given the options' file: it can be read, or it
        has been moved out of the way. */
    bool canBeGivenToJuce (const juce::PropertiesFile::Options& o)
    {
        const auto file = o.getDefaultFile();
        return juceCanRead (file) || moveAside (file) != juce::File();
    }
}

juce::File setAsideIfUnreadable (const juce::PropertiesFile::Options& o)
{
    const auto file = o.getDefaultFile();
    return juceCanRead (file) ? juce::File() : moveAside (file);
}

juce::PropertiesFile::Options readableOptions (juce::PropertiesFile::Options o)
{
    const auto file = o.getDefaultFile();

    if (canBeGivenToJuce (o))
        return o;

    o.filenameSuffix += fallbackSuffix;

    if (canBeGivenToJuce (o))
    {
        std::cerr << "Velorn could not read its settings file " << file.getFullPathName() << ", nor move it aside; it uses "
                  << o.getDefaultFile().getFullPathName() << " instead." << std::endl;
        return o;
    }

    // Neither can be read nor moved: a file that does not exist, which
    // keeps the settings of this run only.
    const auto fallback = o.getDefaultFile();
    o.folderName = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getNonexistentChildFile ("velorn-settings", "").getFullPathName();
    std::cerr << "Velorn could not read its settings files " << file.getFullPathName() << " and "
              << fallback.getFullPathName() << ", nor move them aside; the audio devices and the strip start at their "
              << "defaults and are not kept." << std::endl;
    return o;
}

} // namespace velorn::standaloneSettings
