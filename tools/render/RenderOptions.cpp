/*
 * Turns the command line into one RenderOptions value: a single pass over the arguments, then
 * checks of how the options fit together. An option that needs a value takes the next argument
 * along with it, while arguments that are not options are set aside until the mode is known. Each
 * value is checked as it is read, but the rules between options wait until after the loop, so the
 * options may come in any order. Mistakes are thrown as UsageError; no file is opened here.
 */
#include "RenderOptions.h"

#include "RenderError.h"

#include <limits>

namespace velorn::render
{

// The defaults and limits given here are repeated in RenderOptions and in the checks of
// parseOptions, so a change to one needs the same change in the other.
const char* const usageText =
    "usage: velorn-render IN OUT [options]\n"
    "       velorn-render --demo OUT [options]\n"
    "       velorn-render --list-params [--plugin PATH_OR_URI]\n"
    "       velorn-render --list-presets\n"
    "       velorn-render --version | --help\n"
    "options:\n"
    "  --block N            block size (default 512)\n"
    "  --bits 24|32         output sample format (default 32-bit float)\n"
    "  --set ID=VALUE       set a parameter in plain units (repeatable)\n"
    "  --state FILE         load a saved state chunk before the settings\n"
    "  --preset NAME        load a factory or user preset by name, or a preset file,\n"
    "                       after the state and before the --set settings\n"
    "  --save-preset FILE   write the settings the run used as a preset file\n"
    "  --save-state FILE    write the state chunk after the settings are applied\n"
    "  --meters CSV         write the published values of every block\n"
    "  --key FILE           feed a WAV or AIFF file to the key input (the gate's and the\n"
    "                       compressor's detectors hear it when their key source is\n"
    "                       External); a shorter key is padded with silence\n"
    "  --plugin PATH_OR_URI process through a VST3 or LV2 plug-in binary\n"
    "  --snapshot PNG       draw Velorn's window, open during the render, as it looks at the end\n"
    "  --snapshot-size WxH  the window's size for --snapshot (default 1600x760,\n"
    "                       from 1120x532 to 3200x1520)\n"
    "  --snapshot-view V    main (default), or the focus view of input, filters, gate,\n"
    "                       eq, dynamics or output\n";

// The check of --snapshot-view and its error message both read this list, and case counts: 'EQ' is
// refused.
const juce::StringArray snapshotViews { "main", "input", "filters", "gate", "eq", "dynamics", "output" };

namespace
{
    juce::File fileArgument (const juce::String& text)
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile (text);
    }

    /** A whole number; one too long for an int is the largest, which every range check refuses. */
    int wholeNumber (const juce::String& option, const juce::String& text)
    {
        // containsOnly is true for empty text, so emptiness needs its own test. A sign is not a
        // digit, so '-5' is refused here too.
        if (! text.containsOnly ("0123456789") || text.isEmpty())
            throw UsageError (option.toStdString() + " needs a whole number, not '" + text.toStdString() + "'");

        // Nine digits reach 999999999, below an int's limit of 2147483647; ten may not fit, and
        // 4294967808, which is 2 to the power of 32 plus 512, could wrap round to a valid block
        // size. Leading zeros count too, so 0000000512 is refused.
        constexpr int digitsThatFit = 9;
        return text.length() > digitsThatFit ? std::numeric_limits<int>::max() : text.getIntValue();
    }
}

