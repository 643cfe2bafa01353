#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sample {

// The help pages, under /APPAPI/help/: "helpnav.asp" is the start, and each page links to the
// others by relative links that keep the language. The pages are in English whatever the
// language asked for.
inline constexpr std::string_view kHelpFolder = "/APPAPI/help/";
inline constexpr std::string_view kHelpStartPage = "helpnav.asp";

// The help page of that file name in HTML, or nothing when there is no such page.
std::optional<std::string> renderHelpPage(std::string_view page, std::string_view language);

// The maker's message page: a message number and the address of the page to show, between the
// markers "<---" and "--->", inside an HTML comment.
inline constexpr std::string_view kMessagePagePath = "/appmsg/RU3RideVod.asp";
std::string renderMessagePage(int number, std::string_view address);

// The page a sample message shows: a little news, with a link out to the web and one to help.
inline constexpr std::string_view kSampleMessagePath = "/appmsg/news.html";
std::string renderSampleMessage();

// What the site's root shows.
std::string renderSiteIndex();

}  // namespace sample
