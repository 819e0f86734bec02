/*
 * Gives screen readers a text value for figures that are painted on the window. The figure is
 * supplied as a function, which passes through the handler to a read-only value interface and is
 * called each time the text is asked for. Whatever the function captures must therefore stay valid
 * for as long as the component or its handler can be asked.
 */
#include "AccessibleReadout.h"

#include "MeterScale.h"

namespace velorn
{

namespace
{
    class ReadOnlyFigure final : public juce::AccessibilityTextValueInterface
    {
    public:
        explicit ReadOnlyFigure (std::function<juce::String()> readFigure) : read (std::move (readFigure)) {}

        bool isReadOnly() const override { return true; }
        juce::String getCurrentValueAsString() const override { return read(); }
        void setValueAsString (const juce::String&) override {}

    private:
        std::function<juce::String()> read;
    };
}

std::unique_ptr<juce::AccessibilityHandler> makeReadoutHandler (juce::Component& component,
                                                                std::function<juce::String()> readFigure)
{
    return std::make_unique<juce::AccessibilityHandler> (
        component, juce::AccessibilityRole::staticText, juce::AccessibilityActions(),
        juce::AccessibilityHandler::Interfaces { std::make_unique<ReadOnlyFigure> (std::move (readFigure)) });
}

AccessibleReadout::AccessibleReadout (const juce::String& name, std::function<juce::String()> readFigure)
    : read (std::move (readFigure))
{
    setTitle (name);
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (false);
}

std::unique_ptr<juce::AccessibilityHandler> AccessibleReadout::createAccessibilityHandler()
{
    // Passes a copy of the function, so the component can make another handler if it is asked
    // again.
    return makeReadoutHandler (*this, read);
}

juce::String levelInWords (float levelDb)
{
    // Tested first, as silence would also pass the test for being below the scale.
    if (levelDb <= meterScale::silenceDb)
        return "silence";

    if (levelDb < meterScale::floorDb)
        return "below " + juce::String (meterScale::floorDb, 0) + " dB";

    return juce::String (levelDb, 1) + " dB";
}

} // namespace velorn
