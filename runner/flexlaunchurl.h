#pragma once
// What a browser is given to open: local paths made absolute "file://" addresses, the local loader
// page of an SDK version, and redirect pages that send a browser on to an address.

#include "vqprojectoptions.h"

#include <string>

// The launch parameter made an address or path for the load type: a local path (no scheme, or the
// scheme "file") of types standalone, useloader and execcommand becomes "file://" and its absolute
// path with its query and fragment; an air descriptor's path becomes absolute; anything else, and
// every remoteloader parameter, is returned unchanged. Relative paths are taken against baseDir,
// or the working folder when it is empty; "\" separates folders as "/" does.
std::wstring expandURL(const std::wstring& url, const std::wstring& baseDir, VqProjectOptions::AppLoadType type);

// The "file://" address of the loader page shipped in the data folder for the SDK version ("3.2"
// when empty).
std::wstring loaderPageURL(const std::wstring& sdkVer);

// Writes a new page "vqs<unique>.html" in the temporary folder, readable by its owner only, whose
// script sends the browser on to url, and returns its path; empty when it could not be written
// whole (nothing is left behind then). The page is removed by removeTempHtmlLoaders.
std::wstring createTempHtmlLoader(const std::wstring& url);
// Any thread: removes every page created so far.
void removeTempHtmlLoaders();
