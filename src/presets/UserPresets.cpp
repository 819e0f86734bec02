#include "UserPresets.h"

#include "../core/UserFolders.h"

#include <cstdlib>
#include <memory>
#include <set>
#include <string>

namespace velorn
{

namespace
{
    const juce::String presetExtension { ".xml" };
    const juce::String defaultGroup { "User" };

    /** A file name holds 255 bytes; saving writes a hidden temporary file
        first, which adds a dot, "_temp", eight hex digits and the extension. */
    constexpr size_t maximumNameBytes = 255 - 18;

    /** The folder's path with every link resolved, or nothing when it cannot be. */
    std::string resolvedPath (const juce::File& folder)
    {
        const std::unique_ptr<char, decltype (&std::free)> real { ::realpath (folder.getFullPathName().toRawUTF8(), nullptr), &std::free };
        return real != nullptr ? std::string (real.get()) : std::string();
    }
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
    const auto top = userPresetFolder();

    // Breadth first, each real folder once, so that links cannot loop: a
    // link back up the tree, or a folder linked in from elsewhere and also
    // reachable directly, is listed once, under the name of its shortest
    // route (a plain folder before a link at the same depth).
    std::set<std::string> visited;
    std::vector<juce::File> level { top };

    while (! level.empty())
    {
        std::vector<juce::File> folders, linkedFolders;

        for (const auto& folder : level)
        {
            const auto real = resolvedPath (folder);

            if (real.empty() || ! visited.insert (real).second)
                continue;

            for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
            {
                const auto& file = entry.getFile();

                if (file.getFileName().startsWithChar ('.'))
                    continue;   // hidden, or a save in progress

                if (entry.isDirectory())
                    (file.isSymbolicLink() ? linkedFolders : folders).push_back (file);
                else if (file.getFileName().endsWith (presetExtension))
                    presets.push_back ({ folder == top ? defaultGroup : folder.getFileName(), file.getFileNameWithoutExtension(), file });
            }
        }

        folders.insert (folders.end(), linkedFolders.begin(), linkedFolders.end());
        level = std::move (folders);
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

    // An emptied group folder goes too, unless it is a link the user made.
    if (parent != userPresetFolder() && ! parent.isSymbolicLink()
        && parent.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
        parent.deleteFile();

    return juce::Result::ok();
}

} // namespace velorn
