#pragma once
// What the reports share: HTML escaping and the HTML page around a body.

#include <string>
#include <string_view>

namespace miravel {

// "&" first, then "<", ">" and the double quote; the apostrophe stays.
std::string html_escape(std::string_view text);

// A whole page without line breaks: title (escaped here), style sheet,
// heading, the body as given, and the footer.
std::string html_document(std::string_view title, std::string_view body);

}  // namespace miravel
