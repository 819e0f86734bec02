// What an LV2 host reads from the built bundle's description: the settings,
// each with the type that makes a host show it rightly, and no meters among
// them.

#include "Lv2Metadata.h"
#include "core/PluginProcessor.h"
#include "core/ParameterIds.h"
#include "dsp/ModuleOrder.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/patch/patch.h>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
    /** The bundle's description as lilv reads it, for the questions the tests ask. */
    class BuiltDescription
    {
    public:
        // Leaves plugin null when the loaded bundle has no plug-in of this URI. The lists pass
        // plugin to lilv without a null test, so loaded() has to be checked before they are read.
        BuiltDescription()
        {
            // lilv takes a bundle as a directory URI, which must end in a slash; without it,
            // relative paths in the manifest would resolve against the parent directory.
            const auto path = std::string (VELORN_LV2_BUNDLE) + "/";
            auto* bundle = lilv_new_file_uri (world, nullptr, path.c_str());
            lilv_world_load_bundle (world, bundle);
            lilv_node_free (bundle);
            auto* uri = lilv_new_uri (world, VELORN_LV2_URI);
            plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
            lilv_node_free (uri);

            // lilv reads a plug-in's own description at the first question about it.
            if (plugin != nullptr)
                lilv_plugin_get_num_ports (plugin);
        }

        // The plug-in belongs to the world and goes with it, so it has no free of its own. Nodes
        // got from the world have to be freed before this.
        ~BuiltDescription() { lilv_world_free (world); }

        bool loaded() const { return plugin != nullptr; }

        /** The IDs in a patch:writable or patch:readable list. */
        std::set<std::string> listed (const char* predicateUri) const
        {
            std::set<std::string> ids;
            auto* predicate = lilv_new_uri (world, predicateUri);
            auto* nodes = lilv_world_find_nodes (world, lilv_plugin_get_uri (plugin), predicate, nullptr);

            LILV_FOREACH (nodes, i, nodes)
                ids.insert (idOf (lilv_node_as_uri (lilv_nodes_get (nodes, i))));

            lilv_nodes_free (nodes);
            lilv_node_free (predicate);
            return ids;
        }

        // The property's declared value type as a URI, or an empty string if it has none, so a
        // missing type shows as a failed comparison. lilv_node_free accepts null.
        std::string range (const std::string& id) const
        {
            auto* value = get (id, "http://www.w3.org/2000/01/rdf-schema#range");
            std::string result = value != nullptr ? lilv_node_as_uri (value) : "";
            lilv_node_free (value);
            return result;
        }

        /** value -> label of the property's scale points. */
        std::map<int, std::string> scalePoints (const std::string& id) const
        {
            // Goes two steps through the description: from the property to its scale point nodes,
            // then from each of those to its value and label. A point lacking either is left out,
            // and of two with the same value the one read later stays.
            std::map<int, std::string> points;
            auto* property = propertyNode (id);
            auto* scalePoint = lilv_new_uri (world, LV2_CORE__scalePoint);
            auto* valuePredicate = lilv_new_uri (world, "http://www.w3.org/1999/02/22-rdf-syntax-ns#value");
            auto* labelPredicate = lilv_new_uri (world, "http://www.w3.org/2000/01/rdf-schema#label");
            auto* nodes = lilv_world_find_nodes (world, property, scalePoint, nullptr);

            LILV_FOREACH (nodes, i, nodes)
            {
                auto* value = lilv_world_get (world, lilv_nodes_get (nodes, i), valuePredicate, nullptr);
                auto* label = lilv_world_get (world, lilv_nodes_get (nodes, i), labelPredicate, nullptr);

                // Read as a float and then cast, a value written as 14 or as 14.0 gives the same
                // key, 14.
                if (value != nullptr && label != nullptr)
                    points[(int) lilv_node_as_float (value)] = lilv_node_as_string (label);

                lilv_node_free (value);
                lilv_node_free (label);
            }

            lilv_nodes_free (nodes);
            lilv_node_free (scalePoint);
            lilv_node_free (valuePredicate);
            lilv_node_free (labelPredicate);
            lilv_node_free (property);
            return points;
        }

    private:
        // Takes what follows the last colon, hash or slash: "urn:a:gateOn" gives "gateOn". With
        // none of them, npos + 1 wraps to 0 and the whole string comes back.
        static std::string idOf (const std::string& uri)
        {
            return uri.substr (uri.find_last_of (":#/") + 1);
        }

        // Finds a parameter's full URI by its short ID among the writable ones, since lilv matches
        // whole URIs. For an unlisted ID it joins the plug-in's URI, a colon and the ID. The
        // caller frees the node.
        LilvNode* propertyNode (const std::string& id) const
        {
            for (const auto& uri : listedUris())
                if (idOf (uri) == id)
                    return lilv_new_uri (world, uri.c_str());

            return lilv_new_uri (world, (std::string (VELORN_LV2_URI) + ":" + id).c_str());
        }

        std::vector<std::string> listedUris() const
        {
            std::vector<std::string> uris;
            auto* predicate = lilv_new_uri (world, LV2_PATCH__writable);
            auto* nodes = lilv_world_find_nodes (world, lilv_plugin_get_uri (plugin), predicate, nullptr);

            LILV_FOREACH (nodes, i, nodes)
                uris.emplace_back (lilv_node_as_uri (lilv_nodes_get (nodes, i)));

            lilv_nodes_free (nodes);
            lilv_node_free (predicate);
            return uris;
        }

        // Returns the first object found for the property and predicate, or null if there is none.
        // The caller owns it and must free it.
        LilvNode* get (const std::string& id, const char* predicateUri) const
        {
            auto* property = propertyNode (id);
            auto* predicate = lilv_new_uri (world, predicateUri);
            auto* value = lilv_world_get (world, property, predicate, nullptr);
            lilv_node_free (predicate);
            lilv_node_free (property);
            return value;
        }

        LilvWorld* world = lilv_world_new();
        const LilvPlugin* plugin = nullptr;
    };
}

