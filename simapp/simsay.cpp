/*
 * Writes one prefixed line to standard error, resuming after a short or interrupted write and
 * giving up silently on an error.
 */
#include "simsay.h"

#include <unistd.h>

#include <cerrno>

void say(const std::string& text)
{
    const std::string line = "vqsimapp: " + text + "\n";
    for (size_t done = 0; done < line.size();) {
        const ssize_t n = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}
