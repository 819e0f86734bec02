// The module flow in the header: a click on a flow button switches its module
// on or off, a drag moves the module to another place in the processing order.

#include "PluginEditor.h"

#include "DesignSpace.h"
#include "FlowOrder.h"

using namespace velorn;

namespace
{
    /** A press that moves further than this is a drag, not a click. */
    constexpr float dragThresholdPixels = 6.0f;

    /** Flow slot k (0 to 2) is the strip's box k + 1. */
    juce::Rectangle<float> flowSlot (int k)
    {
        return design::flowStripBox (k + 1);
    }
}

void VelornAudioProcessorEditor::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.getEventRelativeTo (this).position;

    if (focusSection != FocusSection::none)
    {
        if (hitsCloseBox (p))
            setFocusSection (FocusSection::none);

        return;
    }

    // A press anywhere but on a slot cancels any flow gesture.
    draggedFlowSlot = -1;

    for (int k = 0; k < (int) flowButtons.size(); ++k)
    {
        if (hitsDesignRect (p, flowSlot (k)))
        {
            startFlowGesture (k, p);
            return;
        }
    }
}

void VelornAudioProcessorEditor::mouseDrag (const juce::MouseEvent& e)
{
    dragFlowModule (e);
}

void VelornAudioProcessorEditor::mouseUp (const juce::MouseEvent&)
{
    endFlowGesture();
}

void VelornAudioProcessorEditor::startFlowGesture (int slot, juce::Point<float> editorPosition)
{
    draggedFlowSlot = slot;
    flowDragMoved = false;
    flowDragStart = editorPosition;
}

void VelornAudioProcessorEditor::dragFlowModule (const juce::MouseEvent& e)
{
    if (draggedFlowSlot < 0)
        return;

    const auto p = e.getEventRelativeTo (this).position;

    if (flowDragStart.getDistanceFrom (p) > dragThresholdPixels)
        flowDragMoved = true;
    else if (! flowDragMoved)
        return;

    // Only x counts: the pointer may leave the header vertically.
    const auto sx = (float) getWidth() / (float) design::width;
    const auto firstSlotX = flowSlot (0).getX();
    const auto slotSpacing = flowSlot (1).getX() - firstSlotX;
    const auto target = juce::jlimit (0, 2, juce::roundToInt ((p.x / sx - firstSlotX) / slotSpacing));

    if (target == draggedFlowSlot)
        return;

    const auto order = flow::moveModule (getModuleOrder(), draggedFlowSlot, target);
    draggedFlowSlot = target;
    setModuleOrder (order);
}

void VelornAudioProcessorEditor::endFlowGesture()
{
    if (draggedFlowSlot >= 0 && ! flowDragMoved)
        toggleFlowModule (getModuleOrder()[(size_t) draggedFlowSlot]);

    draggedFlowSlot = -1;
    flowDragMoved = false;
}

std::array<int, 3> VelornAudioProcessorEditor::getModuleOrder() const
{
    return flow::fromCode (juce::roundToInt (moduleOrderValue->load()));
}

void VelornAudioProcessorEditor::setModuleOrder (const std::array<int, 3>& order)
{
    applyParameterValue ("moduleOrder", (float) flow::toCode (order));
    repaint();
}

void VelornAudioProcessorEditor::moveFlowModule (int slot, int direction)
{
    if (const auto target = slot + direction;
        juce::isPositiveAndBelow (slot, (int) flowButtons.size()) && juce::isPositiveAndBelow (target, (int) flowButtons.size()))
    {
        setModuleOrder (flow::moveModule (getModuleOrder(), slot, target));
        flowButtons[(size_t) target].grabKeyboardFocus();
    }
}

void VelornAudioProcessorEditor::toggleFlowModule (int module)
{
    if (module == flow::eqModule)
    {
        // Either half on switches both off; both off switches both on.
        const auto newValue = filtersOnSwitch.getToggleState() || eqOnSwitch.getToggleState() ? 0.0f : 1.0f;
        applyParameterValue ("filtersOn", newValue);
        applyParameterValue ("eqOn", newValue);
        return;
    }

    const auto* id = module == flow::gateModule ? "gateOn" : "compressorOn";
    const auto isOn = audioProcessor.parameters.getRawParameterValue (id)->load() >= 0.5f;
    applyParameterValue (id, isOn ? 0.0f : 1.0f);
}
