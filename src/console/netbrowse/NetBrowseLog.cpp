/*
 * Defines the lcNetBrowse logging category for the network-browsing code.
 */
#include "NetBrowseLog.h"

Q_LOGGING_CATEGORY(lcNetBrowse, "palvorin.netbrowse")
