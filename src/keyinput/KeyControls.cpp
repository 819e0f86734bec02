/*
 * Connects a row of four controls to one module's key parameters. The constructor picks the
 * parameter IDs from the module and keeps pointers to their live values, which refresh and the
 * query methods read. EXT KEY and the two filter fields write their own parameters, while LISTEN
 * writes a choice that both modules share, so it goes through setListen and is read back in
 * refresh. refresh has to be called repeatedly, or the LISTEN light and the missing-key message
 * fall behind.
 */
#include "KeyControls.h"

#include "editor/EditorFonts.h"
#include "editor/Palette.h"
#include "editor/VelornLookAndFeel.h"

namespace velorn
{

// Between the focus view's title and its hint, level with its RESET.
const juce::Rectangle<float> KeyControls::designBox { 560.0f, 110.0f, 454.0f, 21.0f };

namespace
{
    /** Where each part sits in the row's 454 x 21 design box. */
    struct Place
    {
        float x, width;
    };

    // The controls stand 6 units apart. LISTEN ends at 320, and the message runs from 328 to 454,
    // the right edge of the design box.
    constexpr Place externalPlace { 0, 70 };
    constexpr Place highPassPlace { 76, 84 };
    constexpr Place lowPassPlace { 166, 84 };
    constexpr Place listenPlace { 256, 64 };
    constexpr Place messagePlace { 328, 126 };

    const juce::String noKeySignalText { "NO KEY SIGNAL" };
    constexpr float messageTextHeight = 10.0f;

    /** The key-listen choice that means this module's key. */
    float listenChoice (KeyControls::Module module) noexcept
    {
        // Both modules write to the one "keyListen" parameter, so choosing this key replaces the
        // other module's.
        return (float) (module == KeyControls::Module::gate ? KeyListen::gate : KeyListen::compressor);
    }
}

KeyControls::KeyControls (VelornAudioProcessor& p, Module m)
    : processor (p), module (m)
{
    auto& state = processor.parameters;
    const auto isGate = module == Module::gate;
    // The key parameters use the short "comp", as in "compKeySource", but the section switch is
    // spelled "compressorOn".
    const juce::String prefix (isGate ? "gate" : "comp");
    const auto* sectionSwitch = isGate ? "gateOn" : "compressorOn";
    const auto accent = isGate ? palette::green : palette::amber;

    const juce::String moduleName (isGate ? "Gate" : "Compressor");
    externalSwitch.setButtonText ("EXT KEY");
    externalSwitch.setTitle (moduleName + " External Key");
    externalSwitch.setClickingTogglesState (true);
    externalSwitch.setTooltip ("The detector hears the key input instead of this module's own input");
    externalAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, prefix + "KeySource",
                                                                                                  externalSwitch);

    // The joined ID is a temporary that lives until configure returns. That is long enough, as
    // configure only looks the parameter up by it and keeps no pointer to the characters.
    highPassField.configure (state, (prefix + "KeyHighPass").toRawUTF8(), sectionSwitch,
                             VelornParameterField::Display::keyHighPass, accent);
    highPassField.setTooltip ("Key high-pass, 12 dB/octave: what the detector hears, never the sound. Type \"off\" to remove it");
    lowPassField.configure (state, (prefix + "KeyLowPass").toRawUTF8(), sectionSwitch,
                            VelornParameterField::Display::keyLowPass, accent);
    lowPassField.setTooltip ("Key low-pass, 12 dB/octave: what the detector hears, never the sound. Type \"off\" to remove it");

    // LISTEN is lit in amber: what plays is the key, not the mix.
    listenSwitch.setButtonText ("LISTEN");
    listenSwitch.setTitle ("Listen to the " + moduleName + " Key");
    listenSwitch.setClickingTogglesState (true);
    listenSwitch.getProperties().set (VelornLookAndFeel::warningAccentProperty, true);
    listenSwitch.setTooltip ("Play the key as this module's detector hears it, to set the filters");
    listenParameter = state.getParameter ("keyListen");
    listenValue = state.getRawParameterValue ("keyListen");
    sourceValue = state.getRawParameterValue (prefix + "KeySource");
    highPassValue = state.getRawParameterValue (prefix + "KeyHighPass");
    lowPassValue = state.getRawParameterValue (prefix + "KeyLowPass");
    // setListen, isListening and refresh use these pointers without a test, so the state must
    // contain all of these IDs.
    jassert (listenParameter != nullptr && listenValue != nullptr && sourceValue != nullptr && highPassValue != nullptr
             && lowPassValue != nullptr);

