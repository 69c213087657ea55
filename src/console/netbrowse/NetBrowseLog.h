#pragma once

#include <QLoggingCategory>

// Browsing the network for domains and computers.
Q_DECLARE_LOGGING_CATEGORY(lcNetBrowse)
