/*
 * Defines the viewer's logging category; by default it logs info and above.
 */
#include "ViewerLog.h"

Q_LOGGING_CATEGORY(lcViewer, "palvorin.viewer", QtInfoMsg)
