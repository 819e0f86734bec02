/*
 * Hosts one LV2 plug-in through lilv, with its port buffers in guarded memory, and reports as text
 * whatever the plug-in does wrong with them. The constructor loads the bundle, describes the ports
 * and instantiates. Settings are then queued, and run() forges them into the atom input, connects
 * the ports, runs one block and checks the result. Values the plug-in announces in its atom output
 * are remembered for announcedValue(). States, presets and the plug-in's window work on the same
 * instance between blocks, and share the URID table and feature list built at the start.
 */
#include "GuardedLv2Host.h"

#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
#include <lv2/presets/presets.h>
#include <lv2/resize-port/resize-port.h>
#include <lv2/state/state.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <random>

#include <dlfcn.h>
#include <X11/Xlib.h>

namespace velorn::test
{

namespace
{
    // Used for an atom port whose description gives no whole-number minimum size.
    constexpr std::size_t fallbackAtomCapacity = 8192;

    /** A lilv node that frees itself. */
    struct Node
    {
        explicit Node (LilvNode* n) : node (n) {}
        ~Node() { lilv_node_free (node); }
        // A copy would free the same lilv node a second time.
        Node (const Node&) = delete;
        Node& operator= (const Node&) = delete;
        LilvNode* node;
    };

    float noiseSample (std::minstd_rand& random)
    {
        return std::uniform_real_distribution<float> (-0.5f, 0.5f) (random);
    }
}

// Each early return leaves a message in error and skips instantiation, so a caller has to look at
// the error before running anything.
GuardedLv2Host::GuardedLv2Host (const std::string& bundleFolder, const std::string& pluginUri, Options opts)
    : options (opts)
{
    world = lilv_world_new();
    // lilv expects a bundle URI to end in a slash, or relative names in the bundle resolve against
    // its parent folder. "/a/b.lv2" becomes "/a/b.lv2/". The name must not be empty, as back()
    // reads its last character.
    const auto bundlePath = bundleFolder.back() == '/' ? bundleFolder : bundleFolder + "/";
    const Node bundle { lilv_new_file_uri (world, nullptr, bundlePath.c_str()) };
    lilv_world_load_bundle (world, bundle.node);

    const Node uri { lilv_new_uri (world, pluginUri.c_str()) };
    plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri.node);

    if (plugin == nullptr)
    {
        error = "no plug-in " + pluginUri + " in " + bundleFolder;
        return;
    }

    buildFeatures();

    // Ports are added in index order, so ports[i] is the plug-in's port i, and run() relies on
    // that. This must come before instantiation, because findPort() also settles the sequence size
    // that the options hand to the plug-in.
    for (uint32_t i = 0; i < lilv_plugin_get_num_ports (plugin); ++i)
        if (! findPort (i))
            return;

    const Node writable { lilv_new_uri (world, LV2_PATCH__writable) };
    auto* properties = lilv_world_find_nodes (world, lilv_plugin_get_uri (plugin), writable.node, nullptr);

    LILV_FOREACH (nodes, i, properties)
        propertyUris.emplace_back (lilv_node_as_uri (lilv_nodes_get (properties, i)));

    lilv_nodes_free (properties);

    instance = lilv_plugin_instantiate (plugin, options.sampleRate, features.data());

    if (instance == nullptr)
    {
        error = "the plug-in refused to instantiate";
        return;
    }

    lilv_instance_activate (instance);
}

GuardedLv2Host::~GuardedLv2Host()
{
    // The window goes first, since its UI was given the instance's handle. The world goes last,
    // because the plug-in description belongs to it.
    closeWindow();

    if (instance != nullptr)
    {
        lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
    }

    lilv_world_free (world);
}

// A URID is the URI's position in the table plus one, because LV2 reserves 0 for "none". The first
// URI gets 1, a second one 2, and asking for the first again returns 1. Entries are only ever
// appended, so an ID keeps its meaning for the host's lifetime.
LV2_URID GuardedLv2Host::map (const char* uri)
{
    const auto found = std::find (uris.begin(), uris.end(), uri);

    if (found != uris.end())
        return (LV2_URID) (found - uris.begin()) + 1;

    uris.emplace_back (uri);
    return (LV2_URID) uris.size();
}

