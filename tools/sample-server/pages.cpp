/*
 * Builds small HTML pages as strings: help pages from a fixed table, a message page carrying a
 * number and an address, a sample message and a site index. Each call composes its page afresh and
 * no state is kept. The help pages, the sample message and the index share one frame and style,
 * while the message page has its own bare layout.
 */
#include "tools/sample-server/pages.h"

#include <array>

namespace sample {
namespace {

struct HelpPage {
    std::string_view file;
    std::string_view title;
    std::string_view body;
};

// The start page must stay first, because the back link takes entry 0. Another entry needs no
// further code here: it is found by its file name and listed on the other pages. Bodies are HTML
// and go in as they stand.
constexpr std::array kHelpPages{
    HelpPage{kHelpStartPage, "Kestrix help",
             "<p>Kestrix shows aircraft in flight on a live map. Choose a topic:</p>"},
    HelpPage{"map.asp", "The map",
             "<p>Drag the map to move it and use the wheel to zoom. Each aircraft is drawn as "
             "its type, turned to its heading; tap one to see its registration and flight "
             "number.</p>"},
    HelpPage{"settings.asp", "Settings",
             "<p>The settings choose the marker colour, the labels, whether markers move "
             "between updates and whether the data refreshes by itself.</p>"},
    HelpPage{"bookmarks.asp", "Bookmarks",
             "<p>Add a bookmark of the map shown with the Add button, give it a name, and "
             "make one of them your home location: the map opens there.</p>"},
};

constexpr std::string_view kStyle =
    "<style>body{font-size:15px;color:#222}h1{font-size:22px;color:#1d3f7a}"
    "ul{padding-left:20px}li{margin:6px 0}.nav{border-top:1px solid #ccc;padding-top:6px}"
    "</style>";

// The link is a bare file name, so it resolves against the folder of the page it stands on.
std::string linkTo(const HelpPage& page, std::string_view language) {
    return "<a href=\"" + std::string(page.file) + "?lang=" + std::string(language) + "\">" +
           std::string(page.title) + "</a>";
}

std::string document(std::string_view title, const std::string& body) {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + std::string(title) +
           "</title>" + std::string(kStyle) + "</head><body><h1>" + std::string(title) + "</h1>" +
           body + "</body></html>";
}

// A language as a query value: letters, digits and "-" only, "en" otherwise.
std::string languageOf(std::string_view language) {
    // "pt-BR" passes, while "en_US" becomes "en" because of its underscore, as does a text longer
    // than 16 characters.
    if (language.empty() || language.size() > 16) return "en";
    for (const char c : language) {
        const bool allowed =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        if (!allowed) return "en";
    }
    return std::string(language);
}

}  // namespace

// The file name must match exactly, case included; an unknown one gives nothing. The language does
// not change the text, it is only carried on in the links so that it survives from page to page.
std::optional<std::string> renderHelpPage(std::string_view page, std::string_view language) {
    const std::string lang = languageOf(language);
    for (const HelpPage& help : kHelpPages) {
        if (help.file != page) continue;
        std::string body(help.body);
        body += "<ul>";
        for (const HelpPage& other : kHelpPages) {
            // The start page lists the three topics. A topic lists the other two and reaches the
            // start page through the link at its foot instead.
            if (other.file != help.file && other.file != kHelpStartPage) {
                body += "<li>" + linkTo(other, lang) + "</li>";
            }
        }
        body += "</ul>";
        if (help.file != kHelpStartPage) {
            body += "<p class=\"nav\">Back to " + linkTo(kHelpPages[0], lang) + "</p>";
        }
        return document(help.title, body);
    }
    return std::nullopt;
}

// The number and the address share one line of their own, joined by a comma without spaces, with
// arrow marks on both sides.
std::string renderMessagePage(int number, std::string_view address) {
    return "<html><body><!--\n<---" + std::to_string(number) + "," + std::string(address) +
           "--->\n--></body></html>\n";
}

// Unlike linkTo, this puts the help folder before the file name, so the link does not depend on
// this page lying in that folder.
std::string renderSampleMessage() {
    return document("News from Kestrix",
                    "<p>The map now shows more aircraft types, each drawn to scale.</p>"
                    "<p>Read more on <a href=\"https://www.example.com/kestrix\">our web "
                    "site</a>, or see the <a href=\"" +
                        std::string(kHelpFolder) + std::string(kHelpStartPage) +
                        "?lang=en\">help pages</a>.</p>");
}

std::string renderSiteIndex() {
    return document("Kestrix sample server",
                    "<p>Live data, help pages and the maker's messages for Kestrix.</p>");
}

}  // namespace sample