RenderOptions parseOptions (const juce::StringArray& args)
{
    RenderOptions options;
    juce::StringArray positional;
    bool sizeGiven = false;
    bool viewGiven = false;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];

        // Moves i on to the value, so the loop's own step then passes over it; arg still refers to
        // the option, which is what the error names. The next argument is taken whatever it looks
        // like, even one that starts with two dashes.
        auto value = [&]
        {
            if (i + 1 >= args.size())
                throw UsageError (arg.toStdString() + " needs a value");

            return args[++i];
        };

        if (arg == "--demo")                 options.demo = true;
        else if (arg == "--list-params")     options.listParameters = true;
        else if (arg == "--list-presets")    options.listPresets = true;
        else if (arg == "--preset")
        {
            // An empty preset means that none was asked for, so a blank name is refused instead of
            // being silently ignored.
            options.preset = value().trim();

            if (options.preset.isEmpty())
                throw UsageError ("--preset needs a preset's name or a preset file");
        }
        else if (arg == "--save-preset")     options.savePresetFile = fileArgument (value());
        else if (arg == "--block")
        {
            options.blockSize = wholeNumber (arg, value());

            if (options.blockSize < 1 || options.blockSize > 65536)
                throw UsageError ("--block must be from 1 to 65536");
        }
        else if (arg == "--bits")
        {
            options.bitsPerSample = wholeNumber (arg, value());

            if (options.bitsPerSample != 24 && options.bitsPerSample != 32)
                throw UsageError ("--bits must be 24 or 32");
        }
        else if (arg == "--set")
        {
            // The first = splits the text, so 'a=b=3' gives 'a' and 'b=3'. An empty value gets
            // through here, and setParameter refuses it as not being a number.
            const auto setting = value();

            if (! setting.containsChar ('=') || setting.upToFirstOccurrenceOf ("=", false, false).trim().isEmpty())
                throw UsageError ("--set needs ID=VALUE, not '" + setting.toStdString() + "'");

            options.settings.emplace_back (setting.upToFirstOccurrenceOf ("=", false, false).trim(),
                                           setting.fromFirstOccurrenceOf ("=", false, false).trim());
        }
        else if (arg == "--state")           options.stateFile = fileArgument (value());
        else if (arg == "--save-state")      options.saveStateFile = fileArgument (value());
        else if (arg == "--meters")          options.metersFile = fileArgument (value());
        else if (arg == "--plugin")          options.plugin = value();
        else if (arg == "--key")             options.keyFile = fileArgument (value());
        else if (arg == "--snapshot")        options.snapshotFile = fileArgument (value());
        else if (arg == "--snapshot-size")
        {
            const auto size = value();
            // Needed because a size equal to the default could not be told from one that was not
            // given.
            sizeGiven = true;

            if (! size.containsChar ('x'))
                throw UsageError ("--snapshot-size needs WxH, not '" + size.toStdString() + "'");

            // '1600x760' gives 1600 and 760. A side left empty, or a second x as in '1600x760x2',
            // fails in wholeNumber.
            options.snapshotWidth = wholeNumber (arg, size.upToFirstOccurrenceOf ("x", false, false));
            options.snapshotHeight = wholeNumber (arg, size.fromFirstOccurrenceOf ("x", false, false));

            if (options.snapshotWidth < 1120 || options.snapshotWidth > 3200
                || options.snapshotHeight < 532 || options.snapshotHeight > 1520)
                throw UsageError ("--snapshot-size must be from 1120x532 to 3200x1520");
        }
        else if (arg == "--snapshot-view")
        {
            options.snapshotView = value();
            viewGiven = true;

            if (! snapshotViews.contains (options.snapshotView))
                throw UsageError ("--snapshot-view must be one of " + snapshotViews.joinIntoString (", ").toStdString());
        }
        else if (arg.startsWith ("--"))      throw UsageError ("unknown option " + arg.toStdString());
        else                                 positional.add (arg);
    }

    // A default-made File stands for an option that was not given.
    const auto snapshot = options.snapshotFile != juce::File();

    if (sizeGiven && ! snapshot)
        throw UsageError ("--snapshot-size goes with --snapshot");

    if (viewGiven && ! snapshot)
        throw UsageError ("--snapshot-view goes with --snapshot");

    if (snapshot && options.plugin.isNotEmpty())
        throw UsageError ("--snapshot draws the built-in processor's window; it does not go with --plugin");

    if (snapshot && options.listParameters)
        throw UsageError ("--snapshot does not go with --list-params");

    if (options.savePresetFile != juce::File() && options.plugin.isNotEmpty())
        throw UsageError ("--save-preset writes the built-in processor's settings; it does not go with --plugin");

    if (options.listPresets)
    {
        if (! positional.isEmpty() || options.listParameters || options.plugin.isNotEmpty() || snapshot)
            throw UsageError ("--list-presets goes alone");

        return options;
    }

    // --plugin is let through, since a hosted plug-in's parameters can be listed as well.
    if (options.listParameters)
    {
        if (! positional.isEmpty())
            throw UsageError ("--list-params takes no files");

        return options;
    }

    // input stays an empty File in this mode.
    if (options.demo)
    {
        if (positional.size() != 1)
            throw UsageError ("--demo takes one output file");

        options.output = fileArgument (positional[0]);
        return options;
    }

    if (positional.size() != 2)
        throw UsageError ("expected an input and an output file");

    options.input = fileArgument (positional[0]);
    options.output = fileArgument (positional[1]);
    return options;
}

} // namespace velorn::render
