#pragma once

#include <QString>

// What one connection is made with.
struct VncSettings
{
    // Thumbnail: Tight with low-quality JPEG, fit for a small pane. Lossless: Tight without
    // JPEG (then ZRLE and the rest), for the screen the supervisor works on.
    enum class Quality { Thumbnail, Lossless };

    QString host;
    int port{5900};
    QString password;
    Quality quality{Quality::Thumbnail};
    // Pictures are handed over at most this often (changes in between are merged).
    int minFrameIntervalMs{0};
    int connectTimeoutSeconds{10};
    // Authorities a VeNCrypt X.509 server certificate must be signed by (PEM file); empty:
    // the system's (/etc/ssl/certs/ca-certificates.crt).
    QString certificateAuthorities;
};
