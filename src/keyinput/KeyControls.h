#pragma once

#include "core/PluginProcessor.h"
#include "editor/VelornParameterField.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace velorn
{

/** One module's key settings, in the header of the gate's or the
    compressor's focus view: EXT KEY (the detector hears the key input
    instead of the module's own input), the key's high-pass and low-pass,
    LISTEN (the module's key, as its detector hears it, at the output), and
    "NO KEY SIGNAL" while the module listens to a key input the host has not
    connected. Laid out on a 454 x 21 design box that scales with the window;
    its look is the window's. */
class KeyControls : public juce::Component
{
public:
    enum class Module
    {
        gate,
        compressor
    };

    KeyControls (VelornAudioProcessor& processor, Module module);
    ~KeyControls() override;

    void resized() override;
    void paint (juce::Graphics& g) override;

    /** Follows the settings and the key input; the window's timer calls it. */
    void refresh();

    /** The row's controls in reading order, for the window's keyboard order. */
    std::vector<juce::Component*> controls();

    /** Whether any of the module's key settings is away from its default:
        the main view then lights the section's KEY lamp. */
    bool isKeyActive() const noexcept;

    /** Whether the output plays this module's key. */
    bool isListening() const noexcept;

    /** Stops the output playing this module's key, if it does. */
    void stopListening();

    /** Whether the module listens to a key input that no host has connected. */
    bool showsNoKeySignal() const noexcept { return noKeySignal; }

    /** Texts are drawn at their 1600 x 760 sizes times this. */
    void setWindowScale (float newScale);

    static const juce::Rectangle<float> designBox;

private:
    /** Sets the key-listen choice as one gesture. */
    void setListen (float plainChoice);

    VelornAudioProcessor& processor;
    const Module module;
    juce::ToggleButton externalSwitch, listenSwitch;
    VelornParameterField highPassField, lowPassField;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> externalAttachment;
    juce::RangedAudioParameter* listenParameter = nullptr;
    const std::atomic<float>* sourceValue = nullptr;
    const std::atomic<float>* listenValue = nullptr;
    const std::atomic<float>* highPassValue = nullptr;
    const std::atomic<float>* lowPassValue = nullptr;
    float windowScale = 1.0f;
    bool noKeySignal = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyControls)
};

} // namespace velorn