TEST (Lv2Description, HostsSeeTheSettingsWithTheirTypesAndNoMeters)
{
    const BuiltDescription description;
    ASSERT_TRUE (description.loaded());

    // Whole sets are compared below, so a missing setting fails as well as an extra entry such as
    // a meter.
    std::set<std::string> settings (velorn::settingParameterIds.begin(), velorn::settingParameterIds.end());
    settings.insert (velorn::keyParameterIds.begin(), velorn::keyParameterIds.end());
    EXPECT_EQ (description.listed (LV2_PATCH__writable), settings);
    EXPECT_EQ (description.listed (LV2_PATCH__readable), settings);

    // Switches have the type hosts show as a switch, the rest stay numbers.
    VelornAudioProcessor processor;

    for (auto* parameter : processor.getParameters())
    {
        const auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
        ASSERT_NE (withId, nullptr);
        const auto id = withId->paramID.toStdString();

        // Parameters in neither ID list, such as the meters, are not expected in the description,
        // so they have no type to compare.
        if (settings.count (id) == 0)
            continue;

        // Choices stay floats: JUCE's LV2 hosting truncates an integer's float value.
        const auto expected = dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr ? LV2_ATOM__Bool : LV2_ATOM__Float;
        EXPECT_EQ (description.range (id), expected) << id;
    }

    // The module order offers each of its values by the order it gives.
    const auto points = description.scalePoints ("moduleOrder");
    // The map is keyed by value, so its size counts distinct values. The test stops here on a
    // mismatch, as at() below throws for a value that is missing.
    ASSERT_EQ (points.size(), (size_t) velorn::numModuleOrders);

    // 0 and 6 share a label because they differ only in where the empty slot stands, which the
    // label leaves out.
    for (const auto& [value, label] : std::map<int, std::string> { { 0, "Gate > EQ > Comp" }, { 6, "Gate > EQ > Comp" },
                                                                   { 14, "EQ > Gate > Comp" }, { 23, "Comp > EQ > Gate" } })
        EXPECT_EQ (points.at (value), label) << value;

    // Every other choice offers its own values with their names.
    EXPECT_EQ (description.scalePoints ("keyListen"), (std::map<int, std::string> { { 0, "Off" }, { 1, "Gate" }, { 2, "Compressor" } }));
    EXPECT_EQ (description.scalePoints ("gateKeySource"), (std::map<int, std::string> { { 0, "Internal" }, { 1, "External" } }));
}

TEST (Lv2Description, RefusesADescriptionOfAnotherShape)
{
    // A change in what JUCE's helper writes must stop the build, not slip by.
    for (const auto* text : { "", "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n\n",
                              "plug:gateOn\n\ta lv2:Parameter ;\n\trdfs:range atom:Float ;\n\tlv2:portProperty lv2:enumeration , lv2:toggled ;\n\n" })
    {
        // A refusal has to give both an error and no text at all, so that a half-rewritten
        // description cannot be taken for a result.
        const auto result = velorn::rewriteLv2Description (text);
        EXPECT_FALSE (result.error.empty()) << text;
        EXPECT_TRUE (result.ttl.empty());
    }
}