const char* GuardedLv2Host::unmap (LV2_URID urid) const
{
    return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr;
}

void GuardedLv2Host::buildFeatures()
{
    // LV2 takes plain C function pointers, so these lambdas capture nothing and find the host
    // through the handle. The host must therefore stay at the same address while the plug-in
    // lives.
    mapFeatureData = { this, [] (LV2_URID_Map_Handle h, const char* uri) { return static_cast<GuardedLv2Host*> (h)->map (uri); } };
    unmapFeatureData = { this, [] (LV2_URID_Unmap_Handle h, LV2_URID urid) { return static_cast<GuardedLv2Host*> (h)->unmap (urid); } };

    // The option list stores pointers to these values, not the values, so they are members that
    // last as long as the instance.
    maxBlockOption = options.maxBlockLength;
    minBlockOption = 0;
    sampleRateOption = (float) options.sampleRate;

    const auto atomInt = map (LV2_ATOM__Int);
    // The sequence size is listed by address and filled in later by findPort(). The entry with key
    // 0 and a null value ends the list.
    optionList = {
        { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), atomInt, &maxBlockOption },
        { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), atomInt, &minBlockOption },
        { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__sequenceSize), sizeof (int32_t), atomInt, &sequenceSizeOption },
        { LV2_OPTIONS_INSTANCE, 0, map (LV2_PARAMETERS__sampleRate), sizeof (float), map (LV2_ATOM__Float), &sampleRateOption },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };

    // openWindow() takes entries 0 and 1 as the URID map and unmap features, so those two have to
    // stay in front.
    featureStore = {
        { LV2_URID__map, &mapFeatureData },
        { LV2_URID__unmap, &unmapFeatureData },
        { LV2_OPTIONS__options, optionList.data() },
        { LV2_BUF_SIZE__boundedBlockLength, nullptr },
    };

    // The pointers lead into featureStore, which must not grow or be reassigned after this. LV2
    // wants the array closed by a null pointer.
    for (auto& feature : featureStore)
        features.push_back (&feature);

    features.push_back (nullptr);
}

bool GuardedLv2Host::findPort (uint32_t index)
{
    const auto* port = lilv_plugin_get_port_by_index (plugin, index);
    const auto is = [&] (const char* classUri)
    {
        const Node node { lilv_new_uri (world, classUri) };
        return lilv_port_is_a (plugin, port, node.node);
    };

    const auto input = is (LILV_URI_INPUT_PORT);
    Port p;
    p.symbol = lilv_node_as_string (lilv_port_get_symbol (plugin, port));

    if (is (LILV_URI_AUDIO_PORT))
    {
        // The channel is the number of earlier audio ports in the same direction: the first input
        // gets 0, the second 1, and outputs count from 0 again. In-place runs pair an output with
        // the input of equal channel.
        const auto channels = std::count_if (ports.begin(), ports.end(), [&] (const Port& other)
                                             { return other.kind == (input ? Port::Kind::audioIn : Port::Kind::audioOut); });
        p.kind = input ? Port::Kind::audioIn : Port::Kind::audioOut;
        p.channel = (int) channels;

        // An in-place output gets no memory of its own, so code that walks the ports has to allow
        // for a null pointer here.
        if (input || ! options.inPlace)
            p.memory = std::make_unique<GuardedMemory> ((std::size_t) options.maxBlockLength * sizeof (float));
    }
    else if (is (LV2_ATOM__AtomPort))
    {
        const Node minimumSize { lilv_new_uri (world, LV2_RESIZE_PORT__minimumSize) };
        auto* sizes = lilv_port_get_value (plugin, port, minimumSize.node);
        const auto* size = sizes != nullptr ? lilv_nodes_get_first (sizes) : nullptr;
        const auto capacity = size != nullptr && lilv_node_is_int (size) ? (std::size_t) lilv_node_as_int (size) : fallbackAtomCapacity;
        lilv_nodes_free (sizes);

        // The plug-in is told one sequence size for all atom ports, so the smallest wins:
        // capacities of 8192 and 4096 give 4096. Zero means that no atom port has been seen yet.
        atomBufferBytes = atomBufferBytes == 0 ? capacity : std::min (atomBufferBytes, capacity);
        sequenceSizeOption = (int32_t) atomBufferBytes;
        p.kind = input ? Port::Kind::atomIn : Port::Kind::atomOut;
        p.memory = std::make_unique<GuardedMemory> (capacity);
    }
    else if (is (LV2_CORE__ControlPort))
    {
        p.kind = input ? Port::Kind::controlIn : Port::Kind::controlOut;
        p.memory = std::make_unique<GuardedMemory> (sizeof (float));
        LilvNode* defaultValue = nullptr;
        // lilv allocates the default value for the caller, who frees it below. A port without a
        // default starts at 0.
        lilv_port_get_range (plugin, port, &defaultValue, nullptr, nullptr);
        *p.memory->as<float>() = defaultValue != nullptr ? lilv_node_as_float (defaultValue) : 0.0f;
        lilv_node_free (defaultValue);
    }
    else
    {
        error = "port " + p.symbol + " is of a kind this host does not know";
        return false;
    }

    ports.push_back (std::move (p));
    return true;
}

