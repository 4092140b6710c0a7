#pragma once

// True when the system offers at least one audio output device. Needs a Qt application.
[[nodiscard]] bool HasSoundCard();
