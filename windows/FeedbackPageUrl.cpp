#include "windows/FeedbackPageUrl.h"

#include <QtGlobal>

namespace {

// Only web addresses: the page is shown in a browser inside the program, never a local file.
bool isWebAddress(const QUrl& url)
{
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

} // namespace

QUrl FeedbackPageUrl()
{
    const QUrl configured(qEnvironmentVariable("QUENDRIX_FEEDBACK_URL"), QUrl::StrictMode);
    if (isWebAddress(configured)) {
        return configured;
    }
    return QUrl(QStringLiteral(QUENDRIX_FEEDBACK_URL_DEFAULT));
}