std::vector<std::string> GuardedLv2Host::presetUris() const
{
    std::vector<std::string> result;
    const Node presetClass { lilv_new_uri (world, LV2_PRESETS__Preset) };
    auto* presets = lilv_plugin_get_related (plugin, presetClass.node);

    LILV_FOREACH (nodes, i, presets)
        result.emplace_back (lilv_node_as_uri (lilv_nodes_get (presets, i)));

    lilv_nodes_free (presets);
    return result;
}

float GuardedLv2Host::minimumOf (const std::string& propertyUri) const
{
    const Node property { lilv_new_uri (world, propertyUri.c_str()) };
    const Node minimum { lilv_new_uri (world, LV2_CORE__minimum) };
    const Node value { lilv_world_get (world, property.node, minimum.node, nullptr) };
    // A property without a stated minimum counts from 0, and maximumOf() falls back to 1, so an
    // undescribed one is drawn from 0 to 1.
    return value.node != nullptr ? lilv_node_as_float (value.node) : 0.0f;
}

float GuardedLv2Host::maximumOf (const std::string& propertyUri) const
{
    const Node property { lilv_new_uri (world, propertyUri.c_str()) };
    const Node maximum { lilv_new_uri (world, LV2_CORE__maximum) };
    const Node value { lilv_world_get (world, property.node, maximum.node, nullptr) };
    return value.node != nullptr ? lilv_node_as_float (value.node) : 1.0f;
}

void GuardedLv2Host::queueSetting (const std::string& propertyUri, float value)
{
    // Nothing reaches the plug-in until the next run(), which sends the whole queue in one block
    // and empties it.
    pendingSettings.emplace_back (map (propertyUri.c_str()), value);
}

void GuardedLv2Host::queueRandomSettings (unsigned seed)
{
    // The same seed gives the same values in the same property order, so a failing block can be
    // repeated.
    std::minstd_rand random (seed);

    for (const auto& property : propertyUris)
    {
        const auto low = minimumOf (property), high = maximumOf (property);
        queueSetting (property, std::uniform_real_distribution<float> (low, high) (random));
    }
}

void GuardedLv2Host::writeInputSequence()
{
    for (auto& port : ports)
    {
        if (port.kind != Port::Kind::atomIn)
            continue;

        LV2_Atom_Forge forge;
        lv2_atom_forge_init (&forge, &mapFeatureData);
        lv2_atom_forge_set_buffer (&forge, port.memory->as<uint8_t>(), port.memory->bytes());
        LV2_Atom_Forge_Frame sequence;
        // The sequence is written even with nothing queued, because the plug-in must find a valid,
        // empty one rather than the events of the block before.
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);

        for (const auto& [property, value] : pendingSettings)
        {
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_frame_time (&forge, 0);
            lv2_atom_forge_object (&forge, &object, 0, map (LV2_PATCH__Set));
            lv2_atom_forge_key (&forge, map (LV2_PATCH__property));
            lv2_atom_forge_urid (&forge, property);
            lv2_atom_forge_key (&forge, map (LV2_PATCH__value));
            lv2_atom_forge_float (&forge, value);
            // Closes this patch:Set before the next event starts, which would otherwise be nested
            // inside it.
            lv2_atom_forge_pop (&forge, &object);
        }

        lv2_atom_forge_pop (&forge, &sequence);
    }

    pendingSettings.clear();
}

