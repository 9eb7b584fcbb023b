/*
 * Parses the parts of a captured HTTP request that the tests check. The method, path and headers
 * come from the head text, and the form fields come from the body bytes. multipartParts cuts the
 * body at boundary delimiters and hands each slice to parsePart, which splits headers from
 * content. urlEncodedFields splits on "&" and "=" and percent-decodes both halves, and both return
 * fields in body order.
 */
#include "FormBody.h"

#include <string>
#include <string_view>

namespace
{
// Returns the text between `attribute="` and the next quote, or empty when the key is absent: for
// `form-data; name="file"` and "name" it gives "file".
juce::String quotedAttribute (const juce::String& header, const juce::String& attribute)
{
    const auto key = attribute + "=\"";
    const int start = header.indexOf (key);

    if (start < 0)
        return {};

    return header.substring (start + key.length()).upToFirstOccurrenceOf ("\"", false, false);
}

// Undoes form encoding: "+" is a space, "%XX" one byte.
std::string percentDecoded (const juce::String& text)
{
    const auto in = text.toStdString();
    std::string out;

    for (size_t i = 0; i < in.size(); ++i)
    {
        if (in[i] == '+')
            out += ' ';
        else if (in[i] == '%' && i + 2 < in.size())
        {
            // Two hex digits become one byte, so "%26" appends "&"; a "%" with fewer than two
            // characters after it is copied as it is.
            out += (char) std::stoi (in.substr (i + 1, 2), nullptr, 16);
            i += 2;
        }
        else
            out += in[i];
    }

    return out;
}

FormPart parsePart (std::string_view part)
{
    FormPart result;
    // A part whose headers never end in a blank line comes back with every field empty.
    const auto headEnd = part.find ("\r\n\r\n");

    if (headEnd == std::string_view::npos)
        return result;

    const auto head = juce::String::fromUTF8 (part.data(), (int) headEnd);

    for (auto& line : juce::StringArray::fromLines (head))
    {
        const auto name = line.upToFirstOccurrenceOf (":", false, false).trim();
        const auto value = line.fromFirstOccurrenceOf (":", false, false).trim();

        if (name.equalsIgnoreCase ("Content-Disposition"))
        {
            result.name = quotedAttribute (value, "name");
            result.filename = quotedAttribute (value, "filename");
        }
        else if (name.equalsIgnoreCase ("Content-Type"))
        {
            result.contentType = value;
        }
    }

    // Skips the four bytes of the blank line; the content is copied byte for byte, so uploaded
    // file data reaches the test unchanged.
    const auto content = part.substr (headEnd + 4);
    result.content = juce::MemoryBlock (content.data(), content.size());
    return result;
}
}

juce::String requestMethod (const juce::String& head)
{
    return head.upToFirstOccurrenceOf (" ", false, false);
}

juce::String requestPath (const juce::String& head)
{
    return head.fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" ", false, false);
}

juce::String headerValue (const juce::String& head, const juce::String& name)
{
    for (auto& line : juce::StringArray::fromLines (head))
        if (line.upToFirstOccurrenceOf (":", false, false).trim().equalsIgnoreCase (name))
            return line.fromFirstOccurrenceOf (":", false, false).trim();

    return {};
}

std::vector<FormPart> multipartParts (const juce::String& contentType, const juce::MemoryBlock& body)
{
    // "boundary=" is matched regardless of case, and a quoted boundary is unquoted.
    const auto boundary = contentType.fromFirstOccurrenceOf ("boundary=", false, true).unquoted();

    if (boundary.isEmpty())
        return {};

    // Every part sits between "--boundary\r\n" and "\r\n--boundary"; the last delimiter ends in "--".
    const std::string delimiter = "--" + boundary.toStdString();
    const std::string_view bytes (static_cast<const char*> (body.getData()), body.getSize());
    std::vector<FormPart> parts;

    auto position = bytes.find (delimiter);

    while (position != std::string_view::npos)
    {
        const auto afterDelimiter = position + delimiter.size();

        if (bytes.substr (afterDelimiter, 2) != "\r\n")
            break; // the closing "--boundary--"

        const auto partStart = afterDelimiter + 2;
        const auto next = bytes.find ("\r\n" + delimiter, partStart);

        if (next == std::string_view::npos)
            break;

        parts.push_back (parsePart (bytes.substr (partStart, next - partStart)));
        // For "--B\r\nhead\r\n\r\ndata\r\n--B--" the part is "head\r\n\r\ndata", and position
        // moves past the CRLF onto "--B--", whose "--" ends the loop; a part with no delimiter
        // after it is dropped.
        position = next + 2;
    }

    return parts;
}

std::vector<FormPart> urlEncodedFields (const juce::MemoryBlock& body)
{
    std::vector<FormPart> fields;

    for (auto& pair : juce::StringArray::fromTokens (body.toString(), "&", {}))
    {
        FormPart field;
        // The name is decoded and read as UTF-8, while the value stays raw bytes; a pair without
        // "=" gives the whole pair as name and an empty value, so "a=1+2" yields name "a" and
        // content "1 2".
        field.name = juce::String::fromUTF8 (percentDecoded (pair.upToFirstOccurrenceOf ("=", false, false)).c_str());
        const auto value = percentDecoded (pair.fromFirstOccurrenceOf ("=", false, false));
        field.content = juce::MemoryBlock (value.data(), value.size());
        fields.push_back (field);
    }

    return fields;
}
