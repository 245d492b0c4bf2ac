/*
 * Escapes text for HTML and assembles the page around a finished body. The title is escaped once
 * and used twice, as page title and heading; the body goes in unchanged, so whoever builds it must
 * pass its own text through html_escape first.
 */
#include "engine/report.h"

namespace miravel {

std::string html_escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // A single pass over the input, so the "&" of an entity just written is not escaped again:
    // "a<b" gives "a&lt;b".
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

std::string html_document(std::string_view title, std::string_view body) {
    const std::string t = html_escape(title);
    std::string out;
    out.reserve(body.size() + 1024);
    out += "<!doctype html><html lang=\"pt-BR\"><head><meta charset=\"utf-8\"><title>";
    out += t;
    out += "</title><style>";
    out += "body{font-family:sans-serif;margin:24px;color:#111}table{border-collapse:collapse;width:100%}"
           "td,th{border:1px solid #ccc;padding:3px 8px;text-align:left;vertical-align:top}"
           "pre{margin:0;white-space:pre-wrap}.dif{background:#fde2e2}.min{background:#e3ecff}"
           ".so{background:#efe3ff}";
    out += "</style></head><body><h1>";
    out += t;
    out += "</h1>";
    out += body;
    out += "<p>Gerado pelo Miravel.</p></body></html>";
    return out;
}

}  // namespace miravel