std::vector<std::string> GuardedLv2Host::run (int numSamples, unsigned seed)
{
    std::minstd_rand random (seed);
    std::vector<std::vector<float>> inputs;

    writeInputSequence();

    for (auto& port : ports)
    {
        if (port.kind == Port::Kind::audioIn)
        {
            auto* samples = port.memory->as<float>();

            // The whole buffer is filled, not just numSamples, so that a write past the block's
            // end but still inside the buffer shows up in the comparison with the copy.
            for (int i = 0; i < options.maxBlockLength; ++i)
                samples[i] = noiseSample (random);

            inputs.emplace_back (samples, samples + options.maxBlockLength);
        }
        else if (port.kind == Port::Kind::atomOut)
        {
            auto* atom = port.memory->as<LV2_Atom>();
            // By LV2 convention an output atom's size tells the plug-in how much room follows the
            // header before it runs: a port of 8192 bytes offers 8184.
            atom->size = (uint32_t) (port.memory->bytes() - sizeof (LV2_Atom));
            atom->type = map (LV2_ATOM__Chunk);
        }
    }

    std::vector<std::uint8_t> atomInputBefore;

    for (auto& port : ports)
    {
        // Copied after the events are forged and before the plug-in runs, so any later difference
        // is the plug-in's doing.
        if (port.kind == Port::Kind::atomIn)
            atomInputBefore.assign (port.memory->as<std::uint8_t>(), port.memory->as<std::uint8_t>() + port.memory->bytes());

        void* data = port.memory != nullptr ? port.memory->data() : nullptr;

        if (port.kind == Port::Kind::audioOut && options.inPlace)
            for (auto& other : ports)
                if (other.kind == Port::Kind::audioIn && other.channel == port.channel)
                    data = other.memory->data();

        // The port's index is its distance from the start of the vector.
        lilv_instance_connect_port (instance, (uint32_t) (&port - ports.data()), data);
    }

    lilv_instance_run (instance, (uint32_t) numSamples);

    auto faults = checkAfterRun (numSamples, inputs);

    for (auto& port : ports)
        if (port.kind == Port::Kind::atomIn
            && std::memcmp (atomInputBefore.data(), port.memory->data(), atomInputBefore.size()) != 0)
            faults.push_back ("the plug-in wrote into its atom input");

    return faults;
}

