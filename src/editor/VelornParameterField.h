#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <optional>

/** A small numeric read-out that also edits one parameter: dragged
    vertically, or typed into after a double-click. It dims while its band or
    section is off and switches that band or section on when touched. */
class VelornParameterField : public juce::Label,
                             private juce::Timer
{
public:
    /** How a field writes its value. */
    enum class Display
    {
        decibels = 0,
        hertz = 1,
        q = 2,
        ratio = 3,
        milliseconds = 4,
        keyHighPass = 5,   ///< "HP" and a frequency, or "HP OFF"
        keyLowPass = 6     ///< "LP" and a frequency, or "LP OFF"
    };

    VelornParameterField();
    ~VelornParameterField() override;

    /** Binds the field to parameterID, dimmed by enableParameterID, and starts
        its refresh timer. A missing parameter leaves the field blank and
        inert; a missing enable parameter counts as always on. */
    void configure (juce::AudioProcessorValueTreeState& state, const char* parameterID, const char* enableParameterID,
                    Display display, juce::Colour colour);

    /** Shows the parameter's current value, unless the text is being edited. */
    void updateText();

    /** Dims or lights the field by its band's or section's switch and shows
        the current value: on binding, then on every tick of its timer. */
    void refresh();

    /** Switches on the band or section that governs this field. */
    void enableBand();

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void resized() override;
    /** Arrows and Page Up/Down step the value (finer with Shift); Return opens it for typing. */
    bool keyPressed (const juce::KeyPress& key) override;

    /** The text a field shows for a plain value. */
    static juce::String formatValue (Display display, float value);

    /** The plain value typed text means: commas are decimal points, anything
        but digits, signs and points is ignored, and a "k" multiplies a
        frequency by 1000. Text with no number reads as 0, except that a key
        filter reads "off" (or no number) as off. */
    static double parseTypedValue (const juce::String& text, Display display);

private:
    void timerCallback() override;
    void commitTypedText();
    bool isEnabledByItsSwitch() const;

    juce::AudioProcessorValueTreeState* state = nullptr;
    juce::RangedAudioParameter* parameter = nullptr;
    const std::atomic<float>* enableValue = nullptr;
    std::array<juce::RangedAudioParameter*, 2> switchesOnTouch {};
    Display display = Display::decibels;
    juce::Colour colour;
    float dragStartValue = 0.0f;
    bool dragging = false;

    /** What the last refresh showed: the parameter's value, its switch and the text. */
    struct Shown
    {
        float value;
        bool enabled;
        juce::String text;
    };
    std::optional<Shown> shown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelornParameterField)
};
