#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>

namespace velorn::test
{

/** How deep the elements of a tree from JUCE's XML parser are nested, the
    element itself counting as one and text not at all. */
inline int treeDepth (const juce::XmlElement& element)
{
    auto deepest = 0;

    for (const auto* child : element.getChildIterator())
        if (! child->isTextElement())
            deepest = std::max (deepest, treeDepth (*child));

    return deepest + 1;
}

} // namespace velorn::test
