#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

// Sets the process's time zone (a TZ name such as "Europe/Berlin") while it
// lives, as if the machine were set to it, and puts back the one before.
// Local-time conversions read the new zone at once. Change it only while no
// other thread of the test converts a local time.
class LocalTimeZone {
public:
    explicit LocalTimeZone(const char* zone)
        : m_wasSet(qEnvironmentVariableIsSet("TZ"))
        , m_previous(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~LocalTimeZone()
    {
        if (m_wasSet)
            qputenv("TZ", m_previous);
        else
            qunsetenv("TZ");
        tzset();
    }

    LocalTimeZone(const LocalTimeZone&) = delete;
    LocalTimeZone& operator=(const LocalTimeZone&) = delete;

private:
    bool m_wasSet;
    QByteArray m_previous;
};
