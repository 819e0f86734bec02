#pragma once

#include <string_view>

/** A check of XML text from outside (a project's state, a preset file, the
    settings file) before JUCE's parser reads it. The parser, the element tree
    it builds and the value tree made from it each recurse once per level of
    nesting, so a few hundred kilobytes of nested tags overflow the stack and
    take the host down; it loops for ever on a processing instruction inside
    an element that text follows; and it expands the entities that a document
    type declares, which may refer to each other.

    Velorn writes plain XML: an XML declaration at the start, elements a few
    levels deep, attributes in quotes and the five named or numeric character
    references. Text passes when it keeps to that. Anything else that JUCE
    would read the same way (comments, CDATA, any entity name) passes too, so
    that a file edited by hand still loads. */
namespace velorn::plainXml
{

/** The deepest nesting accepted, the outermost element counting as one. A
    state nests four deep, a preset two. */
inline constexpr int maximumNesting = 32;

enum class Shape
{
    plain,      ///< JUCE's parser may read it (and may still refuse it)
    tooDeep,    ///< elements nest deeper than the limit
    notPlain    ///< a document type, a processing instruction after the start, or markup JUCE reads its own way
};

/** How the UTF-8 text is shaped. It only ever reads the text once. */
Shape examine (std::string_view text, int maximumDepth = maximumNesting) noexcept;

} // namespace velorn::plainXml
