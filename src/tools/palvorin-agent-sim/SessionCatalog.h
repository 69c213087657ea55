#pragma once

#include <QString>

#include <random>

// Plausible users, applications, paths and window titles for simulated sessions.
class SessionCatalog
{
public:
    struct Activity
    {
        QString application;
        QString path;
        QString title;
    };

    static QString user(std::mt19937_64 &random);
    static Activity activity(std::mt19937_64 &random);
    static QString chatLine(std::mt19937_64 &random);
    static QString answer(const QString &received);
};
