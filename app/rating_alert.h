#pragma once

#include <functional>

#include "platform/services/rating_prompt.h"

// Shows the rating prompt's alert over the key window and tells `chosen` which button was
// pressed: "No, Thanks" declines, "Rate" rates, "Remind me later" asks again later.
void presentRatingAlert(const platform::RatingAlert& alert,
                        std::function<void(platform::RatingChoice)> chosen);
