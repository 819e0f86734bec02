#pragma once

#include "GuardedMemory.h"

#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velorn::test
{

/** A small LV2 host on lilv, as plain as a DAW's: it gives the plug-in every
    buffer (audio, atom sequences, control ports) inside guard space, at the
    smallest atom capacity the plug-in's metadata allows, and after each run
    reports any byte written outside a buffer, any change to an input, and any
    malformed output sequence. It can open the plug-in's window in an X11
    parent window and drive it through the idle interface, as hosts do. */
class GuardedLv2Host
{
public:
    struct Options
    {
        double sampleRate = 44100.0;
        int maxBlockLength = 1023;
        bool inPlace = false;       ///< each output channel shares its input's buffer
    };

    GuardedLv2Host (const std::string& bundleFolder, const std::string& pluginUri, Options);
    ~GuardedLv2Host();

    GuardedLv2Host (const GuardedLv2Host&) = delete;
    GuardedLv2Host& operator= (const GuardedLv2Host&) = delete;

    /** Empty when the plug-in loaded and instantiated; otherwise why not. */
    const std::string& loadError() const noexcept { return error; }

    std::size_t atomCapacity() const noexcept { return atomBufferBytes; }
    const std::vector<std::string>& writableProperties() const noexcept { return propertyUris; }
    std::vector<std::string> presetUris() const;

    /** Queues a patch:Set for the next run, as a host's control does. */
    void queueSetting (const std::string& propertyUri, float value);

    /** Random values within each writable property's range, for all of them. */
    void queueRandomSettings (unsigned seed);

    /** Runs one block of noise; returns every fault it found, or nothing. */
    std::vector<std::string> run (int numSamples, unsigned seed);

    int eventsInLastOutput() const noexcept { return lastOutputEvents; }

    /** The last value the plug-in announced for the property whose URI ends
        in the given name, or NaN when it never did. */
    float announcedValue (const std::string& propertyName) const;

    /** Saves the plug-in's state and restores it into the same instance. */
    bool saveAndRestoreState();
    bool loadPreset (const std::string& presetUri);

    /** Opens the plug-in's window in a parent window of its own (needs a display). */
    bool openWindow();
    void idleWindow();
    bool windowIsOpen() const noexcept { return uiHandle != nullptr; }

    float minimumOf (const std::string& propertyUri) const;
    float maximumOf (const std::string& propertyUri) const;

private:
    struct Port
    {
        enum class Kind { audioIn, audioOut, atomIn, atomOut, controlIn, controlOut } kind;
        std::string symbol;
        std::unique_ptr<GuardedMemory> memory;  ///< null for an in-place output
        int channel = 0;
    };

    LV2_URID map (const char* uri);
    const char* unmap (LV2_URID urid) const;
    void buildFeatures();
    bool findPort (uint32_t index);
    void writeInputSequence();
    std::vector<std::string> checkAfterRun (int numSamples, const std::vector<std::vector<float>>& inputs);
    void closeWindow();
    void noteAnnouncement (const LV2_Atom& body);

    Options options;
    std::string error;

    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;

    std::deque<std::string> uris;
    LV2_URID_Map mapFeatureData {};
    LV2_URID_Unmap unmapFeatureData {};
    int32_t maxBlockOption = 0, minBlockOption = 0, sequenceSizeOption = 0;
    float sampleRateOption = 0.0f;
    std::vector<LV2_Options_Option> optionList;
    std::vector<LV2_Feature> featureStore;
    std::vector<const LV2_Feature*> features;

    std::vector<Port> ports;
    std::size_t atomBufferBytes = 0;
    std::vector<std::string> propertyUris;
    std::vector<std::pair<LV2_URID, float>> pendingSettings;
    int lastOutputEvents = 0;
    std::map<std::string, float> announced;

    // The window.
    void* display = nullptr;
    unsigned long parentWindow = 0;
    void* uiLibrary = nullptr;
    const LV2UI_Descriptor* uiDescriptor = nullptr;
    LV2UI_Handle uiHandle = nullptr;
    const LV2UI_Idle_Interface* uiIdle = nullptr;
};

} // namespace velorn::test
