/*
 * Rewrites a Turtle description as plain text, without a Turtle parser. The text is cut into
 * blocks at its blank lines and each block into lines; a block that declares a setting is edited
 * in place, then key ports are marked and property lists filtered, and the lines are joined again.
 * The edits match exact tabs, spaces and line breaks, so they depend on how the generator lays out
 * its text. The main function counts what it changed and, if a count is not the expected one,
 * returns an error in place of the text.
 */
#include "Lv2Metadata.h"

#include "core/ParameterIds.h"
#include "dsp/ModuleOrder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace velorn
{

namespace
{
    constexpr const char* floatRange = "\trdfs:range atom:Float ;";
    constexpr const char* parameterPrefix = "plug:";

    // Compared with the number of blocks recognised, so an id missing from the description makes
    // the rewrite fail.
    constexpr auto numSettings = settingParameterIds.size() + keyParameterIds.size();

    // Takes the id without its "plug:" prefix. A parameter found in neither id list, such as a
    // meter, is no setting: its block keeps its range and values, and it is dropped from the
    // property lists.
    bool isSetting (const std::string& iri)
    {
        const auto is = [&] (const char* id) { return iri == id; };
        return std::any_of (settingParameterIds.begin(), settingParameterIds.end(), is)
            || std::any_of (keyParameterIds.begin(), keyParameterIds.end(), is);
    }


    // Drops the line ends, which joinLines puts back. A block "a\nb\n\n" gives "a", "b" and an
    // empty line, so the blank line after it survives the round trip.
    std::vector<std::string> splitLines (const std::string& text)
    {
        std::vector<std::string> lines;
        std::istringstream stream (text);

        for (std::string line; std::getline (stream, line);)
            lines.push_back (line);

        return lines;
    }

    bool startsWith (const std::string& text, const std::string& prefix)
    {
        // A text shorter than the prefix simply compares unequal, so no length check is needed
        // first.
        return text.compare (0, prefix.size(), prefix) == 0;
    }

    /** A parameter's block: "plug:ID" followed by its statements. */
    std::string parameterIri (const std::vector<std::string>& lines)
    {
        // Both lines must match exactly. Port groups also start with "plug:", and the second line
        // tells a parameter from them.
        if (lines.size() < 2 || ! startsWith (lines[0], parameterPrefix) || lines[1] != "\ta lv2:Parameter ;")
            return {};

        return lines[0].substr (std::string (parameterPrefix).size());
    }

    std::string joinLines (const std::vector<std::string>& lines)
    {
        std::string text;

        for (const auto& line : lines)
            text += line + "\n";

        return text;
    }

    // Changes only the first range line, whatever atom type it names, and returns false when the
    // block has none.
    bool replaceRange (std::vector<std::string>& lines, const char* range)
    {
        for (auto& line : lines)
        {
            if (line == floatRange || startsWith (line, "\trdfs:range atom:"))
            {
                line = std::string ("\trdfs:range ") + range + " ;";
                return true;
            }
        }

        return false;
    }

    /** The number after a statement's name, e.g. 23 in "\tlv2:maximum 23". */
    bool numberIn (const std::string& line, double& value)
    {
        const auto space = line.find (' ');

        if (space == std::string::npos)
            return false;

        char* end = nullptr;
        value = std::strtod (line.c_str() + space + 1, &end);
        // strtod leaves end where it started when it finds no number. What follows the number,
        // such as " ;", is ignored.
        return end != line.c_str() + space + 1;
    }

    /** A choice's points hold normalised values in the generated description:
        each becomes the value it stands for, from the minimum to the maximum
        in whole steps. The range stays atom:Float: JUCE's own LV2 hosting
        writes an atom:Int by truncating its float value, which would land
        one step low now and then. */
    bool rewriteChoice (std::vector<std::string>& lines)
    {
        double minimum = 0.0, maximum = 0.0;
        bool haveMinimum = false, haveMaximum = false;

        // Both limits are gathered before any point is changed, as each point's value needs the
        // two of them.
        for (const auto& line : lines)
        {
            if (startsWith (line, "\tlv2:minimum"))
                haveMinimum = numberIn (line, minimum);
            else if (startsWith (line, "\tlv2:maximum"))
                haveMaximum = numberIn (line, maximum);
        }

        if (! haveMinimum || ! haveMaximum)
            return false;

        for (auto& line : lines)
        {
            const auto at = line.find ("rdf:value ");
            double normalised = 0.0;

            if (at == std::string::npos || ! numberIn (line.substr (at), normalised))
                continue;

            // With a minimum of 0 and a maximum of 3, a point at 0.333333 gives 0.999999 and is
            // rounded to 1; truncating would make it 0. The rest of the line is replaced by " ;".
            const auto value = (long) std::lround (minimum + normalised * (maximum - minimum));
            line = line.substr (0, at) + "rdf:value " + std::to_string (value) + " ;";
        }

        return true;
    }

    /** The module order as an enumeration of its 24 whole values, each
        labelled with the order it gives (in atom:Float, as every choice). */
    bool rewriteModuleOrder (std::vector<std::string>& lines)
    {
        const auto maximum = std::find_if (lines.begin(), lines.end(), [] (const std::string& line) { return startsWith (line, "\tlv2:maximum"); });

        if (maximum == lines.end())
            return false;

        // Keeps the lines before the maximum and drops everything from there on, the generated
        // points included, so the lines added below must also close the statement.
        std::vector<std::string> rewritten (lines.begin(), maximum);
        rewritten.push_back ("\tlv2:maximum " + std::to_string (numModuleOrders - 1) + " ;");
        rewritten.push_back ("\tlv2:portProperty lv2:integer , lv2:enumeration ;");

        // The points form one list: the first carries the lv2:scalePoint keyword, a comma follows
        // each but the last, and the last ends the whole block with a full stop.
        for (int value = 0; value < numModuleOrders; ++value)
            rewritten.push_back (std::string (value == 0 ? "\tlv2:scalePoint" : "\t\t") + " [ rdfs:label \"" + moduleOrderLabel (value)
                                 + "\" ; rdf:value " + std::to_string (value) + " ]" + (value + 1 < numModuleOrders ? " ," : " ."));

        lines = rewritten;
        return true;
    }

    /** Drops the meters from a "patch:writable" or "patch:readable" list. */
    std::vector<std::string> settingsOnly (const std::vector<std::string>& lines, std::size_t& index)
    {
        // Starts with the keyword's own line. The index belongs to the caller and is left on the
        // list's last line, which the caller's loop then steps past.
        std::vector<std::string> kept { lines[index] };
        std::vector<std::string> iris;

        for (++index; index < lines.size(); ++index)
        {
            auto item = lines[index];
            // Looked up before the separators are stripped, since " ;" is what marks the end of
            // the list.
            const auto last = item.size() >= 2 && item.compare (item.size() - 2, 2, " ;") == 0;
            item = item.substr (0, item.find_last_not_of (" ,;") + 1);
            const auto start = item.find (parameterPrefix);

            if (start != std::string::npos && isSetting (item.substr (start + std::string (parameterPrefix).size())))
                iris.push_back (item);

            if (last)
                break;
        }

        // Separators are written anew because the last item kept need not be the last one listed:
        // with a meter dropped from the end, the item before it would still carry a comma.
        for (std::size_t i = 0; i < iris.size(); ++i)
            kept.push_back (iris[i] + (i + 1 < iris.size() ? " ," : " ;"));

        return kept;
    }
}

std::string moduleOrderLabel (int moduleOrder)
{
    std::string label;

    for (const auto slot : decodeModuleOrder (moduleOrder))
    {
        // Empty slots are skipped, so they leave no stray " > " in the label.
        if (slot == ModuleId::empty)
            continue;

        label += label.empty() ? "" : " > ";
        label += slot == ModuleId::gate ? "Gate" : slot == ModuleId::eq ? "EQ" : "Comp";
    }

    return label;
}

namespace
{
    /** The symbol of the port group named "Key": the key input's ports. */
    std::string keyGroupOf (const std::string& dspTtl)
    {
        // Searches back from the name to the blank line before it, which is where the group's
        // block starts; its first line holds the symbol. The result is empty when either is not
        // found.
        const auto named = dspTtl.find ("\tlv2:name \"Key\" ;");
        const auto start = named == std::string::npos ? std::string::npos : dspTtl.rfind ("\n\n", named);

        if (start == std::string::npos || dspTtl.compare (start + 2, std::string (parameterPrefix).size(), parameterPrefix) != 0)
            return {};

        const auto nameStart = start + 2 + std::string (parameterPrefix).size();
        return dspTtl.substr (nameStart, dspTtl.find ('\n', nameStart) - nameStart);
    }

    /** The key input's ports must be connected: JUCE's LV2 wrapper reads
        every input port it has, and one a host leaves unconnected (as it may
        an optional one) would be read through a null pointer. They are marked
        as the side-chain inputs they are instead. */
    int markKeyPorts (std::vector<std::string>& lines, const std::string& keyGroup)
    {
        int marked = 0;
        bool inKeyPort = false;

        for (auto& line : lines)
        {
            // The group line must come before the connectionOptional line within a port, as only
            // lines after it are changed, up to the next closing bracket. The " ;" in the search
            // keeps a longer symbol that starts the same from matching.
            if (line.find ("pg:group plug:" + keyGroup + " ;") != std::string::npos)
                inKeyPort = true;
            else if (line.find (']') != std::string::npos)
                inKeyPort = false;
            else if (inKeyPort && line == "\t\tlv2:portProperty lv2:connectionOptional ;")
            {
                line = "\t\tlv2:portProperty lv2:isSideChain ;";
                ++marked;
            }
        }

        return marked;
    }
}

Lv2MetadataResult rewriteLv2Description (const std::string& dspTtl)
{
    std::string result;
    // Looked up in the whole text first, because the group is described in a different block from
    // the ports that refer to it.
    const auto keyGroup = keyGroupOf (dspTtl);
    int keyPorts = 0;
    int switches = 0, choices = 0, settingsFound = 0, listsFiltered = 0;
    bool moduleOrderFound = false;

    for (std::size_t start = 0; start < dspTtl.size();)
    {
        auto end = dspTtl.find ("\n\n", start);
        // The block takes its blank line with it, so joining the blocks restores the spacing; the
        // last block runs to the end of the text.
        end = end == std::string::npos ? dspTtl.size() : end + 2;
        auto lines = splitLines (dspTtl.substr (start, end - start));
        start = end;

        const auto iri = parameterIri (lines);

        if (isSetting (iri))
        {
            ++settingsFound;
            const auto isSwitch = std::any_of (lines.begin(), lines.end(), [] (const std::string& line)
                                               { return line.find ("lv2:toggled") != std::string::npos; });

            // Tested before the enumeration case, so the module order gets its own labelled points
            // and is not counted among the choices.
            if (iri == "moduleOrder")
            {
                if (! rewriteModuleOrder (lines))
                    return { {}, "the description of \"moduleOrder\" has no range or maximum" };

                moduleOrderFound = true;
            }
            else if (isSwitch)
            {
                if (! replaceRange (lines, "atom:Bool"))
                    return { {}, "the description of \"" + iri + "\" has no range" };

                ++switches;
            }
            else if (std::any_of (lines.begin(), lines.end(), [] (const std::string& line) { return line.find ("lv2:enumeration") != std::string::npos; }))
            {
                if (! rewriteChoice (lines))
                    return { {}, "the description of \"" + iri + "\" has no range, minimum or maximum" };

                ++choices;
            }
        }

        // Without a group nothing is marked, and the count of 0 key ports is refused at the end.
        if (! keyGroup.empty())
            keyPorts += markKeyPorts (lines, keyGroup);

        std::vector<std::string> rewritten;

        for (std::size_t i = 0; i < lines.size(); ++i)
        {
            if (lines[i] == "\tpatch:writable" || lines[i] == "\tpatch:readable")
            {
                // Moves i to the end of the list, so the items dropped are not copied by the other
                // branch.
                const auto kept = settingsOnly (lines, i);
                rewritten.insert (rewritten.end(), kept.begin(), kept.end());
                ++listsFiltered;
            }
            else
            {
                rewritten.push_back (lines[i]);
            }
        }

        result += joinLines (rewritten);
    }

    // Guards against a generator whose layout has changed, where an edit would silently match
    // nothing. It also refuses a description already rewritten, whose key ports are no longer
    // optional and count as 0; a second pass would otherwise scale the choices' real values again.
    if (settingsFound != (int) numSettings || ! moduleOrderFound || switches == 0 || choices == 0 || listsFiltered != 2 || keyPorts != 2)
        return { {}, "the description does not have the expected shape: " + std::to_string (settingsFound) + " of "
                         + std::to_string (numSettings) + " settings, " + std::to_string (switches) + " switches, "
                         + std::to_string (choices) + " choices, " + (moduleOrderFound ? "" : "no module order, ")
                         + std::to_string (listsFiltered) + " property lists, " + std::to_string (keyPorts) + " key ports" };

    return { result, {} };
}

} // namespace velorn