    listenSwitch.onClick = [this]
    {
        // The button has already toggled when onClick runs, so this reads the new state: lit
        // selects this module's key, unlit selects off.
        setListen (listenSwitch.getToggleState() ? listenChoice (module) : (float) KeyListen::off);
    };

    for (auto* c : controls())
        addAndMakeVisible (c);

    refresh();
}

KeyControls::~KeyControls() = default;

void KeyControls::resized()
{
    // Only the width sets the horizontal scale, and each part takes the full height. At 908 pixels
    // wide sx is 2, and LISTEN runs from 512 to 640.
    const auto sx = (float) getWidth() / designBox.getWidth();
    const auto placeAt = [this, sx] (juce::Component& c, Place p)
    {
        c.setBounds (juce::Rectangle<float> (p.x * sx, 0.0f, p.width * sx, (float) getHeight()).toNearestInt());
    };

    placeAt (externalSwitch, externalPlace);
    placeAt (highPassField, highPassPlace);
    placeAt (lowPassField, lowPassPlace);
    placeAt (listenSwitch, listenPlace);
}

void KeyControls::paint (juce::Graphics& g)
{
    if (! noKeySignal)
        return;

    const auto sx = (float) getWidth() / designBox.getWidth();
    const juce::Rectangle<float> area (messagePlace.x * sx, 0.0f, messagePlace.width * sx, (float) getHeight());
    g.setColour (palette::amber);
    g.setFont (fittedFont (scaledFont (messageTextHeight, windowScale, true), noKeySignalText, area.getWidth()));
    g.drawText (noKeySignalText, area, juce::Justification::centred, false);
}

void KeyControls::setListen (float plainChoice)
{
    listenParameter->beginChangeGesture();
    listenParameter->setValueNotifyingHost (listenParameter->convertTo0to1 (plainChoice));
    listenParameter->endChangeGesture();
}

void KeyControls::stopListening()
{
    // Without this test, stopping one module would also silence the other module's key, since off
    // applies to both.
    if (isListening())
        setListen ((float) KeyListen::off);
}

bool KeyControls::isListening() const noexcept
{
    // The choice is held as a float, so both sides are rounded before they are compared.
    return juce::roundToInt (listenValue->load()) == juce::roundToInt (listenChoice (module));
}

bool KeyControls::isKeyActive() const noexcept
{
    return sourceValue->load() >= 0.5f || KeyRanges::highPassIsOn (highPassValue->load())
        || KeyRanges::lowPassIsOn (lowPassValue->load()) || isListening();
}

void KeyControls::refresh()
{
    const auto listening = isListening();

    // Another module's LISTEN or the host may have changed the choice. No notification is sent,
    // because it would run onClick and write the parameter again.
    if (listenSwitch.getToggleState() != listening)
        listenSwitch.setToggleState (listening, juce::dontSendNotification);

    const auto missing = sourceValue->load() >= 0.5f && ! processor.keyInputConnected.load();

    // Repaints only when the message appears or goes, not on every call.
    if (missing != noKeySignal)
    {
        noKeySignal = missing;
        repaint();
    }
}

std::vector<juce::Component*> KeyControls::controls()
{
    // The constructor adds the children from this same list. The pointers refer to members, so
    // they last only as long as this object.
    return { &externalSwitch, &highPassField, &lowPassField, &listenSwitch };
}

void KeyControls::setWindowScale (float newScale)
{
    // The scale affects only the message's font here; resized takes its own scale from the width.
    if (newScale != windowScale)
    {
        windowScale = newScale;
        repaint();
    }
}

} // namespace velorn
