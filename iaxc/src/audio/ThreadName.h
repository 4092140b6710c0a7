#pragma once

#include <pthread.h>

namespace iax2 {

// Names the calling thread (15 characters at most) so profilers and tests can find it.
inline void nameThisThread(const char* name)
{
    pthread_setname_np(pthread_self(), name);
}

} // namespace iax2