std::vector<std::string> GuardedLv2Host::checkAfterRun (int numSamples, const std::vector<std::vector<float>>& inputs)
{
    std::vector<std::string> faults;
    lastOutputEvents = 0;

    for (auto& port : ports)
    {
        if (port.memory != nullptr)
            if (const auto damage = port.memory->guardDamage(); ! damage.empty())
                faults.push_back ("port " + port.symbol + ": " + damage);

        // run() stored the input copies in port order, the order in which channels were numbered,
        // so the channel number finds the right copy. In-place inputs are skipped, as the output
        // is meant to overwrite them.
        if (port.kind == Port::Kind::audioIn && ! options.inPlace
            && std::memcmp (inputs[(size_t) port.channel].data(), port.memory->data(), port.memory->bytes()) != 0)
            faults.push_back ("port " + port.symbol + ": the plug-in wrote into its input");

        if (port.kind == Port::Kind::audioOut)
        {
            const auto* samples = options.inPlace ? nullptr : port.memory->as<float>();

            for (auto& other : ports)
                if (samples == nullptr && other.kind == Port::Kind::audioIn && other.channel == port.channel)
                    samples = other.memory->as<float>();

            // Only the block's own samples count. With numSamples 0 the range is empty and passes.
            if (! std::all_of (samples, samples + numSamples, [] (float x) { return std::isfinite (x); }))
                faults.push_back ("port " + port.symbol + ": output not finite");
        }

        if (port.kind == Port::Kind::atomOut)
        {
            const auto* sequence = port.memory->as<LV2_Atom_Sequence>();
            // An atom's size leaves out its own header, so the header is taken off the buffer too.
            // The size must also cover the sequence's body header, or the event walk below would
            // start beyond the data.
            const auto capacity = port.memory->bytes() - sizeof (LV2_Atom);

            if (sequence->atom.type != map (LV2_ATOM__Sequence) || sequence->atom.size > capacity
                || sequence->atom.size < sizeof (LV2_Atom_Sequence_Body))
            {
                faults.push_back ("port " + port.symbol + ": output is not a sequence within the buffer (size "
                                  + std::to_string (sequence->atom.size) + " of " + std::to_string (capacity) + ")");
                continue;
            }

            const auto* end = reinterpret_cast<const std::uint8_t*> (&sequence->body) + sequence->atom.size;

            LV2_ATOM_SEQUENCE_FOREACH (sequence, event)
            {
                // The event's end is worked out from its header and tested before the body is
                // read, so a false size cannot lead noteAnnouncement() out of the sequence.
                const auto* eventEnd = reinterpret_cast<const std::uint8_t*> (&event->body + 1) + event->body.size;

                if (eventEnd > end)
                {
                    faults.push_back ("port " + port.symbol + ": an event runs past the sequence's end");
                    break;
                }

                // A time equal to numSamples is accepted, which lets a block of no samples still
                // carry events at time 0.
                if (event->time.frames < 0 || event->time.frames > numSamples)
                    faults.push_back ("port " + port.symbol + ": an event outside the block");

                ++lastOutputEvents;
                noteAnnouncement (event->body);
            }
        }
    }

    return faults;
}

void GuardedLv2Host::noteAnnouncement (const LV2_Atom& body)
{
    if (body.type != map (LV2_ATOM__Object))
        return;

    const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&body);

    if (object->body.otype != map (LV2_PATCH__Set))
        return;

    const LV2_Atom* property = nullptr;
    const LV2_Atom* value = nullptr;
    // Keys that the object lacks leave their pointers null, hence the tests that follow. The
    // closing 0 ends the argument list.
    lv2_atom_object_get (object, map (LV2_PATCH__property), &property, map (LV2_PATCH__value), &value, 0);

    if (property != nullptr && value != nullptr && property->type == map (LV2_ATOM__URID) && value->type == map (LV2_ATOM__Float))
        if (const auto* uri = unmap (reinterpret_cast<const LV2_Atom_URID*> (property)->body))
            announced[uri] = reinterpret_cast<const LV2_Atom_Float*> (value)->body;
}

float GuardedLv2Host::announcedValue (const std::string& propertyName) const
{
    // Matches the end of the URI, and the character before it must not be a letter or digit:
    // "gain" finds "urn:p#gain" but not "urn:p#again".
    for (const auto& [uri, value] : announced)
        if (uri.size() > propertyName.size() && uri.compare (uri.size() - propertyName.size(), propertyName.size(), propertyName) == 0
            && ! std::isalnum ((unsigned char) uri[uri.size() - propertyName.size() - 1]))
            return value;

    // NaN equals nothing, so a test that expects a value fails if it was never announced.
    return std::nanf ("");
}

bool GuardedLv2Host::saveAndRestoreState()
{
    // The port getter returns null for every port, so no port values enter the state, only what
    // the plug-in itself saves.
    auto* state = lilv_state_new_from_instance (plugin, instance, &mapFeatureData, nullptr, nullptr, nullptr, nullptr,
                                                [] (const char*, void*, uint32_t*, uint32_t*) -> const void* { return nullptr; },
                                                nullptr, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features.data());

    if (state == nullptr)
        return false;

    lilv_state_restore (state, instance, nullptr, nullptr, 0, features.data());
    lilv_state_free (state);
    return true;
}

