#pragma once
// The plain text of an RTF document, as a rich text control would copy it: the text of
// the body with paragraph and line breaks as "\n" and tabs as "\t"; font, colour and
// style tables, pictures, objects, field instructions and ignorable destinations left
// out; "\'hh" bytes read in the document's code page (949 and 1252 here, 1252 for any
// other), "\uN" characters with their fallbacks skipped.

#include <string>
#include <string_view>

// True when the bytes begin like an RTF document ("{\rtf").
bool LooksLikeRtf(std::string_view bytes);

// UTF-8 text; malformed input gives what could be read (unbalanced braces, cut escapes
// and too deep nesting never fail).
std::string RtfPlainText(std::string_view rtf);
