#include "UserPresets.h"

#include "../core/UserFolders.h"

namespace velorn
{

namespace
{
    const juce::String presetExtension { ".xml" };
    const juce::String defaultGroup { "User" };

    /** A file name holds 255 bytes; saving writes a hidden temporary file
        first, which adds a dot, "_temp", eight hex digits and the extension. */
    constexpr size_t maximumNameBytes = 255 - 18;
}

juce::File userPresetFolder()
{
    return userFolders::dataHome().getChildFile ("Brenvask").getChildFile ("Velorn").getChildFile ("Presets");
}

juce::String safePresetName (const juce::String& name)
{
    juce::String safe;

    for (const auto c : name)
    {
        const auto reserved = juce::String ("/\\:*?\"<>|").containsChar (c) || c < 32 || c == 127;
        safe << juce::String::charToString (reserved ? (juce::juce_wchar) '-' : c);
    }

    safe = safe.trim().trimCharactersAtStart (".").trim().substring (0, maximumPresetNameLength);

    while (safe.getNumBytesAsUTF8() > maximumNameBytes)   // characters of four bytes, such as emoji
        safe = safe.dropLastCharacters (1);

    safe = safe.trimEnd();
    return safe.isEmpty() ? juce::String ("Untitled") : safe;
}

std::vector<UserPreset> listUserPresets()
{
    std::vector<UserPreset> presets;
    const auto folder = userPresetFolder();

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*" + presetExtension, juce::File::findFiles))
    {
        const auto& file = entry.getFile();

        if (file.getFileName().startsWithChar ('.'))
            continue;   // a save in progress

        const auto parent = file.getParentDirectory();
        const auto group = parent == folder ? defaultGroup : parent.getFileName();
        presets.push_back ({ group, file.getFileNameWithoutExtension(), file });
    }

    std::sort (presets.begin(), presets.end(), [] (const UserPreset& a, const UserPreset& b)
    {
        const auto byGroup = a.group.compareNatural (b.group);
        return byGroup != 0 ? byGroup < 0 : a.name.compareNatural (b.name) < 0;
    });

    return presets;
}

juce::File userPresetFile (const juce::String& group, const juce::String& name)
{
    const auto safeGroup = group.trim().isEmpty() ? defaultGroup : safePresetName (group);
    return userPresetFolder().getChildFile (safeGroup).getChildFile (safePresetName (name) + presetExtension);
}

juce::Result saveUserPreset (const juce::String& group, const juce::String& name, const PresetValues& values)
{
    const auto file = userPresetFile (group, name);

    if (const auto made = file.getParentDirectory().createDirectory(); made.failed())
        return made;

    return writePresetFile (file, { safePresetName (name), file.getParentDirectory().getFileName(), values });
}

juce::Result deleteUserPreset (const UserPreset& preset)
{
    if (! preset.file.isAChildOf (userPresetFolder()))
        return juce::Result::fail ("only the user's own presets can be deleted");

    if (! preset.file.deleteFile())
        return juce::Result::fail ("cannot delete " + preset.file.getFullPathName());

    const auto parent = preset.file.getParentDirectory();

    if (parent != userPresetFolder() && parent.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
        parent.deleteFile();

    return juce::Result::ok();
}

} // namespace velorn
