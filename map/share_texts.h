#pragma once

#include <string>
#include <string_view>

#include "platform/services/mail_composer.h"
#include "platform/services/photo_album.h"
#include "platform/services/url_opener.h"

// What a shared aircraft says, and where the desktop takes it.

// "Spotted! <registration> (<flight number>) using Kestrix", from the string table's format.
std::string shareText(std::string_view registration, std::string_view flightNumber);

// The flight's page on the program's web site: the share base address followed by "/flight/"
// and the flight number as one path segment (percent-encoded, so that a flight number from the
// server cannot leave the segment or add a query).
std::string shareLink(std::string_view flightNumber);

// The browser's page that writes a tweet of `text` with `link` (the web intent page).
std::string tweetAddress(std::string_view text, std::string_view link);

// The desktop's services a share uses: the browser for the tweet, the mail program, the photo
// album. Tests put recorders in their place.
struct ShareServices {
    platform::UrlOpener openUrl = platform::desktopUrlOpener();
    platform::MailComposer mail = platform::MailComposer::forProcess();
    platform::PhotoAlbum album = platform::PhotoAlbum::forProcess();
};

// The program's web site, where the shared links point: "ksShareBaseAddress".
std::string shareBaseAddress();
