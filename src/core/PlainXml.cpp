#include "PlainXml.h"

#include <optional>

namespace velorn::plainXml
{

namespace
{
    bool isSpace (char c) noexcept
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r';
    }

    bool isDigit (char c) noexcept   { return c >= '0' && c <= '9'; }
    bool isLetter (char c) noexcept  { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

    bool isHexDigit (char c) noexcept
    {
        return isDigit (c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }

    /** The characters of a tag or attribute name that JUCE's parser takes as
        a name; Velorn's names are ASCII. */
    bool isNameChar (char c) noexcept
    {
        return isLetter (c) || isDigit (c) || c == '_' || c == '-' || c == ':' || c == '.';
    }

    /** Reads the text once, from the start, keeping count of open elements.
        Every step reads as far as JUCE's parser would, so the count is the
        depth to which the parser recurses. */
    class Scanner
    {
    public:
        Scanner (std::string_view textToRead, int maximumDepthToAccept) noexcept
            : text (textToRead), maximumDepth (maximumDepthToAccept) {}

        Shape run() noexcept
        {
            skipSpaces();

            // The XML declaration, or another instruction, at the very start.
            if (startsWith ("<?") && ! skipMarkup ("<?", "?>"))
                return Shape::plain;

            for (;;)
            {
                if (const auto shape = textUpToMarkup(); shape.has_value())
                    return *shape;

                if (const auto shape = markup(); shape.has_value())
                    return *shape;
            }
        }

    private:
        /** The markup at a '<': nothing while reading goes on, or the verdict. */
        std::optional<Shape> markup() noexcept
        {
            if (startsWith ("<!--"))
                return skipMarkup ("<!--", "-->") ? std::nullopt : std::optional<Shape> (Shape::plain);

            if (startsWith ("<?"))
                return Shape::notPlain;   // JUCE's parser may loop for ever on it

            if (rootClosed)
            {
                ++position;
                return std::nullopt;   // JUCE reads one element; the rest stays unread
            }

            if (depth > 0 && startsWith ("<![CDATA["))
                return skipMarkup ("<![CDATA[", "]]>") ? std::nullopt : std::optional<Shape> (Shape::plain);

            if (startsWith ("<!"))
                return Shape::notPlain;   // a document type, whose entities JUCE expands

            if (startsWith ("</"))
            {
                // JUCE closes the element it is in at the next '>', whatever it names.
                if (depth == 0 || ! skipMarkup ("</", ">"))
                    return Shape::plain;

                rootClosed = --depth == 0;
                return std::nullopt;
            }

            return element();
        }

        /** An element's start tag, from its '<'. */
        std::optional<Shape> element() noexcept
        {
            ++position;

            if (! isNameChar (current()))
                return Shape::notPlain;

            if (++depth > maximumDepth)
                return Shape::tooDeep;

            skipName();

            for (;;)
            {
                skipSpaces();

                if (startsWith ("/>"))
                {
                    position += 2;
                    rootClosed = --depth == 0;
                    return std::nullopt;
                }

                if (startsWith (">"))
                {
                    ++position;
                    return std::nullopt;
                }

                if (! isNameChar (current()))
                    return atEnd() ? Shape::plain : Shape::notPlain;

                skipName();
                skipSpaces();

                if (current() != '=')
                    return Shape::notPlain;

                ++position;
                skipSpaces();
                const auto quote = current();

                if (quote != '"' && quote != '\'')
                    return Shape::notPlain;

                ++position;

                if (const auto shape = quotedValue (quote); shape.has_value())
                    return shape;
            }
        }

        /** An attribute's value, up to and past its closing quote. */
        std::optional<Shape> quotedValue (char quote) noexcept
        {
            for (; ! atEnd(); ++position)
            {
                if (current() == quote)
                {
                    ++position;
                    return std::nullopt;
                }

                if (current() == '&' && ! skipReference())
                    return Shape::notPlain;
            }

            return Shape::plain;   // JUCE stops at the unmatched quote
        }

        /** Whether a character reference starts at the '&': JUCE reads a
            malformed one past its end, and perhaps past a quote or a tag.
            Leaves the position on its ';'. */
        bool skipReference() noexcept
        {
            ++position;
            std::size_t characters = 0;

            if (startsWith ("#x") || startsWith ("#X"))
            {
                for (position += 2; isHexDigit (current()); ++position)
                    ++characters;

                return characters >= 1 && characters <= 8 && current() == ';';
            }

            if (startsWith ("#"))
            {
                for (++position; isDigit (current()); ++position)
                    ++characters;

                return characters >= 1 && characters <= 12 && current() == ';';
            }

            for (; isLetter (current()); ++position)
                ++characters;

            return characters >= 1 && current() == ';';
        }

        /** Moves to the next '<', checking the character references of the
            text inside the elements on the way: the verdict at the end of
            the text or at a malformed reference, otherwise nothing. */
        std::optional<Shape> textUpToMarkup() noexcept
        {
            for (; ! atEnd(); ++position)
            {
                if (current() == '<')
                    return std::nullopt;

                if (depth > 0 && ! rootClosed && current() == '&' && ! skipReference())
                    return Shape::notPlain;
            }

            return Shape::plain;
        }

        bool atEnd() const noexcept                       { return position >= text.size(); }
        char current() const noexcept                     { return atEnd() ? '\0' : text[position]; }
        bool startsWith (std::string_view s) const noexcept { return text.substr (position, s.size()) == s; }

        void skipSpaces() noexcept  { while (isSpace (current())) ++position; }
        void skipName() noexcept    { while (isNameChar (current())) ++position; }

        /** Moves past markup that opens and closes as given, searching for
            its close after its opening, as JUCE's parser does; false, at the
            end, when it is not closed. */
        bool skipMarkup (std::string_view opening, std::string_view closing) noexcept
        {
            const auto found = text.find (closing, position + opening.size());
            position = found == std::string_view::npos ? text.size() : found + closing.size();
            return found != std::string_view::npos;
        }

        std::string_view text;
        int maximumDepth;
        std::size_t position = 0;
        int depth = 0;
        bool rootClosed = false;
    };
}

Shape examine (std::string_view text, int maximumDepth) noexcept
{
    return Scanner (text, maximumDepth).run();
}

} // namespace velorn::plainXml