bool GuardedLv2Host::loadPreset (const std::string& presetUri)
{
    const Node preset { lilv_new_uri (world, presetUri.c_str()) };
    // Reads the preset's own data into the world, from which the next call builds the state.
    lilv_world_load_resource (world, preset.node);
    auto* state = lilv_state_new_from_world (world, &mapFeatureData, preset.node);

    if (state == nullptr)
        return false;

    lilv_state_restore (state, instance, nullptr, nullptr, 0, features.data());
    lilv_state_free (state);
    return true;
}

bool GuardedLv2Host::openWindow()
{
    auto* x = XOpenDisplay (nullptr);

    if (x == nullptr)
        return false;

    display = x;
    parentWindow = XCreateSimpleWindow (x, DefaultRootWindow (x), 0, 0, 1600, 760, 0, 0, 0);
    XMapWindow (x, parentWindow);
    // Sends the buffered requests now, so that a UI with its own X connection can find the parent
    // window.
    XFlush (x);

    auto* uis = lilv_plugin_get_uis (plugin);
    const auto* ui = lilv_uis_size (uis) > 0 ? lilv_uis_get (uis, lilv_uis_begin (uis)) : nullptr;

    if (ui != nullptr)
    {
        auto* binary = lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_binary_uri (ui)), nullptr);
        auto* bundle = lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_bundle_uri (ui)), nullptr);
        uiLibrary = dlopen (binary, RTLD_NOW);

        using DescriptorFunction = const LV2UI_Descriptor* (*) (uint32_t);
        auto* descriptorFunction = uiLibrary != nullptr ? reinterpret_cast<DescriptorFunction> (dlsym (uiLibrary, "lv2ui_descriptor")) : nullptr;
        uiDescriptor = descriptorFunction != nullptr ? descriptorFunction (0) : nullptr;

        if (uiDescriptor != nullptr)
        {
            // The window's ID itself travels in the pointer, not the address of a variable holding
            // it.
            const LV2_Feature parent { LV2_UI__parent, reinterpret_cast<void*> (parentWindow) };
            const LV2_Feature instanceAccess { LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle (instance) };
            const LV2_Feature idle { LV2_UI__idleInterface, nullptr };
            const LV2_Feature uiOptions { LV2_OPTIONS__options, optionList.data() };
            const LV2_Feature* uiFeatures[] { &featureStore[0], &featureStore[1], &parent, &instanceAccess, &idle, &uiOptions, nullptr };
            LV2UI_Widget widget = nullptr;

            // The write callback does nothing, so port changes sent by the UI this way are
            // dropped.
            uiHandle = uiDescriptor->instantiate (uiDescriptor, lilv_node_as_uri (lilv_plugin_get_uri (plugin)), bundle,
                                                  [] (LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*) {},
                                                  this, &widget, uiFeatures);
            uiIdle = uiHandle != nullptr && uiDescriptor->extension_data != nullptr
                         ? static_cast<const LV2UI_Idle_Interface*> (uiDescriptor->extension_data (LV2_UI__idleInterface))
                         : nullptr;
        }

        lilv_free (binary);
        lilv_free (bundle);
    }

    lilv_uis_free (uis);
    // A UI without an idle interface counts as failure, since idleWindow() could not drive it.
    // Whatever was opened by then stays for closeWindow() to release.
    return uiHandle != nullptr && uiIdle != nullptr;
}

void GuardedLv2Host::idleWindow()
{
    if (uiHandle != nullptr && uiIdle != nullptr)
        uiIdle->idle (uiHandle);
}

void GuardedLv2Host::closeWindow()
{
    // Cleanup runs before the parent window is destroyed and before the library that holds its
    // code is closed. Clearing each pointer afterwards lets the destructor call this even if no
    // window was opened.
    if (uiHandle != nullptr)
        uiDescriptor->cleanup (uiHandle);

    uiHandle = nullptr;

    if (display != nullptr)
    {
        auto* x = static_cast<Display*> (display);
        XDestroyWindow (x, parentWindow);
        XCloseDisplay (x);
        display = nullptr;
    }

    // Only this host's reference goes: the binary is also the plug-in's,
    // which lilv holds open until the instance is freed.
    if (uiLibrary != nullptr)
        dlclose (uiLibrary);

    uiLibrary = nullptr;
}

} // namespace velorn::test
