#pragma once

#include <QUrl>

// The feedback page: the address in the QUENDRIX_FEEDBACK_URL environment variable when it is
// an http or https address, otherwise the one chosen when the program was built.
[[nodiscard]] QUrl FeedbackPageUrl();
