// XML from outside is checked before JUCE's parser reads it: nesting that
// would overflow the stack, document types whose entities recurse, and the
// instructions the parser loops on are refused. The check's depth must be
// the parser's own, also where a quote, a comment or a reference makes the
// two read the text differently.

#include "ProcessorFixture.h"
#include "XmlTreeDepth.h"
#include "core/PlainXml.h"
#include "presets/PresetFile.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

using namespace velorn;
using namespace velorn::test;
using velorn::plainXml::Shape;

namespace velorn::plainXml
{
    void PrintTo (Shape shape, std::ostream* out)
    {
        *out << (shape == Shape::plain ? "plain" : shape == Shape::tooDeep ? "too deep" : "not plain");
    }
}

namespace
{
    std::string repeated (const char* s, int times)
    {
        return juce::String::repeatedString (s, times).toStdString();
    }

    /** How deep the check finds the text's elements nested, up to 64. */
    int checkedDepth (const std::string& text)
    {
        for (int depth = 1; depth <= 64; ++depth)
            if (plainXml::examine (text, depth) != Shape::tooDeep)
                return depth;

        return 65;
    }
}

TEST (PlainXml, RefusesWhatWouldTakeTheParserDownAndMeasuresItsDepth)
{
    struct Case { const char* what; std::string text; Shape shape; };
    const auto nest = [] (const char* open, int times) { return "<a>" + repeated (open, times) + repeated ("</b>", times) + "</a>"; };

    const std::vector<Case> cases {
        { "quotes, spaces, a comment, CDATA and references", "<?xml version=\"1.0\"?>\n<a x='1' y = \"2\"><b/><!-- <c><c><c> -->"
                                                             "<![CDATA[<c><c><c>]]>&amp;&AMP;&#10;&#x41;&lt;&nbsp;</a>", Shape::plain },
        { "three deep", "<a><b><c/></b></a>", Shape::plain },
        { "four deep", "<a><b><c><d/></c></b></a>", Shape::tooDeep },
        { "empty elements side by side", "<a><b/><b/><b/><b/><b/></a>", Shape::plain },
        { "after the outermost element, unread", "<a/><b><b><b><b>", Shape::plain },
        { "cut short in a comment", "<a><!-- <b><b><b>", Shape::plain },
        { "an end tag's '/>' inside a quoted value", nest ("<b v=\"/>\">", 3), Shape::tooDeep },
        { "a '>' inside a quoted value", nest ("<b v='x>y'>", 3), Shape::tooDeep },
        { "a comment closed only after its opening", "<a><!--></a>--><b><b><b></b></b></b></a>", Shape::tooDeep },
        { "a document type with an entity that names itself", "<!DOCTYPE r [<!ENTITY a \"&xa;\">]><r v=\"&a;\"/>", Shape::notPlain },
        { "a processing instruction inside", "<a>x<?pi ?>y</a>", Shape::notPlain },
        { "a second processing instruction after", "<?xml version=\"1.0\"?><a/><?pi ?>", Shape::notPlain },
        { "a reference JUCE reads past an end tag", nest ("<b>&#1", 3), Shape::notPlain },
        { "a reference JUCE reads past a quote", "<a v=\"&x\"/>", Shape::notPlain },
        { "a reference of 13 digits", "<a>&#1234567890123;</a>", Shape::notPlain },
        { "a value without quotes", "<a v=1/>", Shape::notPlain },
        { "a space before a tag's name", "< a/>", Shape::notPlain },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (plainXml::examine (c.text, 3), c.shape);

        // Where JUCE makes a tree (it is safe to ask at this depth, and
        // refused texts are not asked), the check measured its depth.
        if (c.shape != Shape::notPlain)
            if (const auto tree = juce::parseXML (juce::String (c.text)); tree != nullptr)
            {
                EXPECT_EQ (checkedDepth (c.text), treeDepth (*tree));
            }
    }
}

TEST (PlainXml, TheDepthIsTheParsersWhateverTheTokensOrder)
{
    // Random texts from tokens on which readers of XML tend to disagree.
    const std::vector<std::string> tokens { "<b>", "</b>", "<b/>", "<b v=\"/>\">", "<b v='>'>", "<!-- </b> -->",
                                            "<![CDATA[</b><b>]]>", "&amp;", "x", "&#65;", " ", "<b v='&quot;/>'/>" };
    std::mt19937 random (7);
    auto compared = 0;

    for (auto n = 0; n < 3000; ++n)
    {
        std::string text = "<a>";
        const auto length = 1 + (int) (random() % 24);

        for (auto i = 0; i < length; ++i)
            text += tokens[random() % tokens.size()];

        text += repeated ("</b>", 12) + "</a>";

        if (const auto tree = juce::parseXML (juce::String (text)); tree != nullptr)
        {
            EXPECT_EQ (checkedDepth (text), treeDepth (*tree)) << text;
            ++compared;
        }
    }

    EXPECT_GT (compared, 2000) << "most texts parse";
}

TEST (PlainXml, WhatVelornWritesIsPlainAndFourDeep)
{
    // The state with both A/B slots and a preset's values kept, and a preset file.
    VelornAudioProcessor p;
    p.setCurrentProgram (3);
    p.presets.selectSlot (PresetSession::slotB);
    p.setCurrentProgram (5);
    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);
    const auto state = juce::String::fromUTF8 (static_cast<const char*> (saved.getData()) + 8, (int) saved.getSize() - 8);

    EXPECT_EQ (plainXml::examine (state.toRawUTF8(), 4), Shape::plain);
    EXPECT_EQ (checkedDepth (state.toStdString()), treeDepth (*xml));
    EXPECT_EQ (plainXml::examine (presetFileText ({ "Name <\"&'>", "Group", capturePresetValues (p.parameters) }).toRawUTF8(), 2), Shape::plain);
}
