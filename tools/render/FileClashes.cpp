#include "FileClashes.h"

#include "RenderError.h"

#include <array>
#include <cstdlib>
#include <memory>

namespace velorn::render
{

namespace
{
    /** What a file is to the run; a written file may replace a read one of
        the same kind. */
    enum class Kind { audio, state, preset, picture, meters };

    struct RunFile
    {
        juce::File file;
        const char* what;
        Kind kind;
    };

    /** The file a path names, its folder's links resolved. A file the tool
        writes replaces its target through a temporary file, so a link at
        the target itself is replaced, not followed: two paths clash only
        when they lead to the same name in the same folder. (A link to a
        device, a pipe or a standard stream is written through instead.) */
    juce::String identity (const juce::File& file)
    {
        const auto folder = file.getParentDirectory().getFullPathName();
        const std::unique_ptr<char, decltype (&std::free)> resolved (::realpath (folder.toRawUTF8(), nullptr), &std::free);
        const auto resolvedFolder = resolved != nullptr ? juce::String::fromUTF8 (resolved.get()) : folder;
        return juce::File (resolvedFolder).getChildFile (file.getFileName()).getFullPathName();
    }

    bool sameFile (const juce::File& a, const juce::File& b)
    {
        return a == b || identity (a) == identity (b);
    }
}

void refuseFileClashes (const RenderOptions& options, const juce::File& presetFile)
{
    // The commonest slip keeps the words the tool has always used for it.
    if (! options.demo && sameFile (options.output, options.input))
        throw RenderError ("output file is the input file: " + options.output.getFullPathName().toStdString());

    const std::array read {
        RunFile { options.demo ? juce::File() : options.input, "the input", Kind::audio },
        RunFile { options.keyFile, "the key", Kind::audio },
        RunFile { options.stateFile, "the state it loads", Kind::state },
        RunFile { presetFile, "the preset it loads", Kind::preset },
    };

    const std::array written {
        RunFile { options.output, "the output", Kind::audio },
        RunFile { options.snapshotFile, "the snapshot", Kind::picture },
        RunFile { options.saveStateFile, "the saved state", Kind::state },
        RunFile { options.savePresetFile, "the saved preset", Kind::preset },
        RunFile { options.metersFile, "the meters", Kind::meters },
    };

    for (size_t i = 0; i < written.size(); ++i)
    {
        const auto& w = written[i];

        if (w.file == juce::File())
            continue;

        for (const auto& r : read)
            if (r.file != juce::File() && sameFile (w.file, r.file) && ! (w.kind == r.kind && w.kind != Kind::audio))
                throw RenderError (std::string (w.what) + " would overwrite " + r.what + ": " + w.file.getFullPathName().toStdString());

        for (size_t j = i + 1; j < written.size(); ++j)
            if (written[j].file != juce::File() && sameFile (w.file, written[j].file))
                throw RenderError (std::string (w.what) + " and " + written[j].what + " are the same file: "
                                   + written[j].file.getFullPathName().toStdString());
    }
}

} // namespace velorn::render
