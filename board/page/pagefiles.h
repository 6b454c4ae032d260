#pragma once

#include "front/frontmessage.h"

#include <optional>

// The board's own page, built into the program (Qt's resources, from
// board/page/www): GET / and /favicon.ico, and its files under /page/.
// Every answer carries a content security policy that allows the board's
// own origin alone and no framing, and nosniff. The page holds no data
// of the board's, so it is served without the token; what it reads and
// writes through the API needs it as any client does.
namespace PageFiles {
// The answer to a request for the page, or none when the path is not
// one of the page's (an API path, say).
std::optional<TFrontAnswer> answer(const TFrontRequest& request);
}
