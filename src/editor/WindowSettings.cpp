/*
 * Locates and opens the settings file and reads sizes stored in it. The same options give location
 * its path and open its file, so the two agree on the name and folder.
 */
#include "WindowSettings.h"

#include "../core/PlainXmlFile.h"
#include "../core/UserFolders.h"

namespace velorn::windowSettings
{

juce::PropertiesFile::Options options()
{
    juce::PropertiesFile::Options o;
    o.applicationName = "Velorn";
    o.filenameSuffix = "settings";
    o.folderName = "Brenvask";
    o.osxLibrarySubFolder = "Application Support";
    return o;
}

juce::File location()
{
   #if JUCE_LINUX || JUCE_BSD
    const auto o = options();
    return userFolders::configHome().getChildFile (o.folderName).getChildFile (o.applicationName).withFileExtension (o.filenameSuffix);
   #else
    return options().getDefaultFile();
   #endif
}

std::unique_ptr<juce::PropertiesFile> open()
{
    const auto file = location();

    // This has to come before the PropertiesFile is built, because its constructor loads the file.
    if (file.existsAsFile() && ! plainXml::isPlainTextFile (file))
        file.deleteFile();

    auto o = options();
    o.doNotSave = true;   // a SettingsFileSaver writes it, checked
    return std::make_unique<juce::PropertiesFile> (file, o);
}

std::optional<int> parseSize (const juce::var& stored)
{
    if (stored.isInt() || stored.isInt64())
        return (int) stored;

    const auto text = stored.toString().trim();
    const auto digits = text.startsWithChar ('-') ? text.substring (1) : text;
    constexpr int maximumDigits = 9;

    // Nine digits fit an int, since 999999999 is below 2147483647; ten might not. "-12" passes,
    // while "12.5" and "+12" give nothing.
    if (digits.isEmpty() || digits.length() > maximumDigits || ! digits.containsOnly ("0123456789"))
        return std::nullopt;

    return text.getIntValue();
}

} // namespace velorn::windowSettings
