#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Text for the 8-bit C interfaces, in the code page of the current locale (LC_CTYPE).
// Characters the code page cannot represent become '?', as do bytes it cannot decode.

[[nodiscard]] QByteArray toAnsi(const QString& text);
[[nodiscard]] QString fromAnsi(QByteArrayView bytes);
