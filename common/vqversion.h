#pragma once
// The program's version and build; the build is also the agent handshake's and the update check's reference.

#define VQ_VERSION_MAJOR 3
#define VQ_VERSION_MINOR 7
#define VQ_BUILD_NUMBER 3582
// The kind of release the agent handshake reports.
#define VQ_RELEASE_TYPE 2
